// The IDE's project files as it reads them from disk: the project group (".bpg", a
// make-style file), the project source (".dpr" program or library, ".dpk" package) and
// the project options (".dof", INI layout). Reading never changes a file. A malformed
// file raises EProjectFileError naming the file and the line.
//
// File names inside these files are relative to the file's folder and may use "\"; they
// are resolved to full paths with "/" and looked up without regard to letter case (the
// IDE's files come from a system that ignores it).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

namespace headless {

// "<file>(<line>): <what>"
class EProjectFileError : public rtl::Exception {
public:
    EProjectFileError(std::string fileName, int32_t line, const std::string& what);
    const std::string& FileName() const { return fileName_; }
    int32_t Line() const { return line_; }

private:
    std::string fileName_;
    int32_t line_;
};

// The file's bytes, after completing a save of the folder that a killed process committed
// (rtl::RecoverInterruptedSaves); raises rtl::EFOpenError "Cannot open file <name>".
std::string ReadFileBytes(const std::string& fileName);

// The existing file or folder whose path equals `path` letter case ignored (each part
// compared on its own, the exact name preferred); nothing when there is none.
std::optional<std::string> FindFileNoCase(const std::string& path);

// `name` (with "\" or "/") relative to `folder`, as a full path with "/" separators,
// resolved to the file on disk when one matches without regard to letter case.
std::string ResolveProjectPath(const std::string& folder, const std::string& name);

// A project group: its projects in the order of its PROJECTS list.
struct TProjectGroupFile {
    struct TEntry {
        std::string Target;    // "Notepad.exe"
        std::string FileName;  // full path of the ".dpr" / ".dpk"
        int32_t Line = 0;      // of its rule
    };
    std::vector<TEntry> Projects;
};
TProjectGroupFile ReadProjectGroupFile(const std::string& fileName);
TProjectGroupFile ParseProjectGroup(const std::string& text, const std::string& fileName);

// A project source: its kind and name, and the units it lists with a file ("uses ... in"
// of a program or library, "contains" of a package).
struct TProjectSourceFile {
    enum TKind { pkProgram, pkLibrary, pkPackage };
    struct TUnit {
        std::string Name;      // unit name
        std::string FileName;  // full path
        // The form marker after its file: the first brace comment there that is not
        // blank nor a directive ("{MainForm}"; "{DataModule1: TDataModule}" gives
        // DataModule1); empty for none. A unit without "in '...'" has none.
        std::string FormName;
    };
    TKind Kind = pkProgram;
    std::string Name;
    std::vector<TUnit> Units;
};
TProjectSourceFile ParseProjectSource(const std::string& text, const std::string& fileName);

// An INI file: sections of name=value lines, names compared without regard to case.
class TIniText {
public:
    TIniText() = default;
    static TIniText Parse(const std::string& text, const std::string& fileName);

    bool HasSection(const std::string& section) const;
    std::optional<std::string> Value(const std::string& section, const std::string& name) const;
    // The section that holds `name` first, if any.
    std::optional<std::string> SectionOf(const std::string& name) const;

private:
    struct TLine {
        std::string Section, Name, Value;
    };
    std::vector<TLine> lines_;
    std::vector<std::string> sections_;
};

}  // namespace headless
