/*
 * Turns a Lazarus XML file into a TLazarusProjectFile and finds further units through a main
 * source's uses clause. ParseXml drives expat, whose element callbacks build a TElement tree
 * through a shared TParse; ParseLazarusProject then reads that tree by paths of names and resolves
 * file names against the project's folder. UnitsOnSearchPath works on that result: it scans the
 * main source with ScanPascal and looks on disk for the names not yet listed, so the project has
 * to be parsed first.
 */
#include "headless/projects/LazarusFiles.h"

#include <expat.h>

#include <algorithm>
#include <memory>

#include "headless/projects/PascalScanner.h"

namespace headless {

namespace {

// The XML as a tree of elements with their attributes; text is not kept (Lazarus's
// files hold their values in attributes).
struct TElement {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<std::unique_ptr<TElement>> Children;
    int32_t Line = 0;

    // Names match by exact letter case, and the first of several children with one name wins.
    const TElement* Child(const std::string& name) const {
        for (const auto& c : Children)
            if (c->Name == name) return c.get();
        return nullptr;
    }
    // The element at the path of names below this one ("General/MainUnit").
    const TElement* At(const std::string& path) const {
        const TElement* e = this;
        // For "General/MainUnit" the first pass takes characters 0 to 6 and sets start to 8; the
        // second takes the rest and sets start to 17, past the size of 16, which ends the loop. A
        // missing step makes e null and ends it early.
        for (size_t start = 0; e && start <= path.size();) {
            size_t slash = path.find('/', start);
            if (slash == std::string::npos) slash = path.size();
            e = e->Child(path.substr(start, slash - start));
            start = slash + 1;
        }
        return e;
    }
    std::string Attribute(const std::string& name) const {
        for (const auto& [n, v] : Attributes)
            if (n == name) return v;
        return {};
    }
    // The Value attribute of the element at the path; empty when there is none.
    std::string Value(const std::string& path) const {
        const TElement* e = At(path);
        return e ? e->Attribute("Value") : std::string();
    }
};

// A document nested deeper than this is no Lazarus file (and would exhaust the stack of
// whatever walks it).
constexpr int kMaxDepth = 64;

// State that expat's callbacks reach through the user data pointer. Open is the stack of elements
// whose end tag has not come yet, as raw pointers: Root and the Children vectors own the elements,
// and the pointers hold because a growing vector moves its unique_ptrs, not the elements
// themselves.
struct TParse {
    std::unique_ptr<TElement> Root;
    std::vector<TElement*> Open;
    XML_Parser Parser = nullptr;
    std::string Error;
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& p = *static_cast<TParse*>(data);
    // Open holds the ancestors, so with 64 of them the 65th level is refused. Nothing is thrown
    // through expat's C code; the message waits in Error until XML_Parse returns.
    if (static_cast<int>(p.Open.size()) >= kMaxDepth) {
        p.Error = "elements nested too deep";
        XML_StopParser(p.Parser, XML_FALSE);
        return;
    }
    auto element = std::make_unique<TElement>();
    element->Name = name;
    element->Line = static_cast<int32_t>(XML_GetCurrentLineNumber(p.Parser));
    // Expat passes names and values alternating in one array that ends with a null name.
    for (int i = 0; attributes[i]; i += 2) element->Attributes.emplace_back(attributes[i], attributes[i + 1]);
    // Taken before the move below leaves element empty.
    TElement* raw = element.get();
    if (p.Open.empty())
        p.Root = std::move(element);
    else
        p.Open.back()->Children.push_back(std::move(element));
    p.Open.push_back(raw);
}

void XMLCALL EndElement(void* data, const XML_Char*) { static_cast<TParse*>(data)->Open.pop_back(); }

std::unique_ptr<TElement> ParseXml(const std::string& text, const std::string& fileName) {
    TParse p;
    // The null encoding leaves the choice to the document's own declaration. The deleter frees the
    // parser on the throwing paths too.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                                         &XML_ParserFree);
    if (!parser) throw rtl::Exception("Out of memory reading " + fileName);
    p.Parser = parser.get();
    XML_SetUserData(p.Parser, &p);
    XML_SetElementHandler(p.Parser, StartElement, EndElement);
    // Entities are expanded by expat only from the document's own internal subset, and an
    // external one is never fetched: a project file reads nothing else.
    const bool ok = XML_Parse(p.Parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    const auto line = static_cast<int32_t>(XML_GetCurrentLineNumber(p.Parser));
    // A stop from StartElement also makes XML_Parse fail, so Error takes precedence: its message
    // says more than expat's report of an aborted parse.
    if (!ok || !p.Error.empty())
        throw EProjectFileError(fileName, std::max<int32_t>(line, 1),
                                p.Error.empty()
                                    ? std::string("not well-formed XML: ") + XML_ErrorString(XML_GetErrorCode(p.Parser))
                                    : p.Error);
    // Root is a member of a local, which a return does not move by itself, and a unique_ptr cannot
    // be copied.
    return std::move(p.Root);
}

// Empty pieces are kept: "a;;b" gives "a", "" and "b", and an empty string gives one empty piece.
// The caller has to skip the blank ones.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= s.size();) {
        size_t end = s.find(separator, start);
        if (end == std::string::npos) end = s.size();
        parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool IsTrue(const std::string& value) { return rtl::SameText(value, "True"); }

// The items of a list element: "Unit0", "Unit1", ... (the older layout, with Count) or
// repeated "Unit" elements (the newer), in the document's order.
std::vector<const TElement*> Items(const TElement* list, const std::string& prefix) {
    std::vector<const TElement*> items;
    if (!list) return items;
    for (const auto& c : list->Children) {
        if (c->Name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = c->Name.substr(prefix.size());
        // all_of holds for an empty rest, which is how a bare "Unit" passes along with "Unit12";
        // "Units" fails on its last letter.
        if (std::all_of(rest.begin(), rest.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            items.push_back(c.get());
    }
    return items;
}

bool IsPascalUnit(const std::string& file) {
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(file));
    return ext == ".PAS" || ext == ".PP" || ext == ".P" || ext == ".LPR";
}

}  // namespace

TLazarusProjectFile ParseLazarusProject(const std::string& text, const std::string& fileName) {
    if (text.find('\0') != std::string::npos) throw EProjectFileError(fileName, 1, "not a text file");
    const std::unique_ptr<TElement> root = ParseXml(text, fileName);
    if (!root || root->Name != "CONFIG")
        throw EProjectFileError(fileName, root ? root->Line : 1, "not a Lazarus project or package (no CONFIG)");
    // Expanded first, so that paths inside the file resolve against the folder it lies in even
    // when fileName is relative.
    const std::string folder = rtl::ExtractFilePath(rtl::ExpandFileName(fileName));
    TLazarusProjectFile project;
    const TElement* options = root->Child("ProjectOptions");
    const TElement* package = root->Child("Package");
    if (!options && !package)
        throw EProjectFileError(fileName, root->Line,
                                "not a Lazarus project or package (no ProjectOptions or Package)");
    project.Package = !options;
    // A project keeps CompilerOptions beside ProjectOptions under the root, a package keeps it
    // inside Package. Without the element SearchPath just stays empty.
    const TElement* compiler = (options ? root.get() : package)->Child("CompilerOptions");
    // From "src; ;$(TargetOS);lib" only src and lib are kept: the blank piece and the one with a
    // macro are passed over.
    if (compiler)
        for (const std::string& dir : Split(compiler->Value("SearchPaths/OtherUnitFiles"), ';'))
            if (!rtl::Trim(dir).empty() && dir.find("$(") == std::string::npos)
                project.SearchPath.push_back(ResolveProjectPath(folder, rtl::Trim(dir)));
    if (package) {
        project.Name = package->Value("Name");
        for (const TElement* item : Items(package->Child("Files"), "Item")) {
            const std::string file = item->Value("Filename");
            if (file.empty() || !IsPascalUnit(file)) continue;
            TProjectSourceFile::TUnit unit;
            unit.FileName = ResolveProjectPath(folder, file);
            unit.Name = item->Value("UnitName");
            // Without a UnitName the file gives the name: "src/Foo.pas" becomes "Foo".
            if (unit.Name.empty()) unit.Name = rtl::ChangeFileExt(rtl::ExtractFileName(unit.FileName), "");
            project.Units.push_back(std::move(unit));
        }
        if (project.Name.empty()) project.Name = rtl::ChangeFileExt(rtl::ExtractFileName(fileName), "");
        return project;
    }
    const std::vector<const TElement*> units = Items(options->Child("Units"), "Unit");
    int main = 0;
    // A non-empty m means the element was found, so At cannot return null in the throw below. With
    // no value main stays 0.
    if (const std::string m = options->Value("General/MainUnit"); !m.empty() && !rtl::TryStrToInt(m, main))
        throw EProjectFileError(fileName, options->At("General/MainUnit")->Line, "MainUnit is not a number: " + m);
    // MainUnit is a position among the entries as Items returned them, so i also counts those that
    // are skipped. With MainUnit 2 and entry 1 not part of the project, entry 2 is still the main
    // source.
    for (size_t i = 0; i < units.size(); ++i) {
        const TElement* entry = units[i];
        const std::string file = entry->Value("Filename");
        if (file.empty() || !IsTrue(entry->Value("IsPartOfProject"))) continue;
        TProjectSourceFile::TUnit unit;
        unit.FileName = ResolveProjectPath(folder, file);
        if (static_cast<int>(i) == main) {
            project.MainSource = unit.FileName;
            continue;
        }
        unit.Name = entry->Value("UnitName");
        if (unit.Name.empty()) unit.Name = rtl::ChangeFileExt(rtl::ExtractFileName(unit.FileName), "");
        unit.FormName = entry->Value("ComponentName");
        project.Units.push_back(std::move(unit));
    }
    // MainSource is empty when the main entry was skipped above or MainUnit lies outside the list;
    // the project file's own name then serves.
    project.Name = project.MainSource.empty() ? rtl::ChangeFileExt(rtl::ExtractFileName(fileName), "")
                                              : rtl::ChangeFileExt(rtl::ExtractFileName(project.MainSource), "");
    return project;
}

std::vector<TProjectSourceFile::TUnit> UnitsOnSearchPath(const std::string& mainSourceText,
                                                         const std::string& mainSource,
                                                         const TLazarusProjectFile& project) {
    std::vector<TProjectSourceFile::TUnit> found;
    std::vector<TPasToken> tokens;
    try {
        tokens = ScanPascal(mainSourceText, mainSource);
    } catch (const rtl::Exception&) {
        return found;  // a source the scanner cannot read names nothing more
    }
    // The main source's folder comes first, so a unit there hides one of the same name on the
    // search path.
    std::vector<std::string> folders{rtl::ExtractFileDir(mainSource)};
    folders.insert(folders.end(), project.SearchPath.begin(), project.SearchPath.end());
    // Looks in found as well, so a name repeated in the clause is added once.
    auto listed = [&](const std::string& name) {
        auto same = [&](const TProjectSourceFile::TUnit& u) { return rtl::SameText(u.Name, name); };
        return std::any_of(project.Units.begin(), project.Units.end(), same) ||
               std::any_of(found.begin(), found.end(), same);
    };
    // Only the first uses clause counts, and only if it comes before the first "begin".
    size_t i = 0;
    while (i < tokens.size() && !tokens[i].IsWord("uses") && !tokens[i].IsWord("begin")) ++i;
    if (i >= tokens.size() || !tokens[i].IsWord("uses")) return found;
    // Each step goes past the entry's last token and the comma after it.
    for (++i; i < tokens.size() && tokens[i].Type == TPasTokenType::ptWord; i += 2) {
        std::string name = tokens[i].Text;
        // Joins a dotted name: "System", "." and "Classes" become "System.Classes", with i left on
        // the last word.
        while (i + 2 < tokens.size() && tokens[i + 1].IsSymbol(".") && tokens[i + 2].Type == TPasTokenType::ptWord) {
            name += "." + tokens[i + 2].Text;
            i += 2;
        }
        const bool hasFile = i + 1 < tokens.size() && tokens[i + 1].IsWord("in");
        // In "A in 'a.pas', B" this moves i from A to the string, so the comma check below sees
        // the right token and the loop's step lands on B.
        if (hasFile) i += 2;  // "in" and its string: the project source's own entry
        if (!hasFile && !listed(name))
            for (const std::string& folder : folders) {
                std::optional<std::string> file;
                // Both extensions are tried in one folder before the next folder, ".pas" ahead of
                // ".pp".
                for (const char* ext : {".pas", ".pp"})
                    if (!file) file = FindFileNoCase(rtl::IncludeTrailingPathDelimiter(folder) + name + ext);
                if (file) {
                    found.push_back({name, *file, ""});
                    break;
                }
            }
        // Anything but a comma, such as the closing semicolon, ends the clause.
        if (i + 1 >= tokens.size() || !tokens[i + 1].IsSymbol(",")) break;
    }
    return found;
}

}  // namespace headless
