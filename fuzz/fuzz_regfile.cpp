// Fuzz target for the .reg import: arbitrary text applied to a fresh in-memory store must
// never crash; rejecting the text with rtl::Exception is a proper outcome. Text that is
// taken is also exported again, key by key, and the export must read back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "headless/settings/RegFile.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vcl::TMemoryRegistryStore store;
    try {
        headless::ImportRegFile(store, text);
    } catch (const rtl::Exception&) {
        return 0;
    }

    for (vcl::HKEY root : {vcl::HKEY_CLASSES_ROOT, vcl::HKEY_CURRENT_USER, vcl::HKEY_LOCAL_MACHINE}) {
        for (const std::string& key : store.GetKeyNames(root, "")) {
            std::string exported;
            try {
                exported = headless::ExportRegFile(store, root, key);
            } catch (const rtl::Exception&) {
                continue;  // a value name holding a line break cannot be written
            }
            vcl::TMemoryRegistryStore copy;
            headless::ImportRegFile(copy, exported);  // an exception here escapes: a crash
            Check(headless::ExportRegFile(copy, root, key) == exported);
        }
    }
    return 0;
}
