// FHSplash: puts the add-in's animated logo onto the IDE's splash screen while the IDE
// starts. The unit's start-up creates the one TFHSplashExpert, kept in the unit until
// its shut-down; the logo control belongs to the splash form and goes with it.
#pragma once

#include "platform/Resources.h"
#include "platform/System.h"

namespace fh {

class TFHSplashExpert : public rtl::TObject {
    FH_CLASSINFO(TFHSplashExpert, rtl::TObject)
public:
    // Finds the host application's component "SplashScreen" and puts the "Logo1" image
    // of `module` onto it, centred, 50 pixels from the top, animated. Nothing happens
    // without a splash screen; a splash screen that is no form raises the invalid-cast
    // error. A logo that cannot be loaded leaves the splash screen without it.
    explicit TFHSplashExpert(rtl::HMODULE module = rtl::HInstance());
    ~TFHSplashExpert() override;
};

void FHSplashInitialization();
void FHSplashFinalization();

}  // namespace fh
