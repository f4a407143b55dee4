/*
 * Implements projects and project groups behind the ota interfaces: option lookup, the list of
 * units, unit renames, and building through an external compiler command. A project holds its
 * parsed source and the options of the ".dof" beside it; module entries and builders are small
 * objects that keep a counted reference to the project and call back into it. An option set at run
 * time hides the file's value, and the output folder, target file and build follow it. A group
 * owns its projects and marks the active one with a bare pointer.
 */
#include "headless/projects/Projects.h"

#include <algorithm>
#include <filesystem>

#include "headless/HeadlessIDE.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/PascalScanner.h"
#include "headless/projects/Process.h"
#include "platform/Windows.h"

namespace headless {

// ---- options ------------------------------------------------------------------------

namespace {

enum class TOptionType { otString, otBoolean, otNumber };

struct TKnownOption {
    const char* Name;
    const char* Section;
    TOptionType Type;
};

// The options the IDE knows whether or not the project's file sets them.
const TKnownOption KnownOptions[] = {
    {"OutputDir", "Directories", TOptionType::otString},
    {"UnitOutputDir", "Directories", TOptionType::otString},
    {"PackageDLLOutputDir", "Directories", TOptionType::otString},
    {"PackageDCPOutputDir", "Directories", TOptionType::otString},
    {"SearchPath", "Directories", TOptionType::otString},
    {"Packages", "Directories", TOptionType::otString},
    {"Conditionals", "Directories", TOptionType::otString},
    {"DebugSourceDirs", "Directories", TOptionType::otString},
    {"UsePackages", "Directories", TOptionType::otBoolean},
    {"RunParams", "Parameters", TOptionType::otString},
    {"HostApplication", "Parameters", TOptionType::otString},
    {"MapFile", "Linker", TOptionType::otNumber},
    {"OutputObjs", "Linker", TOptionType::otNumber},
    {"ConsoleApp", "Linker", TOptionType::otBoolean},
    {"DebugInfo", "Linker", TOptionType::otBoolean},
    {"RemoteSymbols", "Linker", TOptionType::otBoolean},
    {"MinStackSize", "Linker", TOptionType::otNumber},
    {"MaxStackSize", "Linker", TOptionType::otNumber},
    {"ImageBase", "Linker", TOptionType::otNumber},
    {"ExeDescription", "Linker", TOptionType::otString},
    {"ShowHints", "Compiler", TOptionType::otBoolean},
    {"ShowWarnings", "Compiler", TOptionType::otBoolean},
    {"UnitAliases", "Compiler", TOptionType::otString},
};

// A null result means the name is not built in, and callers then fall back on the section in which
// the file holds it.
const TKnownOption* FindKnown(const std::string& name) {
    for (const TKnownOption& o : KnownOptions)
        if (rtl::SameText(o.Name, name)) return &o;
    return nullptr;
}

// The value as the IDE reports it: Booleans "-1" / "0", numbers in decimal.
std::string Normalise(TOptionType type, const std::string& value, const std::string& name) {
    // Strings go back as value, blanks included; only Booleans and numbers use the trimmed copy. A
    // blank one stays "", which lets callers tell "not set" from "0". For a Boolean, " 1 " and
    // "true" both give "-1".
    std::string v = rtl::Trim(value);
    switch (type) {
        case TOptionType::otString: return value;
        case TOptionType::otBoolean:
            if (v.empty()) return "";
            if (v == "-1" || v == "1" || rtl::SameText(v, "True")) return "-1";
            if (v == "0" || rtl::SameText(v, "False")) return "0";
            throw rtl::Exception("'" + value + "' is not a valid value for the option " + name);
        case TOptionType::otNumber: {
            if (v.empty()) return "";
            int n = 0;
            if (!rtl::TryStrToInt(v, n))
                throw rtl::Exception("'" + value + "' is not a valid value for the option " + name);
            return rtl::IntToStr(n);
        }
    }
    return value;
}

}  // namespace

// A missing file is no error and gives options without file values; a malformed one raises, and so
// stops the project's construction as well.
rtl::IPtr<TProjectOptions> TProjectOptions::Load(const std::string& dofFileName) {
    rtl::IPtr<TProjectOptions> options(new TProjectOptions);
    std::optional<std::string> found = FindFileNoCase(dofFileName);
    if (found) options->file_ = TIniText::Parse(ReadFileBytes(*found), *found);
    return options;
}

bool TProjectOptions::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAProjectOptions>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
}

std::string TProjectOptions::GetOptionValue(const std::string& name) {
    // Values set at run time win over the file; the upper-case key makes the lookup ignore letter
    // case.
    auto set = set_.find(rtl::UpperCase(name));
    if (set != set_.end()) return set->second;
    const TKnownOption* known = FindKnown(name);
    // A built-in option is read from its fixed section, another one from the first section that
    // holds its name. "UsePackages=1" under [Directories] is reported as "-1"; a built-in option
    // absent from the file gives "".
    std::optional<std::string> section = known ? std::optional<std::string>(known->Section) : file_.SectionOf(name);
    if (!section) throw rtl::Exception("Unknown project option " + name);
    std::string value = file_.Value(*section, name).value_or("");
    if (!known) return value;
    try {
        return Normalise(known->Type, value, name);
    } catch (const rtl::Exception&) {
        return value;  // the file's own text when it does not convert
    }
}

void TProjectOptions::SetOptionValue(const std::string& name, const std::string& value) {
    const TKnownOption* known = FindKnown(name);
    if (!known && !file_.SectionOf(name)) throw rtl::Exception("Unknown project option " + name);
    // The right side is evaluated first, so a value that Normalise rejects leaves set_ without a
    // new entry. The text parsed from the file stays as it was.
    set_[rtl::UpperCase(name)] = known ? Normalise(known->Type, value, name) : value;
}

// ---- module entries and the builder ---------------------------------------------------

namespace {

// Describes one entry of a project and opens it on demand. It holds the project by counted
// reference but the services by plain reference, so the services must outlive it.
class TModuleInfo : public rtl::TInterfacedObject, public virtual ota::IOTAModuleInfo {
public:
    TModuleInfo(TModuleServices& services, rtl::IPtr<TProject> project, std::string fileName, std::string formName)
        : services_(services), project_(std::move(project)), fileName_(std::move(fileName)),
          formName_(std::move(formName)) {}
    std::string GetFileName() override { return fileName_; }
    rtl::IPtr<ota::IOTAModule> OpenModule() override {
        if (fileName_.empty()) return nullptr;
        // The project's own entry hands back the project itself while it is open, and does not
        // load it again as a unit.
        if (project_ && rtl::SameText(project_->GetFileName(), fileName_))
            return project_->IsOpen() ? rtl::IPtr<ota::IOTAModule>(project_.get()) : nullptr;
        try {
            return rtl::IPtr<ota::IOTAModule>(services_.OpenUnit(fileName_, formName_).get());
        } catch (const std::exception&) {
            return nullptr;
        }
    }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAModuleInfo>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    TModuleServices& services_;
    rtl::IPtr<TProject> project_;
    std::string fileName_, formName_;
};

// Forwards to the project, which its counted reference keeps alive. Each compile mode leads to the
// same Build().
class TProjectBuilder : public rtl::TInterfacedObject, public virtual ota::IOTAProjectBuilder {
public:
    explicit TProjectBuilder(TProject* project) : project_(project) {}
    bool GetShouldBuild() override { return project_->ShouldBuild(); }
    bool BuildProject(ota::TOTACompileMode, bool) override { return project_->Build(); }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAProjectBuilder>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    rtl::IPtr<TProject> project_;
};

}  // namespace

// ---- TProject -----------------------------------------------------------------------

TProject::TProject(TModuleServices& services, const std::string& fileName, const std::string& bytes)
    : TModule(services, fileName), source_(ParseProjectSource(bytes, fileName)),
      options_(TProjectOptions::Load(rtl::ChangeFileExt(fileName, ".dof"))) {}

TProject::TProject(TModuleServices& services, const std::string& fileName, TProjectSourceFile source)
    : TModule(services, fileName), source_(std::move(source)),
      options_(TProjectOptions::Load(rtl::ChangeFileExt(fileName, ".dof"))) {}

bool TProject::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAProject>(this, iid, obj) || TModule::GetInterface(iid, obj);
}

// Index 0 is the project's own file and index n is Units[n - 1], so GetModuleCount() must not
// exceed Units.size() + 1. Each call makes a new entry object.
rtl::IPtr<ota::IOTAModuleInfo> TProject::GetModule(int index) {
    if (index < 0 || index >= GetModuleCount()) throw rtl::EListError::IndexOutOfBounds(index);
    if (index == 0) return rtl::IPtr<ota::IOTAModuleInfo>(new TModuleInfo(Services(), this, GetFileName(), {}));
    const auto& unit = source_.Units[static_cast<size_t>(index - 1)];
    return rtl::IPtr<ota::IOTAModuleInfo>(new TModuleInfo(Services(), this, unit.FileName, unit.FormName));
}

// Updates the unit list first and then the text in the open editor. The result says whether the
// unit belongs to the project, so it is true even where the text was left alone.
bool TProject::UnitRenamed(const std::string& oldFileName, const std::string& newFileName) {
    auto unit = std::find_if(source_.Units.begin(), source_.Units.end(), [&](const TProjectSourceFile::TUnit& u) {
        return rtl::SameText(u.FileName, oldFileName);
    });
    if (unit == source_.Units.end()) return false;
    const std::string oldName = unit->Name;
    const std::string newName = rtl::ChangeFileExt(rtl::ExtractFileName(newFileName), "");
    unit->Name = newName;
    unit->FileName = newFileName;
    TSourceEditor* s = SourceEditor();
    if (!s || s->Closed()) return true;
    std::vector<TPasToken> t;
    try {
        // Scans the editor's text, not the file, because the token offsets have to fit the text
        // that ApplyStep changes.
        t = ScanPascal(s->Text(), GetFileName());
    } catch (const rtl::Exception&) {
        return true;  // a source the scanner cannot read keeps its text
    }
    const std::string folder = rtl::ExtractFilePath(GetFileName());
    const bool sameFolder = rtl::SameText(rtl::ExtractFilePath(oldFileName), rtl::ExtractFilePath(newFileName));
    // Keeps the folder as written when only the name changed: "..\Lib\Old.pas" becomes
    // "..\Lib\New.pas". After a move the path is made relative to the project's folder: from
    // /p/app, /p/lib/New.pas gives "..\lib\New.pas". Where no relative form exists, the full path
    // is used.
    auto pathText = [&](const std::string& written) {
        if (sameFolder) {
            size_t sep = written.find_last_of("\\/");
            return (sep == std::string::npos ? std::string() : written.substr(0, sep + 1)) +
                   rtl::ExtractFileName(newFileName);
        }
        std::string rel = std::filesystem::path(newFileName)
                              .lexically_relative(rtl::ExcludeTrailingPathDelimiter(folder))
                              .generic_string();
        if (rel.empty()) rel = newFileName;
        for (char& c : rel)
            if (c == '/') c = '\\';
        return rel;
    };
    std::vector<TTextChange> changes;
    for (size_t i = 1; i + 2 < t.size(); ++i) {
        // A list entry stands right after "uses", "contains" or a comma; this test passes over the
        // name in code such as Main.Run.
        if (!t[i].IsWord(oldName) ||
            !(t[i - 1].IsSymbol(",") || t[i - 1].IsWord("uses") || t[i - 1].IsWord("contains")))
            continue;
        if (t[i + 1].IsWord("in") && t[i + 2].Type == TPasTokenType::ptString) {  // Main in 'Main.pas'
            // An entry with the same name but another file is not this unit. If the old file is
            // gone from disk, ResolveProjectPath still returns a full path to compare.
            if (!rtl::SameText(ResolveProjectPath(folder, t[i + 2].Text), oldFileName)) continue;
            // Both offsets refer to the text as scanned, and the string's length includes its
            // quotes, which QuotedStr writes anew.
            changes.push_back({t[i].Offset, t[i].Length, newName});
            changes.push_back({t[i + 2].Offset, t[i + 2].Length, rtl::QuotedStr(pathText(t[i + 2].Text))});
        } else if (source_.Kind == TProjectSourceFile::pkPackage &&
                   (t[i + 1].IsSymbol(",") || t[i + 1].IsSymbol(";"))) {
            // A package's unit found beside it by its name alone; elsewhere it needs its file.
            changes.push_back({t[i].Offset, t[i].Length,
                               sameFolder ? newName : newName + " in " + rtl::QuotedStr(pathText(newName + ".pas"))});
        }
    }
    // All changes go in one call, since applying them singly would shift the offsets of the later
    // ones.
    if (!changes.empty()) s->ApplyStep(changes);
    return true;
}

rtl::IPtr<ota::IOTAProjectBuilder> TProject::GetProjectBuilder() {
    return rtl::IPtr<ota::IOTAProjectBuilder>(new TProjectBuilder(this));
}

std::string TProject::OutputDir() {
    // Backslashes are turned before the test for an absolute path. With /p/App.dpr, "out\bin"
    // gives /p/out/bin and a blank option gives /p.
    std::string dir = options_->GetOptionValue("OutputDir");
    for (char& c : dir)
        if (c == '\\') c = '/';
    std::string projectDir = rtl::ExtractFileDir(GetFileName());
    if (rtl::Trim(dir).empty()) return projectDir;
    // A relative folder is the project's, as the IDE's compiler takes it: against the
    // process's current folder it could name another program of the same name.
    if (dir[0] != '/') dir = rtl::IncludeTrailingPathDelimiter(projectDir) + dir;
    return rtl::ExcludeTrailingPathDelimiter(rtl::ExpandFileName(dir));
}

// The base name comes from the project's file and not from the name in its source: a program
// /p/App.dpr with a blank OutputDir gives /p/App.exe.
std::string TProject::TargetFile() {
    const char* ext = source_.Kind == TProjectSourceFile::pkLibrary   ? ".dll"
                      : source_.Kind == TProjectSourceFile::pkPackage ? ".bpl"
                                                                      : ".exe";
    return rtl::IncludeTrailingPathDelimiter(OutputDir()) +
           rtl::ChangeFileExt(rtl::ExtractFileName(GetFileName()), ext);
}

bool TProject::Build() {
    messages_.clear();
    // Holds a reference so that the project survives a notifier that releases it during the build.
    rtl::IPtr<ota::IOTAProject> self(this);
    // A cancelled build ends here and sends no after-compile notification; past this point one is
    // sent on success and failure alike.
    if (!Services().NotifyBeforeCompile(self)) {
        messages_ = "The compile was cancelled";
        return false;
    }
    std::string outDir = OutputDir();
    std::vector<std::string> argv = win::SplitCommandLine(Services().CompilerCommand());
    // Placeholders are replaced after the split, so a path with blanks stays one argument:
    // "-o$(PROGRAM)" becomes "-o/my app/App.exe" as a whole.
    for (std::string& a : argv) {
        a = rtl::StringReplace(a, "$(OUTPUTDIR)", outDir, rtl::rfReplaceAll | rtl::rfIgnoreCase);
        a = rtl::StringReplace(a, "$(PROGRAM)", TargetFile(), rtl::rfReplaceAll | rtl::rfIgnoreCase);
        a = rtl::StringReplace(a, "$(PROJECT)", GetFileName(), rtl::rfReplaceAll | rtl::rfIgnoreCase);
    }
    bool ok = false;
    if (!rtl::ForceDirectories(outDir)) {
        messages_ = "Cannot create the output folder " + outDir;
    } else {
        std::string line;
        for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
        TProcessResult r = RunProcess(argv);
        messages_ = line + "\n" + r.Output;
        ok = r.Started && r.ExitCode == 0;
        // A zero exit status is not enough: without the target file the build counts as failed.
        if (ok && !rtl::FileExists(TargetFile())) {
            messages_ += "\nThe compiler made no file " + TargetFile();
            ok = false;
        }
    }
    Services().NotifyAfterCompile(ok);
    return ok;
}

// ---- TProjectGroup ------------------------------------------------------------------

TProjectGroup::TProjectGroup(TModuleServices& services, const std::string& fileName, TProjectGroupFile file)
    : TModule(services, fileName), file_(std::move(file)) {}

bool TProjectGroup::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAProjectGroup>(this, iid, obj) || TModule::GetInterface(iid, obj);
}

// active_ is only compared with the list here, not dereferenced. Without a match the first project
// counts as active, and an empty group gives null.
rtl::IPtr<ota::IOTAProject> TProjectGroup::GetActiveProject() {
    for (const auto& p : projects_)
        if (p.get() == active_) return rtl::IPtr<ota::IOTAProject>(p.get());
    return projects_.empty() ? nullptr : rtl::IPtr<ota::IOTAProject>(projects_.front().get());
}

rtl::IPtr<ota::IOTAProject> TProjectGroup::GetProject(int index) {
    if (index < 0 || index >= GetProjectCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return rtl::IPtr<ota::IOTAProject>(projects_[static_cast<size_t>(index)].get());
}

bool TProjectGroup::SetActiveProject(const rtl::IPtr<ota::IOTAProject>& project) {
    for (const auto& p : projects_)
        if (static_cast<ota::IOTAProject*>(p.get()) == project.get()) {
            active_ = p.get();
            return true;
        }
    return false;
}

// Releases the projects and clears the bare pointer into them before the module itself closes.
void TProjectGroup::Close() {
    projects_.clear();
    active_ = nullptr;
    TModule::Close();
}

}  // namespace headless
