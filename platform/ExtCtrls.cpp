#include "ExtCtrls.h"

#include "Forms.h"

namespace vcl {

TTimer::TTimer(rtl::TComponent* owner) : rtl::TComponent(owner) { UpdateTimer(); }

TTimer::~TTimer() {
    if (app_) app_->DisarmTimer(this);
}

void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    if (app_) app_->DisarmTimer(this);
    if (enabled_ && interval_ != 0 && Application) Application->ArmTimer(this);
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}

}  // namespace vcl
