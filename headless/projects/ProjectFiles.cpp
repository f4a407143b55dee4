/*
 * Turns project groups, project sources and INI option files into plain structures, and maps the
 * file names in them onto the disk. The group and source parsers send the names they read through
 * ResolveProjectPath, which rewrites separators and lets FindFileNoCase correct the letter case.
 * The group parser joins and classifies lines first, then matches the PROJECTS list with the
 * rules; the source parser walks the tokens of ScanPascal. The file name passed with the text
 * serves for error messages and, for groups and sources, gives the base folder.
 */
#include "headless/projects/ProjectFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "headless/projects/PascalScanner.h"

namespace headless {

namespace fs = std::filesystem;

// The base is constructed before the members, so the message copies fileName before it is moved
// into fileName_.
EProjectFileError::EProjectFileError(std::string fileName, int32_t line, const std::string& what)
    : rtl::Exception(fileName + "(" + std::to_string(line) + "): " + what), fileName_(std::move(fileName)),
      line_(line) {}

std::string ReadFileBytes(const std::string& fileName) {
    // A save that a killed process committed is completed before anything is read.
    rtl::RecoverInterruptedSaves(fileName, false);
    std::ifstream in(fileName, std::ios::binary);
    if (!in || !rtl::FileExists(fileName)) throw rtl::EFOpenError("Cannot open file " + fileName);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Walks the path from its root, taking the exact name where it exists and otherwise the first
// folder entry equal without case. For /work/SRC/main.pas with src/Main.pas on disk, "work" is
// taken as is, "SRC" becomes "src" and "main.pas" becomes "Main.pas". Of several entries differing
// only in case, the one listed first wins.
std::optional<std::string> FindFileNoCase(const std::string& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    fs::path p(path);
    fs::path found = p.root_path();
    for (const fs::path& part : p.relative_path()) {
        fs::path exact = found / part;
        if (fs::exists(exact, ec)) {
            found = exact;
            continue;
        }
        bool hit = false;
        if (part == "." || part == "..") return std::nullopt;
        // An empty found means a relative path that starts in the current folder.
        for (const auto& entry : fs::directory_iterator(found.empty() ? fs::path(".") : found, ec)) {
            if (rtl::SameText(entry.path().filename().string(), part.string())) {
                found = found / entry.path().filename();
                hit = true;
                break;
            }
        }
        if (!hit) return std::nullopt;
    }
    return found.string();
}

// Names beginning with a separator are not joined to folder. Without a match on disk the expanded
// path is returned as it is, so callers can still name it in an error or compare it.
std::string ResolveProjectPath(const std::string& folder, const std::string& name) {
    std::string n = name;
    for (char& c : n)
        if (c == '\\') c = '/';
    std::string full = rtl::ExpandFileName(n.size() && n[0] == '/' ? n : rtl::IncludeTrailingPathDelimiter(folder) + n);
    return FindFileNoCase(full).value_or(full);
}

// ---- project group ------------------------------------------------------------------

namespace {

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

TProjectGroupFile ReadProjectGroupFile(const std::string& fileName) {
    return ParseProjectGroup(ReadFileBytes(fileName), fileName);
}

// Collects assignments and rules from all lines before resolving targets, so PROJECTS may stand
// before or after the rules it refers to.
TProjectGroupFile ParseProjectGroup(const std::string& text, const std::string& fileName) {
    // Logical lines: a line ending in "\" goes on with the next one.
    struct TLogical {
        std::string Text;
        int32_t Line;
        bool Command;  // starts with a blank: a command of the rule above
    };
    std::vector<TLogical> lines;
    {
        std::istringstream in(text);
        std::string raw;
        int32_t no = 0;
        // Points into lines only while a continuation is pending; nothing is pushed in that time,
        // so the vector cannot reallocate under it.
        TLogical* open = nullptr;
        while (std::getline(in, raw)) {
            ++no;
            // The carriage return has to go first, or a "\" before it would not be seen as a
            // continuation.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            if (raw.find('\0') != std::string::npos) throw EProjectFileError(fileName, no, "not a text file");
            bool more = !raw.empty() && raw.back() == '\\';
            if (more) raw.pop_back();
            if (open) {
                open->Text += " " + raw;
            } else {
                lines.push_back({raw, no, !raw.empty() && (raw[0] == ' ' || raw[0] == '\t')});
                open = &lines.back();
            }
            if (!more) open = nullptr;
        }
    }
    std::vector<std::string> targets;
    int32_t projectsLine = 0;
    std::map<std::string, std::pair<std::string, int32_t>> rules;  // upper-case target -> first dependency
    for (const TLogical& l : lines) {
        std::string t = rtl::Trim(l.Text);
        if (t.empty() || t[0] == '#' || l.Command) continue;
        if (t[0] == '!') continue;  // make directives (!ifndef, !endif, ...)
        size_t eq = t.find('=');
        size_t colon = t.find(':');
        // Whichever of "=" and ":" comes first decides: "ROOT=C:\Dev" has "=" at 4 and ":" at 6,
        // so it is an assignment, while "App.exe: App.dpr" is a rule.
        if (eq != std::string::npos && (colon == std::string::npos || eq < colon)) {
            std::string name = rtl::Trim(t.substr(0, eq));
            if (name.empty() || name.find(' ') != std::string::npos)
                throw EProjectFileError(fileName, l.Line, "malformed assignment");
            if (rtl::SameText(name, "PROJECTS")) {
                targets = Words(t.substr(eq + 1));
                projectsLine = l.Line;
            }
            continue;
        }
        if (colon != std::string::npos) {
            std::string target = rtl::Trim(t.substr(0, colon));
            std::vector<std::string> deps = Words(t.substr(colon + 1));
            if (target.empty()) throw EProjectFileError(fileName, l.Line, "rule without a target");
            // emplace keeps the first rule that has a dependency; a rule without one is not stored
            // and leaves room for a later one.
            if (!deps.empty()) rules.emplace(rtl::UpperCase(target), std::make_pair(deps[0], l.Line));
            continue;
        }
        throw EProjectFileError(fileName, l.Line, "line is neither an assignment nor a rule: " + t);
    }
    int32_t lastLine = lines.empty() ? 1 : lines.back().Line;
    // Lines count from 1, so 0 means that PROJECTS was never assigned. An assigned but empty list
    // passes and gives a group without projects.
    if (projectsLine == 0) throw EProjectFileError(fileName, lastLine, "no PROJECTS list");
    TProjectGroupFile group;
    std::string folder = rtl::ExtractFilePath(rtl::ExpandFileName(fileName));
    for (const std::string& target : targets) {
        // Macros are not expanded; a target holding one is left out of the group.
        if (target.find("$(") != std::string::npos) continue;
        auto it = rules.find(rtl::UpperCase(target));
        if (it == rules.end()) throw EProjectFileError(fileName, projectsLine, "no rule for the project " + target);
        const auto& [dep, line] = it->second;
        std::string ext = rtl::UpperCase(rtl::ExtractFileExt(dep));
        if (ext != ".DPR" && ext != ".DPK")
            throw EProjectFileError(fileName, line, "the rule for " + target + " names no project file: " + dep);
        std::string path = ResolveProjectPath(folder, dep);
        if (!rtl::FileExists(path)) throw EProjectFileError(fileName, line, "project file not found: " + path);
        group.Projects.push_back({target, path, line});
    }
    return group;
}

// ---- project source -----------------------------------------------------------------

TProjectSourceFile ParseProjectSource(const std::string& text, const std::string& fileName) {
    std::vector<TPasToken> tokens = ScanPascal(text, fileName);
    size_t i = 0;
    // Reading past the end gives the final ptEnd token, so look-ahead such as at(i + 1) needs no
    // bounds check.
    auto at = [&](size_t k) -> const TPasToken& { return tokens[std::min(k, tokens.size() - 1)]; };
    auto fail = [&](const TPasToken& t, const std::string& what) -> EProjectFileError {
        return EProjectFileError(fileName, t.Line, what);
    };
    TProjectSourceFile src;
    const TPasToken& head = at(i);
    if (head.IsWord("program"))
        src.Kind = TProjectSourceFile::pkProgram;
    else if (head.IsWord("library"))
        src.Kind = TProjectSourceFile::pkLibrary;
    else if (head.IsWord("package"))
        src.Kind = TProjectSourceFile::pkPackage;
    else
        throw fail(head, "expected 'program', 'library' or 'package'");
    ++i;
    if (at(i).Type != TPasTokenType::ptWord) throw fail(at(i), "expected the project's name");
    src.Name = at(i).Text;
    ++i;
    while (at(i).IsSymbol(".") && at(i + 1).Type == TPasTokenType::ptWord) {  // dotted names
        src.Name += "." + at(i + 1).Text;
        i += 2;
    }
    if (at(i).IsSymbol("(")) {  // program Name(Input, Output);
        while (at(i).Type != TPasTokenType::ptEnd && !at(i).IsSymbol(")")) ++i;
        ++i;
    }
    if (!at(i).IsSymbol(";")) throw fail(at(i), "expected ';' after the project's name");
    ++i;
    const char* listWord = src.Kind == TProjectSourceFile::pkPackage ? "contains" : "uses";
    std::string folder = rtl::ExtractFilePath(rtl::ExpandFileName(fileName));
    // The list comes before the main block: skip "requires" of a package and directives.
    for (; at(i).Type != TPasTokenType::ptEnd; ++i) {
        const TPasToken& t = at(i);
        if (t.IsWord("begin") || t.IsWord("end")) break;
        if (!t.IsWord(listWord)) continue;
        ++i;
        for (;;) {
            const TPasToken& name = at(i);
            if (name.Type != TPasTokenType::ptWord)
                throw fail(name, std::string("expected a unit name in the ") + listWord + " clause");
            TProjectSourceFile::TUnit unit;
            unit.Name = name.Text;
            ++i;
            while (at(i).IsSymbol(".") && at(i + 1).Type == TPasTokenType::ptWord) {
                unit.Name += "." + at(i + 1).Text;
                i += 2;
            }
            bool hasFile = false;
            if (at(i).IsWord("in")) {
                ++i;
                if (at(i).Type != TPasTokenType::ptString) throw fail(at(i), "expected a file name after 'in'");
                unit.FileName = ResolveProjectPath(folder, at(i).Text);
                hasFile = true;
                ++i;
                // The form marker sits on the token after the file name, normally the "," or ";"
                // that ends the entry.
                unit.FormName = at(i).BraceComment;
                if (size_t colon = unit.FormName.find(':'); colon != std::string::npos)  // {Form1: TDataModule}
                    unit.FormName = rtl::Trim(unit.FormName.substr(0, colon));
            } else if (src.Kind == TProjectSourceFile::pkPackage) {
                std::optional<std::string> f = FindFileNoCase(folder + unit.Name + ".pas");
                if (f) {
                    unit.FileName = *f;
                    hasFile = true;
                }
            }
            // Units without a file are dropped: in a program, "uses SysUtils, Main in 'Main.pas'"
            // gives only Main.
            if (hasFile) src.Units.push_back(std::move(unit));
            if (at(i).IsSymbol(",")) {
                ++i;
                continue;
            }
            if (at(i).IsSymbol(";")) break;
            throw fail(at(i), std::string("expected ',' or ';' in the ") + listWord + " clause");
        }
        break;
    }
    return src;
}

// ---- INI ----------------------------------------------------------------------------

TIniText TIniText::Parse(const std::string& text, const std::string& fileName) {
    // Sections and lines are kept in file order, so lookups, which stop at the first match, give
    // the earliest of duplicate names. A section header repeated further down adds to the same
    // section.
    TIniText ini;
    std::istringstream in(text);
    std::string raw;
    int32_t no = 0;
    std::string section;
    bool inSection = false;
    while (std::getline(in, raw)) {
        ++no;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.find('\0') != std::string::npos) throw EProjectFileError(fileName, no, "not a text file");
        std::string t = rtl::Trim(raw);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            // A lone "[" also fails here, since its last character is not "]"; so t has at least
            // two characters when the brackets are cut off.
            if (t.back() != ']') throw EProjectFileError(fileName, no, "section name without ']'");
            section = rtl::Trim(t.substr(1, t.size() - 2));
            // A flag and not section.empty(), because "[]" opens a section with an empty name.
            inSection = true;
            ini.sections_.push_back(section);
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos) throw EProjectFileError(fileName, no, "expected name=value: " + t);
        if (!inSection) throw EProjectFileError(fileName, no, "value outside a section");
        std::string name = rtl::Trim(t.substr(0, eq));
        if (name.empty()) throw EProjectFileError(fileName, no, "value without a name");
        // The value comes from raw, not from the trimmed t, and so keeps its blanks; both find the
        // same first "=". "RunParams= -x a=b" gives the value " -x a=b".
        ini.lines_.push_back({section, name, raw.substr(raw.find('=') + 1)});
    }
    return ini;
}

bool TIniText::HasSection(const std::string& section) const {
    for (const std::string& s : sections_)
        if (rtl::SameText(s, section)) return true;
    return false;
}

std::optional<std::string> TIniText::Value(const std::string& section, const std::string& name) const {
    for (const TLine& l : lines_)
        if (rtl::SameText(l.Section, section) && rtl::SameText(l.Name, name)) return l.Value;
    return std::nullopt;
}

std::optional<std::string> TIniText::SectionOf(const std::string& name) const {
    for (const TLine& l : lines_)
        if (rtl::SameText(l.Name, name)) return l.Section;
    return std::nullopt;
}

}  // namespace headless
