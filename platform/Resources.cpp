/*
 * Looks up an entry in a module's resource table by a linear scan, which ends at the first entry
 * whose Type is null.
 */
#include "Resources.h"

#include <strings.h>

namespace rtl {

static bool SameText(std::string_view a, const char* b) {
    std::string_view bv(b);
    return a.size() == bv.size() && strncasecmp(a.data(), b, a.size()) == 0;
}

const TResourceEntry* FindResource(HMODULE module, std::string_view name, std::string_view type) {
    if (!module) return nullptr;
    for (const TResourceEntry* e = module; e->Type; ++e)
        if (SameText(type, e->Type) && SameText(name, e->Name)) return e;
    return nullptr;
}

}  // namespace rtl
