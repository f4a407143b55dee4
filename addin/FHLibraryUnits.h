// The add-in's units in the order of their start-ups: the framework's units first, then
// each expert's unit. Library load runs them forward, unload backward. The order fixes
// the order of the menu items, of the configuration dialog's rows and pages and of the
// settings loads.
#pragma once

#include <array>

#include "experts/forms/FHPrefix.h"
#include "experts/source/FHCommentStriper.h"
#include "experts/source/FHQuotedStr.h"
#include "experts/source/FHRunNoDebug.h"
#include "framework/FHExpert.h"
#include "framework/FHExperts.h"
#include "framework/FHSplash.h"
#include "framework/controls/FHControls.h"

namespace fh {

// The framework's own units: the expert lists, and the classes the dialogs are made of.
inline constexpr TUnitEntry FrameworkUnits[] = {
    {"FHExpert", &FHExpertInitialization, &FHExpertFinalization},
    {"FHControls", &FHControlsInitialization, &FHControlsFinalization},
};

// The experts' units, in the order of their menu items and settings loads.
inline constexpr TUnitEntry ExpertUnits[] = {
    {"FHQuotedStr", &FHQuotedStrInitialization, &FHQuotedStrFinalization},
    {"FHPrefix", &FHPrefixInitialization, &FHPrefixFinalization},
    // The splash logo registers nothing; its place follows the property correction.
    {"FHSplash", &FHSplashInitialization, &FHSplashFinalization},
    {"FHRunNoDebug", &FHRunNoDebugInitialization, &FHRunNoDebugFinalization},
    {"FHCommentStriper", &FHCommentStriperInitialization, &FHCommentStriperFinalization},
};

// Units `a` followed by units `b`, as one table.
template <size_t A, size_t B>
constexpr std::array<TUnitEntry, A + B> JoinUnits(const TUnitEntry (&a)[A], const TUnitEntry (&b)[B]) {
    std::array<TUnitEntry, A + B> all{};
    for (size_t i = 0; i < A; ++i) all[i] = a[i];
    for (size_t i = 0; i < B; ++i) all[A + i] = b[i];
    return all;
}

inline constexpr auto ProductUnits = JoinUnits(FrameworkUnits, ExpertUnits);

}  // namespace fh
