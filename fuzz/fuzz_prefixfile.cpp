// Fuzz target for the prefix define file (.pre): arbitrary bytes are loaded from disk as
// a prefix table. Rejecting them with EPrefixFileError is a proper outcome (the table is
// then left as it was); a table that loads holds only "ClassName=prefix" lines with a
// valid class name, saves, and the saved file loads back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFiles.h"
#include "experts/forms/FHPrefixFile.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    static const fuzz::TScratchFolder folder;
    const std::string fileName = folder.Write("Fuzz.pre", std::string(reinterpret_cast<const char*>(data), size));
    rtl::TStringList table;
    table.Add("TButton=btn");
    try {
        fh::LoadPrefixFile(table, fileName);
    } catch (const fh::EPrefixFileError&) {
        Check(table.Count() == 1 && table.Strings(0) == "TButton=btn");
        return 0;
    }
    for (int i = 0; i < table.Count(); ++i) Check(rtl::IsValidIdent(table.Names(i)));
    const std::string savedName = folder.Path() + "/Saved.pre";
    fh::SavePrefixFile(table, savedName);  // an exception here escapes: a crash
    rtl::TStringList again;
    fh::LoadPrefixFile(again, savedName);
    Check(again.Text() == table.Text());
    return 0;
}
