// Fuzz target for the INI reader of the project's option file (.dof) and desktop file
// (.dsk): arbitrary text is read as an INI file, every value the IDE asks for is looked
// up, and the same bytes are loaded from disk as a project's options and every known
// option is read (the Booleans and numbers normalised). Rejecting the text with
// EProjectFileError is a proper outcome, and its line lies inside the text; both ways of
// reading must agree on whether the text is an INI file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFiles.h"
#include "headless/projects/ProjectFiles.h"
#include "headless/projects/Projects.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The options the IDE knows (Projects.cpp) and values of the desktop file, with a name
// that is neither.
const char* const Names[] = {"OutputDir",
                             "UnitOutputDir",
                             "PackageDLLOutputDir",
                             "PackageDCPOutputDir",
                             "SearchPath",
                             "Packages",
                             "Conditionals",
                             "DebugSourceDirs",
                             "UsePackages",
                             "RunParams",
                             "HostApplication",
                             "MapFile",
                             "OutputObjs",
                             "ConsoleApp",
                             "DebugInfo",
                             "RemoteSymbols",
                             "MinStackSize",
                             "MaxStackSize",
                             "ImageBase",
                             "ExeDescription",
                             "ShowHints",
                             "ShowWarnings",
                             "UnitAliases",
                             "Count",
                             "Module0",
                             "FileName",
                             "Nothing"};
const char* const Sections[] = {"Directories", "Parameters", "Linker", "Compiler", "Closed Files", "Modules", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    static const fuzz::TScratchFolder folder;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string fileName = folder.Path() + "/Fuzz.dof";
    const int32_t lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    bool parsed = true;
    try {
        headless::TIniText ini = headless::TIniText::Parse(text, fileName);
        for (const char* name : Names) {
            std::optional<std::string> section = ini.SectionOf(name);
            if (section) Check(ini.HasSection(*section) && ini.Value(*section, name).has_value());
            for (const char* s : Sections) (void)ini.Value(s, name);
        }
    } catch (const headless::EProjectFileError& e) {
        Check(e.FileName() == fileName && e.Line() >= 1 && e.Line() <= lines);
        parsed = false;
    }

    folder.Write("Fuzz.dof", text);
    rtl::IPtr<headless::TProjectOptions> options;
    try {
        options = headless::TProjectOptions::Load(fileName);
    } catch (const headless::EProjectFileError&) {
        Check(!parsed);
        return 0;
    }
    Check(parsed);
    for (const char* name : Names) {
        try {
            std::string value = options->GetOptionValue(name);
            options->SetOptionValue(name, value);
        } catch (const rtl::Exception&) {
            // an unknown option, a value that does not convert
        }
    }
    return 0;
}
