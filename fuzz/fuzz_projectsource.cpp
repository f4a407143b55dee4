// Fuzz target for the project source reader (.dpr program or library, .dpk package):
// arbitrary text is read as a project source in a folder that holds the units the seed
// projects name. Rejecting it with EProjectFileError is a proper outcome, and its line
// lies inside the text; a project that reads has a name, and every unit it lists has a
// name and a full path.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFiles.h"
#include "headless/projects/ProjectFiles.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

const fuzz::TScratchFolder& Folder() {
    static const fuzz::TScratchFolder folder;
    static const bool made = [] {
        for (const char* name :
             {"Main.pas", "About.pas", "TextUtils.pas", "EchoUtils.pas", "Unit1.pas", "Sub/Tools.pas"})
            folder.Write(name, "unit U;\ninterface\nimplementation\nend.\n");
        return true;
    }();
    (void)made;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string fileName = Folder().Path() + "/Fuzz.dpr";  // the reader goes by the source's first word
    const int32_t lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    headless::TProjectSourceFile source;
    try {
        source = headless::ParseProjectSource(text, fileName);
    } catch (const headless::EProjectFileError& e) {
        Check(e.FileName() == fileName && e.Line() >= 1 && e.Line() <= lines);
        return 0;
    }
    Check(!source.Name.empty());
    for (const auto& unit : source.Units) {
        Check(!unit.Name.empty() && !unit.FileName.empty() && unit.FileName[0] == '/');
        Check(unit.FormName.find('}') == std::string::npos);
    }
    return 0;
}
