// The add-in's units in the order of their start-ups: the framework unit first, then
// each expert's unit. Library load runs them forward, unload backward. The order fixes
// the order of the menu items, of the configuration dialog's rows and pages and of the
// settings loads.
#pragma once

#include "framework/FHExpert.h"
#include "framework/FHExperts.h"

namespace fh {

inline constexpr TUnitEntry ProductUnits[] = {
    {"FHExpert", &FHExpertInitialization, &FHExpertFinalization},
};

}  // namespace fh
