// Fuzz target for the project group reader (.bpg): arbitrary text is read as a group file
// in a folder that holds the projects the seed groups name. Rejecting the text with
// EProjectFileError is a proper outcome, and its line lies inside the text; a group that
// reads lists only project files (.dpr, .dpk) that exist, each with the line of its rule.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFiles.h"
#include "headless/projects/ProjectFiles.h"
#include "platform/SysUtils.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

const fuzz::TScratchFolder& Folder() {
    static const fuzz::TScratchFolder folder;
    static const bool made = [] {
        for (const char* name : {"Echo/Echo.dpr", "Notepad/Notepad.dpr", "ProjA.dpr", "ProjB.dpr", "ProjU.dpr",
                                 "Sub/Tools.dpk", "Pkg.dpk"})
            folder.Write(name, "program P;\nbegin\nend.\n");
        return true;
    }();
    (void)made;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string fileName = Folder().Path() + "/Group.bpg";
    const int32_t lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    headless::TProjectGroupFile group;
    try {
        group = headless::ParseProjectGroup(text, fileName);
    } catch (const headless::EProjectFileError& e) {
        Check(e.FileName() == fileName && e.Line() >= 1 && e.Line() <= lines);
        return 0;
    }
    for (const auto& entry : group.Projects) {
        const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(entry.FileName));
        Check(ext == ".DPR" || ext == ".DPK");
        Check(rtl::FileExists(entry.FileName));
        Check(entry.Line >= 1 && entry.Line <= lines && !entry.Target.empty());
    }
    return 0;
}
