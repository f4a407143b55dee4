// Fuzz target for the reader of Lazarus's project and package files (.lpi, .lpk; XML
// read with expat): arbitrary bytes are read as such a file in a folder that holds units
// the seeds name. Rejecting it with EProjectFileError is a proper outcome, and its line
// lies inside the text; a file that reads has a name, and every unit it lists has a name
// and a full path, as have the folders of its search path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFiles.h"
#include "headless/projects/LazarusFiles.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

const fuzz::TScratchFolder& Folder() {
    static const fuzz::TScratchFolder folder;
    static const bool made = [] {
        for (const char* name : {"project1.lpr", "unit1.pas", "main.pas", "sub/tools.pp"})
            folder.Write(name, "unit U;\ninterface\nuses Unit1, Tools;\nimplementation\nend.\n");
        return true;
    }();
    (void)made;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string fileName = Folder().Path() + "/Fuzz.lpi";
    // Lines as XML counts them: a CR, an LF or a CR LF ends one.
    int32_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    headless::TLazarusProjectFile project;
    try {
        project = headless::ParseLazarusProject(text, fileName);
    } catch (const headless::EProjectFileError& e) {
        Check(e.FileName() == fileName && e.Line() >= 1 && e.Line() <= lines);
        return 0;
    }
    Check(!project.Name.empty());
    Check(project.MainSource.empty() || project.MainSource[0] == '/');
    for (const auto& unit : project.Units)
        Check(!unit.Name.empty() && !unit.FileName.empty() && unit.FileName[0] == '/');
    for (const std::string& folder : project.SearchPath) Check(!folder.empty() && folder[0] == '/');
    // The units the main source's uses clause finds on the search path are files there.
    for (const auto& unit : headless::UnitsOnSearchPath("program P;\nuses Unit1, Main, Tools;\nbegin\nend.\n",
                                                        Folder().Path() + "/project1.lpr", project))
        Check(!unit.FileName.empty() && unit.FileName[0] == '/');
    return 0;
}
