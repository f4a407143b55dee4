// FHRadioGroupBox: a group box whose caption is a radio button. The boxes and the plain
// radio buttons of one parent form one radio group: checking a box unchecks the others,
// and the contents of an unchecked box are disabled.
//
// Plain radio buttons do not know the boxes, so every box watches the focus at idle
// time: each chains its handler into the application's idle event while it exists, and
// a box that goes takes itself out of that chain wherever it sits in it.
#pragma once

#include "framework/controls/FHCaptionGroupBox.h"
#include "platform/Events.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace fh {

// The host's radio button, except that unchecking it through Checked is ignored and
// checking it through Checked leaves the sibling radio buttons alone.
class THackRadioButton : public vcl::TRadioButton {
    FH_CLASSINFO(THackRadioButton, vcl::TRadioButton)
public:
    using vcl::TRadioButton::TRadioButton;
    ~THackRadioButton() override;
    void SetChecked(bool checked) override;
    // The state routine itself: stores the state; reports a click only when the button
    // becomes checked and clicks are not disabled.
    void SetState(bool checked) { ApplyChecked(checked, false); }
    using vcl::TButtonControl::ClicksDisabled;
    using vcl::TButtonControl::SetClicksDisabled;
};

class TFHRadioGroupBox : public TFHCaptionGroupBox {
    FH_PUBLISHED(TFHRadioGroupBox, vcl::TCustomGroupBox)
public:
    explicit TFHRadioGroupBox(rtl::TComponent* owner);
    ~TFHRadioGroupBox() override;

    // The caption control; a user's click on it is its SetChecked(true).
    THackRadioButton* RadioButton() const { return FRadioButton; }

    // Reported after the caption radio button was selected, with it as sender.
    rtl::TNotifyEvent OnRadioButtonClick;

protected:
    void CaptionClick(rtl::TObject* sender) override;
    // The radio button's state routine, which reports a click only when it becomes checked.
    void SetCaptionState(bool value, bool quietly) override;
    // Checking unchecks the other boxes and the plain radio buttons of the parent (a
    // box that was loaded keeps the siblings' stored states: Loaded changes no state).
    void CheckedChanged(bool value) override;

private:
    // Unchecks this box when a checked radio button or box of its parent has the focus,
    // then runs the handler installed before this one.
    void AppIdle(rtl::TObject* sender, bool& done);
    void UnchainIdle();

    THackRadioButton* FRadioButton = nullptr;
    vcl::TIdleEvent FOldOnIdle;
    vcl::TIdleEvent FMyOnIdle;
};

}  // namespace fh
