// FHCheckGroupBox: a group box whose caption is a check box. Checking it enables every
// control inside the box, unchecking it disables them; the caption check box itself
// stays enabled (FHCaptionGroupBox).
#pragma once

#include "framework/controls/FHCaptionGroupBox.h"
#include "platform/Events.h"
#include "platform/StdCtrls.h"

namespace fh {

// The host's check box, opened up for the box that carries it.
class THackCheckBox : public vcl::TCheckBox {
    FH_CLASSINFO(THackCheckBox, vcl::TCheckBox)
public:
    using vcl::TCheckBox::TCheckBox;
    ~THackCheckBox() override;
    using vcl::TButtonControl::ClicksDisabled;
    using vcl::TButtonControl::SetClicksDisabled;
};

class TFHCheckGroupBox : public TFHCaptionGroupBox {
    FH_PUBLISHED(TFHCheckGroupBox, vcl::TCustomGroupBox)
public:
    explicit TFHCheckGroupBox(rtl::TComponent* owner);
    ~TFHCheckGroupBox() override;

    // The caption control; a user's click on it is its Toggle.
    THackCheckBox* CheckBox() const { return FCheckBox; }

    // Reported after the caption check box was toggled, with the check box as sender.
    rtl::TNotifyEvent OnCheckBoxClick;

protected:
    void CaptionClick(rtl::TObject* sender) override;
    // The check box's checked property, which reports a click when the state changes.
    void SetCaptionState(bool value, bool quietly) override;

private:
    THackCheckBox* FCheckBox = nullptr;
};

}  // namespace fh
