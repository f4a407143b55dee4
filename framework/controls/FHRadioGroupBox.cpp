/*
 * Makes sibling group boxes and radio buttons exclude each other along two paths. Checking a box
 * unchecks its siblings at once through CheckedChanged. The other way round, AppIdle looks at the
 * focused control and unchecks its own box when a checked sibling has the focus. The constructor
 * links that handler in front of the earlier one, and the destructor has to unlink it before the
 * box is gone.
 */
#include "framework/controls/FHRadioGroupBox.h"

#include "platform/TypInfo.h"

namespace fh {

THackRadioButton::~THackRadioButton() = default;

void THackRadioButton::SetChecked(bool checked) {
    // Unchecking has to go through SetState, as SetCaptionState does.
    if (checked) SetState(true);
}

// Checked has no default: it is always stored.
const rtl::TTypeData* TFHRadioGroupBox::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        PublishCommon(rtl::TPublisher<TFHRadioGroupBox>(cls), std::nullopt)
            .Event("OnRadioButtonClick", &TFHRadioGroupBox::OnRadioButtonClick, "TNotifyEvent")
            .Creatable()
            .Build();
    return &data;
}

TFHRadioGroupBox::TFHRadioGroupBox(rtl::TComponent* owner) : TFHCaptionGroupBox(owner, "yy ") {
    FRadioButton = new THackRadioButton(this);
    TakeCaptionControl(FRadioButton);
    if (vcl::Application) {
        FOldOnIdle = vcl::Application->OnIdle;
        FMyOnIdle = vcl::TIdleEvent::Bind<&TFHRadioGroupBox::AppIdle>(this);
        vcl::Application->OnIdle = FMyOnIdle;
    }
}

TFHRadioGroupBox::~TFHRadioGroupBox() { UnchainIdle(); }

// The handlers form a chain from the application's handler through the boxes, each
// calling the one installed before it. A box that is not the head is spliced out
// where it sits, so a later box never calls a box that is gone and stays chained itself.
void TFHRadioGroupBox::UnchainIdle() {
    if (!FMyOnIdle || !vcl::Application) return;
    vcl::TIdleEvent& head = vcl::Application->OnIdle;
    if (head == FMyOnIdle) {
        head = FOldOnIdle;
        return;
    }
    // With boxes A, B and C made in that order the handlers run C, B, A; when B goes, the walk
    // stops at C, whose FOldOnIdle becomes A's handler. The walk ends at the first handler that is
    // not a box's AppIdle, since the cast below holds just for boxes.
    for (vcl::TIdleEvent e = head; e.SameRoutine(FMyOnIdle);) {
        auto* later = static_cast<TFHRadioGroupBox*>(e.Instance());
        if (later->FOldOnIdle == FMyOnIdle) {
            later->FOldOnIdle = FOldOnIdle;
            return;
        }
        e = later->FOldOnIdle;
    }
}

void TFHRadioGroupBox::AppIdle(rtl::TObject* sender, bool& done) {
    vcl::TWinControl* focused = vcl::Screen->ActiveControl();
    // The caption button's parent is the box itself, so focus on it does not pass this test.
    if (focused && Parent() && focused->Parent() == Parent()) {
        if (auto* radio = dynamic_cast<vcl::TRadioButton*>(focused)) {
            if (radio->Checked()) SetChecked(false);
        } else if (auto* box = dynamic_cast<TFHRadioGroupBox*>(focused); box && box != this && box->Checked()) {
            SetChecked(false);
        }
    }
    // Runs whatever was found above, or the handlers installed earlier would get no idle calls.
    if (FOldOnIdle) FOldOnIdle(sender, done);
}

void TFHRadioGroupBox::SetCaptionState(bool value, bool quietly) {
    const bool disabled = FRadioButton->ClicksDisabled();
    FRadioButton->SetClicksDisabled(disabled || quietly);
    FRadioButton->SetState(value);
    FRadioButton->SetClicksDisabled(disabled);
}

void TFHRadioGroupBox::CheckedChanged(bool value) {
    // Stops the recursion: a sibling box unchecked below arrives here with false and goes no
    // further.
    if (!value || !Parent()) return;
    vcl::TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        vcl::TControl* sibling = parent->Controls(i);
        if (sibling == this) continue;
        if (auto* box = dynamic_cast<TFHRadioGroupBox*>(sibling))
            box->SetChecked(false);
        else if (auto* radio = dynamic_cast<vcl::TRadioButton*>(sibling))
            radio->SetChecked(false);
    }
}

void TFHRadioGroupBox::CaptionClick(rtl::TObject* sender) {
    SetChecked(FRadioButton->Checked());
    if (OnRadioButtonClick) OnRadioButtonClick(sender);
}

}  // namespace fh
