#include "framework/controls/FHRadioGroupBox.h"

#include "framework/controls/FHCheckGroupBox.h"
#include "platform/TypInfo.h"

namespace fh {

THackRadioButton::~THackRadioButton() = default;

void THackRadioButton::SetChecked(bool checked) {
    if (checked) SetState(true);
}

// Checked has no default: it is always stored.
const rtl::TTypeData* TFHRadioGroupBox::PublishedData(const rtl::TClassInfo& cls) {
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TFHRadioGroupBox>(cls)
            .Republish({"Align", "Anchors", "BiDiMode", "Color", "Constraints", "Cursor", "DockSite", "DragCursor",
                        "DragKind", "DragMode", "Enabled", "Font", "HelpContext", "Hint", "ParentBiDiMode",
                        "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                        "TabStop", "Visible", "OnClick", "OnDblClick", FH_CONTROL_EVENTS, FH_DOCK_EVENTS, "OnEnter",
                        "OnExit", "Caption"})
            .Property("Checked", rtl::BooleanTypeInfo(), &TFHRadioGroupBox::Checked, &TFHRadioGroupBox::SetChecked)
            .Property("Ctl3D", rtl::BooleanTypeInfo(), &TFHRadioGroupBox::Ctl3D, &TFHRadioGroupBox::SetCtl3D, 1)
            .Property("FrameVisible", rtl::BooleanTypeInfo(), &TFHRadioGroupBox::FrameVisible,
                      &TFHRadioGroupBox::SetFrameVisible, 1)
            .Event("OnRadioButtonClick", &TFHRadioGroupBox::OnRadioButtonClick, "TNotifyEvent")
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

TFHRadioGroupBox::TFHRadioGroupBox(rtl::TComponent* owner) : vcl::TCustomGroupBox(owner) {
    FRadioButton = new THackRadioButton(this);
    FRadioButton->OnClick = rtl::TNotifyEvent::Bind<&TFHRadioGroupBox::CaptionClick>(this);
    FRadioButton->SetParent(this);
    ApplyState(FChecked);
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
    if (focused && Parent() && focused->Parent() == Parent()) {
        if (auto* radio = dynamic_cast<vcl::TRadioButton*>(focused)) {
            if (radio->Checked()) SetChecked(false);
        } else if (auto* box = dynamic_cast<TFHRadioGroupBox*>(focused); box && box != this && box->Checked()) {
            SetChecked(false);
        }
    }
    if (FOldOnIdle) FOldOnIdle(sender, done);
}

void TFHRadioGroupBox::ApplyState(bool value) {
    FChecked = value;
    EnableChildren(this, value);
    FRadioButton->SetEnabled(true);
    // The caption shows the state at once, painted or not; only a user's click reports.
    const bool disabled = FRadioButton->ClicksDisabled();
    FRadioButton->SetClicksDisabled(true);
    FRadioButton->SetState(value);
    FRadioButton->SetClicksDisabled(disabled);
}

void TFHRadioGroupBox::SetChecked(bool value) {
    if (value == FChecked) return;
    ApplyState(value);
    if (value && Parent()) {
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
    Repaint();
}

void TFHRadioGroupBox::Loaded() {
    vcl::TCustomGroupBox::Loaded();
    // Only the contents: the siblings were read with their own states.
    ApplyState(FChecked);
    Repaint();
}

void TFHRadioGroupBox::SetFrameVisible(bool value) {
    FFrameVisible = value;
    Repaint();
}

void TFHRadioGroupBox::SetCtl3D(bool value) {
    FCtl3D = value;
    Repaint();
}

void TFHRadioGroupBox::SetText(const std::string& text) {
    vcl::TCustomGroupBox::SetText(text);
    Repaint();
}

void TFHRadioGroupBox::CaptionClick(rtl::TObject* sender) {
    SetChecked(FRadioButton->Checked());
    if (OnRadioButtonClick) OnRadioButtonClick(sender);
}

void TFHRadioGroupBox::Paint() {
    vcl::TRect r;
    if (!PaintCaptionGroupBox(*this, FFrameVisible, FCtl3D, "yy ", r)) return;
    FRadioButton->Font().Assign(Font());
    FRadioButton->SetText(Caption());
    FRadioButton->SetState(FChecked);
    FRadioButton->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TFHRadioGroupBox::ValidateInsert(vcl::TControl* control) {
    vcl::TCustomGroupBox::ValidateInsert(control);
    if (control != FRadioButton) control->SetEnabled(FChecked);
}

}  // namespace fh
