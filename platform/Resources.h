// Resources bound into a module (the add-in library), found by type and name.
//
// Each module links one table generated from its resource manifest (see
// cmake/Resources.cmake) and reaches it through ModuleResourceTable(); a module
// handle is that table's address, as an instance handle names a module's resources.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

struct TResourceEntry {
    const char* Type;
    const char* Name;
    const unsigned char* Data;
    size_t Size;
};

using HMODULE = const TResourceEntry*;

// Defined by the generated resource source of the module that calls it.
const TResourceEntry* ModuleResourceTable();
inline HMODULE HInstance() { return ModuleResourceTable(); }

// The resource of that type and name (both matched without regard to case), or nullptr.
const TResourceEntry* FindResource(HMODULE module, std::string_view name, std::string_view type);

}  // namespace rtl
