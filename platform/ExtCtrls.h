// ExtCtrls: the timer.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "Events.h"

namespace vcl {

class TApplication;

// A message-driven timer of the main thread. While it is enabled with a non-zero
// interval it is armed in the application's loop and fires every Interval
// milliseconds of the application's clock, running OnTimer (a tick without a handler
// does nothing). Each tick re-arms it; changing Interval or Enabled starts the count
// again. A timer may free itself in its own handler. Without an application (before
// the host made it, or after it went) a timer is never armed and never fires.
class TTimer : public rtl::TComponent {
    FH_CLASSINFO(TTimer, rtl::TComponent)
public:
    explicit TTimer(rtl::TComponent* owner);
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // True while the timer counts in the application's loop.
    bool Armed() const { return app_ != nullptr; }

    rtl::TNotifyEvent OnTimer;

protected:
    // One tick: runs OnTimer.
    virtual void Timer();

private:
    friend class TApplication;
    void UpdateTimer();

    unsigned interval_ = 1000;
    bool enabled_ = true;
    TApplication* app_ = nullptr;  // the loop it is armed in
};

}  // namespace vcl
