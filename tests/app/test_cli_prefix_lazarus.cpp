// fernhold prefix over real forms: a sample of the example forms of Lazarus (Debian
// lazarus-src-2.2, used as data), each form with its unit, copied into one project and
// prefixed with a small table. Afterwards every component of a class in the table carries
// its prefix, the names of each form are still unique, the unit's form class declares
// the new names with their classes, the rename log says the same, and --check finds
// nothing left.
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CliFixture.h"
#include "platform/Streaming.h"
#include "platform/SysUtils.h"

namespace {

using clitest::Result;
namespace fs = std::filesystem;

const char* const kExamples = "/usr/lib/lazarus/2.2.6/examples";
const std::map<std::string, std::string> kTable = {
    {"TBUTTON", "btn"},   {"TLABEL", "lbl"}, {"TEDIT", "edt"},     {"TPANEL", "pnl"},
    {"TCHECKBOX", "chk"}, {"TMEMO", "mem"},  {"TCOMBOBOX", "cbo"}, {"TLISTBOX", "lst"},
};

// Every .lfm of the examples that has its unit beside it and reads, every third one.
std::vector<fs::path> SampleForms() {
    std::vector<fs::path> all;
    if (!fs::exists(kExamples)) return all;
    for (const auto& e : fs::recursive_directory_iterator(kExamples))
        if (e.is_regular_file() && e.path().extension() == ".lfm" &&
            fs::exists(fs::path(e.path()).replace_extension(".pas")))
            all.push_back(e.path());
    std::sort(all.begin(), all.end());
    std::vector<fs::path> sample;
    for (size_t i = 0; i < all.size(); i += 3) {
        try {
            rtl::ParseTextForm(clitest::Slurp(all[i]), all[i].string());
        } catch (const rtl::Exception&) {
            continue;  // the few files that hold two forms
        }
        sample.push_back(all[i]);
    }
    return sample;
}

// A form's objects below the root, in file order. Only the form's own components can be
// renamed: not those introduced by an ancestor form (written "inherited") nor those of a
// frame placed on the form (inside an "inline" object, owned by the frame).
struct TItem {
    std::string Name, ClassName;
    bool Own;
};
void Flatten(const rtl::TDfmObject& obj, std::vector<TItem>& out, bool inFrame = false) {
    for (const rtl::TDfmObject& child : obj.Children) {
        out.push_back({child.Name, child.ClassName, !inFrame && child.Kind != rtl::okInherited});
        Flatten(child, out, inFrame || child.Kind == rtl::okInline);
    }
}

// The fields of the form class `className` in a unit: name (upper case) -> class (upper
// case), from the class's first section (before its first method, property or section
// keyword).
std::map<std::string, std::string> FormFields(const std::string& unit, const std::string& className) {
    std::map<std::string, std::string> fields;
    const std::regex head("^\\s*" + className + "\\s*=\\s*class\\s*\\(", std::regex::icase);
    const std::regex stop(
        "^\\s*(private|protected|public|published|strict|end\\b|procedure|function|property|constructor|destructor|class\\b)",
        std::regex::icase);
    const std::regex field("^\\s*([A-Za-z_][\\w\\s,]*?)\\s*:\\s*([A-Za-z_][\\w.]*)\\s*;");
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = unit.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(unit.substr(from, at - from));
    lines.push_back(unit.substr(from));
    size_t i = 0;
    while (i < lines.size() && !std::regex_search(lines[i], head)) ++i;
    for (++i; i < lines.size() && !std::regex_search(lines[i], stop); ++i) {
        std::smatch m;
        if (!std::regex_search(lines[i], m, field)) continue;
        std::string names = m[1];
        for (size_t start = 0; start <= names.size();) {
            size_t comma = names.find(',', start);
            if (comma == std::string::npos) comma = names.size();
            std::string name = rtl::Trim(names.substr(start, comma - start));
            if (!name.empty()) fields[rtl::UpperCase(name)] = rtl::UpperCase(m[2].str());
            start = comma + 1;
        }
    }
    return fields;
}

// Every form file of Lazarus's IDE, class library, examples and tools (not its packages,
// components/) with its unit beside it (.pas or .pp), in path order, that reads.
std::vector<std::pair<fs::path, fs::path>> AllFormsWithUnits() {
    std::vector<std::pair<fs::path, fs::path>> all;
    const fs::path root = fs::path(kExamples).parent_path();
    if (!fs::exists(root)) return all;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it.depth() == 0 && it->is_directory() && it->path().filename() == "components") {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->path().extension() != ".lfm") continue;
        for (const char* ext : {".pas", ".pp"})
            if (fs::path unit = fs::path(it->path()).replace_extension(ext); fs::exists(unit)) {
                all.emplace_back(it->path(), unit);
                break;
            }
    }
    std::sort(all.begin(), all.end());
    std::erase_if(all, [](const auto& f) {
        try {
            rtl::ParseTextForm(clitest::Slurp(f.first), f.first.string());
            return false;
        } catch (const rtl::Exception&) {
            return true;  // the few files that hold two forms
        }
    });
    return all;
}

// An independent reading of a saved text form, line by line: the names of its objects,
// and the identifiers that stand as whole values ("Name = Ident"), each split at its dots.
struct TTextScan {
    std::set<std::string> Names;                   // upper case
    std::vector<std::vector<std::string>> Values;  // upper case parts
};
TTextScan ScanText(const std::string& text) {
    static const std::regex object("^\\s*(object|inherited|inline)\\s+([A-Za-z_]\\w*)\\s*:", std::regex::icase);
    static const std::regex value("^\\s*[A-Za-z_][\\w.]*\\s*=\\s*([A-Za-z_][\\w.]*)\\s*$");
    TTextScan scan;
    size_t from = 0;
    for (size_t at; from < text.size(); from = at + 1) {
        at = text.find('\n', from);
        if (at == std::string::npos) at = text.size();
        std::string line = text.substr(from, at - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (std::regex_search(line, m, object)) {
            scan.Names.insert(rtl::UpperCase(m[2].str()));
        } else if (std::regex_match(line, m, value)) {
            std::vector<std::string> parts;
            std::string v = rtl::UpperCase(m[1].str());
            for (size_t start = 0, dot; start <= v.size(); start = dot + 1) {
                dot = std::min(v.find('.', start), v.size());
                parts.push_back(v.substr(start, dot - start));
            }
            scan.Values.push_back(parts);
        }
    }
    return scan;
}

class CliPrefixLazarus : public clitest::CliTest {};

TEST_F(CliPrefixLazarus, EveryComponentOfAPrefixedClassEndsUpPrefixedAndItsFieldFollows) {
    const std::vector<fs::path> forms = SampleForms();
    if (forms.empty()) GTEST_SKIP() << kExamples << " is missing (Debian lazarus-src-2.2)";

    std::string table = "; the test's table\r\n", project = "program Sample;\r\n\r\nuses";
    for (const auto& [cls, prefix] : kTable) table += cls + "=" + prefix + "\r\n";
    Write("t.pre", table);
    std::vector<std::string> units;
    for (size_t i = 0; i < forms.size(); ++i) {
        const std::string unit = "u" + std::to_string(1000 + i);
        fs::copy_file(forms[i], dir_ / (unit + ".dfm"));
        fs::copy_file(fs::path(forms[i]).replace_extension(".pas"), dir_ / (unit + ".pas"));
        project += std::string(i ? "," : "") + "\r\n  " + unit + " in '" + unit + ".pas'";
        units.push_back(unit);
    }
    Write("Sample.dpr", project + ";\r\n\r\nbegin\r\nend.\r\n");

    Result r =
        Run({"prefix", "--registry", store_, "--table", "t.pre", "--yes", "--write", "--log", "log.ini", "Sample.dpr"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string log = Read("log.ini");

    size_t renamed = 0, fieldsFollowed = 0;
    for (size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(forms[i].string());
        const std::string dfm = units[i] + ".dfm", pas = units[i] + ".pas";
        const rtl::TDfmObject before = rtl::ParseTextForm(clitest::Slurp(forms[i]), forms[i].string());
        const rtl::TDfmObject after = rtl::ParseTextForm(Read(dfm), dfm);
        std::vector<TItem> old, now;
        Flatten(before, old);
        Flatten(after, now);
        ASSERT_EQ(old.size(), now.size());

        const auto oldFields =
            FormFields(clitest::Slurp(fs::path(forms[i]).replace_extension(".pas")), before.ClassName);
        const auto newFields = FormFields(Read(pas), after.ClassName);
        std::set<std::string> names;
        for (size_t k = 0; k < now.size(); ++k) {
            const auto& [oldName, cls, own] = old[k];
            const std::string& newName = now[k].Name;
            EXPECT_EQ(now[k].ClassName, cls);
            EXPECT_TRUE(newName.empty() || names.insert(rtl::UpperCase(newName)).second)
                << "two components named " << newName;
            auto prefix = kTable.find(rtl::UpperCase(cls));
            if (prefix == kTable.end() || !own) {
                EXPECT_EQ(newName, oldName) << "a component that is not the form's own or has no prefix was renamed";
                continue;
            }
            EXPECT_EQ(rtl::UpperCase(newName).rfind(rtl::UpperCase(prefix->second), 0), 0u)
                << newName << " lacks " << prefix->second;
            if (newName == oldName) continue;
            ++renamed;
            EXPECT_NE(log.find("\r\n" + oldName + "=" + newName + "\r\n"), std::string::npos)
                << oldName << "=" << newName << " is not in the log";
            if (!oldFields.count(rtl::UpperCase(oldName))) continue;
            ++fieldsFollowed;
            EXPECT_EQ(newFields.count(rtl::UpperCase(oldName)), 0u) << "the field " << oldName << " is still declared";
            auto field = newFields.find(rtl::UpperCase(newName));
            ASSERT_NE(field, newFields.end()) << "no field " << newName;
            EXPECT_EQ(field->second, rtl::UpperCase(cls));
        }
        EXPECT_EQ(newFields.size(), oldFields.size()) << "fields were added or lost";
    }
    std::cout << "[ lazarus ] " << forms.size() << " forms, " << renamed << " components renamed, " << fieldsFollowed
              << " of their fields followed\n";
    EXPECT_GT(renamed, 100u);

    r = Run({"prefix", "--registry", store_, "--table", "t.pre", "--check", "Sample.dpr"});
    EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
}

}  // namespace

namespace {

// The whole corpus in projects of 25 forms, prefixed with a table of the classes that
// references name most (menus, actions, controls that labels and anchors point at). Read
// back from disk, independently of the writer, no saved form has a value that names a
// component that is no longer there; each saved form reads and loads again.
TEST_F(CliPrefixLazarus, NoSavedFormRefersToAComponentByItsOldName) {
    const auto forms = AllFormsWithUnits();
    if (forms.empty()) GTEST_SKIP() << kExamples << " is missing (Debian lazarus-src-2.2)";
    const char* const table[][2] = {
        {"TButton", "btn"},     {"TLabel", "lbl"},     {"TEdit", "edt"},     {"TPanel", "pnl"},
        {"TCheckBox", "chk"},   {"TMemo", "mem"},      {"TComboBox", "cbo"}, {"TListBox", "lst"},
        {"TMainMenu", "mnu"},   {"TPopupMenu", "pop"}, {"TMenuItem", "mi"},  {"TImageList", "img"},
        {"TActionList", "acl"}, {"TAction", "act"},    {"TToolBar", "tb"},   {"TToolButton", "tbtn"},
        {"TSpeedButton", "sb"}, {"TBitBtn", "bb"},     {"TGroupBox", "grp"}, {"TRadioButton", "rb"},
        {"TPageControl", "pc"}, {"TTabSheet", "ts"},   {"TSplitter", "spl"}, {"TTreeView", "tv"},
        {"TListView", "lv"},    {"TStatusBar", "stb"}, {"TSpinEdit", "spe"}, {"TScrollBox", "sbx"},
    };
    std::string pre = "; the test's table\r\n";
    for (const auto& [cls, prefix] : table) pre += std::string(cls) + "=" + prefix + "\r\n";
    Write("t.pre", pre);

    constexpr size_t perProject = 25;
    size_t renamedRefs = 0, stale = 0, renamed = 0;
    for (size_t first = 0; first < forms.size(); first += perProject) {
        const std::string dir = "p" + std::to_string(first / perProject);
        std::string project = "program Sample;\r\n\r\nuses";
        const size_t last = std::min(forms.size(), first + perProject);
        for (size_t i = first; i < last; ++i) {
            const std::string unit = "u" + std::to_string(1000 + i);
            Write(dir + "/" + unit + ".dfm", clitest::Slurp(forms[i].first));
            Write(dir + "/" + unit + ".pas", clitest::Slurp(forms[i].second));
            project += std::string(i > first ? "," : "") + "\r\n  " + unit + " in '" + unit + ".pas'";
        }
        Write(dir + "/Sample.dpr", project + ";\r\n\r\nbegin\r\nend.\r\n");
        Result r = Run({"prefix", "--registry", store_, "--table", "t.pre", "--yes", "--write", dir + "/Sample.dpr"});
        // A few real forms have components without fields: said, left as they are, exit 2.
        std::string err = r.Err;
        for (const char* said : {"has no field in ", "kept (Cannot rename "})
            for (size_t at; (at = err.find(said)) != std::string::npos;) err.erase(at, err.find('\n', at) - at);
        EXPECT_TRUE(r.Status == 0 || (r.Status == 2 && err.find(" kept") == std::string::npos &&
                                      err.find("left out") == std::string::npos))
            << dir << ": " << r.Status << "\n"
            << r.Err;

        for (size_t i = first; i < last; ++i) {
            SCOPED_TRACE(forms[i].first.string());
            const std::string file = dir + "/u" + std::to_string(1000 + i) + ".dfm";
            const std::string saved = Read(file);
            EXPECT_NO_THROW(rtl::ParseTextForm(saved, file));
            const TTextScan before = ScanText(clitest::Slurp(forms[i].first)), after = ScanText(saved);
            std::set<std::string> gone;
            for (const std::string& n : before.Names)
                if (!after.Names.count(n)) gone.insert(n);
            renamed += gone.size();
            for (const auto& parts : before.Values)
                renamedRefs +=
                    std::any_of(parts.begin(), parts.end(), [&](const std::string& p) { return gone.count(p) > 0; });
            for (const auto& parts : after.Values)
                for (const std::string& p : parts)
                    if (gone.count(p)) {
                        ++stale;
                        ADD_FAILURE() << "a saved value still names " << p;
                    }
        }
        // Loaded again, the project has nothing left to rename but the components that
        // were left as they are.
        const std::string refused = r.Err;
        r = Run({"prefix", "--registry", store_, "--table", "t.pre", "--check", dir + "/Sample.dpr"});
        EXPECT_EQ(r.Err.find("left out"), std::string::npos) << r.Err;
        for (size_t from = 0, at; (at = r.Out.find('\n', from)) != std::string::npos; from = at + 1) {
            const std::string line = r.Out.substr(from, at - from);  // "p0/u1000.dfm: Name lacks its prefix (...)"
            const size_t colon = line.find(": ");
            const std::string name = line.substr(colon + 2, line.find(' ', colon + 2) - colon - 2);
            EXPECT_NE(refused.find(name + " kept (Cannot rename " + name + ":"), std::string::npos) << line;
        }
    }
    std::cout << "[ lazarus ] " << forms.size() << " forms, " << renamed << " components renamed, " << renamedRefs
              << " references to them followed, " << stale << " left behind\n";
    EXPECT_GT(renamedRefs, 1000u);
    EXPECT_EQ(stale, 0u);
}

}  // namespace
