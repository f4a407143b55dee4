/*
 * Does all its work in the constructor, which the unit's start-up runs once: it looks up the
 * splash form, loads the logo and places an animator on it. The expert keeps no pointer to that
 * control, so the shut-down may run after the form has gone.
 */
#include "framework/FHSplash.h"

#include <memory>

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/RxCtrls.h"
#include "platform/SysUtils.h"

namespace fh {

namespace {

std::unique_ptr<TFHSplashExpert> SplashExpert;

}  // namespace

TFHSplashExpert::TFHSplashExpert(rtl::HMODULE module) {
    rtl::TComponent* found = vcl::Application ? vcl::Application->FindComponent("SplashScreen") : nullptr;
    if (!found) return;
    auto* splash = dynamic_cast<vcl::TCustomForm*>(found);
    if (!splash) throw rtl::EInvalidCast();
    vcl::TGIFImage logo;
    try {
        logo.LoadFromResourceName(module, "Logo1");
    } catch (const rtl::EResNotFound&) {
        return;  // the IDE starts with its own splash screen as it is
    } catch (const vcl::EInvalidGraphic&) {
        return;
    }
    // The splash form owns the animator and frees it, so it must not be deleted here.
    auto* animator = new vcl::TRxGIFAnimator(splash);
    // A form 400 wide with a logo 100 wide gives a left edge of 150.
    animator->SetLeft((splash->Width() - logo.Width()) / 2);
    animator->SetTop(50);
    animator->SetParent(splash);
    animator->SetImage(logo);
    animator->SetAnimate(true);
    animator->SetVisible(true);
}

TFHSplashExpert::~TFHSplashExpert() = default;

void FHSplashInitialization() { SplashExpert = std::make_unique<TFHSplashExpert>(); }

void FHSplashFinalization() { SplashExpert.reset(); }

}  // namespace fh
