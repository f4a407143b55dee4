// Lazarus's project files as the IDE reads them: the project information file (".lpi")
// and the package file (".lpk"), both XML (read with Debian's expat). Reading never
// changes a file; a file that is not well-formed XML, or not a Lazarus project or
// package, raises EProjectFileError naming the file and the line.
//
// What the IDE takes from them:
// - a project's units: the entries of ProjectOptions/Units (Unit0, Unit1, ... or Unit in
//   the newer layout) that are part of the project (IsPartOfProject), each with its
//   Filename (relative to the file's folder, "\" or "/") and, for a unit with a form, its
//   ComponentName: the form is Unit.lfm beside it, as the IDE finds Unit.dfm. The entry
//   General/MainUnit names (default 0) is the program's main source (".lpr");
// - a package's files: Package/Files entries that are Object Pascal sources;
// - the unit search path: CompilerOptions/SearchPaths/OtherUnitFiles, folders separated
//   by ';', relative to the file's folder (a folder with an IDE macro, "$(TargetOS)", is
//   left out: its value is the Lazarus IDE's).
#pragma once

#include <string>
#include <vector>

#include "headless/projects/ProjectFiles.h"

namespace headless {

struct TLazarusProjectFile {
    bool Package = false;
    std::string Name;        // the package's Name, else the main source's base name
    std::string MainSource;  // full path of the main source; empty for a package or none
    // The project's units but the main source, in the file's order, with their forms.
    std::vector<TProjectSourceFile::TUnit> Units;
    std::vector<std::string> SearchPath;  // full paths of the folders, in order
};

TLazarusProjectFile ParseLazarusProject(const std::string& text, const std::string& fileName);

// The units that a main source's uses clause names without "in '...'" and that lie in the
// project's folder or one of the search path's folders (Name.pas, Name.pp, letter case
// ignored), as the compiler finds them; the units already listed are left out.
std::vector<TProjectSourceFile::TUnit> UnitsOnSearchPath(const std::string& mainSourceText,
                                                         const std::string& mainSource,
                                                         const TLazarusProjectFile& project);

}  // namespace headless
