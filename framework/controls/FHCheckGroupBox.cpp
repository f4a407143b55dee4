#include "framework/controls/FHCheckGroupBox.h"

#include "platform/Graphics.h"
#include "platform/TypInfo.h"

namespace fh {

void EnableChildren(vcl::TWinControl* container, bool value) {
    for (int i = 0; i < container->ControlCount(); ++i) {
        vcl::TControl* control = container->Controls(i);
        if (auto* inner = dynamic_cast<vcl::TWinControl*>(control); inner && inner->ControlCount() > 0)
            EnableChildren(inner, value);
        control->SetEnabled(value);
    }
}

bool PaintCaptionGroupBox(vcl::TCustomControl& box, bool frameVisible, bool ctl3D, std::string_view lead,
                          vcl::TRect& captionRect) {
    vcl::TCanvas& canvas = box.Canvas();
    canvas.Font().Assign(box.Font());
    const int h = canvas.TextHeight("Yy");
    if (frameVisible) {
        vcl::TRect r = vcl::Rect(0, h / 2 - 1, box.Width(), box.Height());
        if (ctl3D) {
            ++r.Left;
            ++r.Top;
            canvas.SetBrushColor(vcl::clBtnHighlight);
            canvas.FrameRect(r);
            r.Offset(-1, -1);
            canvas.SetBrushColor(vcl::clBtnShadow);
        } else {
            canvas.SetBrushColor(vcl::clWindowFrame);
        }
        canvas.FrameRect(r);
    }
    if (box.Caption().empty()) return false;
    // The leading letters and blanks make room for the mark in front of the text.
    std::string text(lead);
    text += box.Caption();
    const vcl::TSize size = canvas.TextExtent(text);
    captionRect = vcl::Rect(8, 0, 8 + size.cx, size.cy);
    return true;
}

THackCheckBox::~THackCheckBox() = default;

const rtl::TTypeData* TFHCheckGroupBox::PublishedData(const rtl::TClassInfo& cls) {
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TFHCheckGroupBox>(cls)
            .Republish({"Align", "Anchors", "BiDiMode", "Color", "Constraints", "Cursor", "DockSite", "DragCursor",
                        "DragKind", "DragMode", "Enabled", "Font", "HelpContext", "Hint", "ParentBiDiMode",
                        "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                        "TabStop", "Visible", "OnClick", "OnDblClick", FH_CONTROL_EVENTS, FH_DOCK_EVENTS, "OnEnter",
                        "OnExit", "Caption"})
            .Property("Checked", rtl::BooleanTypeInfo(), &TFHCheckGroupBox::Checked, &TFHCheckGroupBox::SetChecked, 1)
            .Property("Ctl3D", rtl::BooleanTypeInfo(), &TFHCheckGroupBox::Ctl3D, &TFHCheckGroupBox::SetCtl3D, 1)
            .Property("FrameVisible", rtl::BooleanTypeInfo(), &TFHCheckGroupBox::FrameVisible,
                      &TFHCheckGroupBox::SetFrameVisible, 1)
            .Event("OnCheckBoxClick", &TFHCheckGroupBox::OnCheckBoxClick, "TNotifyEvent")
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

TFHCheckGroupBox::TFHCheckGroupBox(rtl::TComponent* owner) : vcl::TCustomGroupBox(owner) {
    FCheckBox = new THackCheckBox(this);
    FCheckBox->OnClick = rtl::TNotifyEvent::Bind<&TFHCheckGroupBox::CaptionClick>(this);
    FCheckBox->SetParent(this);
    ApplyState(FChecked);
}

TFHCheckGroupBox::~TFHCheckGroupBox() = default;

void TFHCheckGroupBox::ApplyState(bool value) {
    FChecked = value;
    EnableChildren(this, value);
    FCheckBox->SetEnabled(true);
    // The caption shows the state at once, painted or not; only a user's toggle reports.
    const bool disabled = FCheckBox->ClicksDisabled();
    FCheckBox->SetClicksDisabled(true);
    FCheckBox->SetChecked(value);
    FCheckBox->SetClicksDisabled(disabled);
}

void TFHCheckGroupBox::SetChecked(bool value) {
    if (value == FChecked) return;
    ApplyState(value);
    Repaint();
}

void TFHCheckGroupBox::Loaded() {
    vcl::TCustomGroupBox::Loaded();
    // The contents were read after the state: apply it to them now.
    ApplyState(FChecked);
    Repaint();
}

void TFHCheckGroupBox::SetFrameVisible(bool value) {
    FFrameVisible = value;
    Repaint();
}

void TFHCheckGroupBox::SetCtl3D(bool value) {
    FCtl3D = value;
    Repaint();
}

void TFHCheckGroupBox::SetText(const std::string& text) {
    vcl::TCustomGroupBox::SetText(text);
    Repaint();
}

void TFHCheckGroupBox::CaptionClick(rtl::TObject* sender) {
    SetChecked(FCheckBox->Checked());
    if (OnCheckBoxClick) OnCheckBoxClick(sender);
}

void TFHCheckGroupBox::Paint() {
    vcl::TRect r;
    if (!PaintCaptionGroupBox(*this, FFrameVisible, FCtl3D, "yy   ", r)) return;
    FCheckBox->Font().Assign(Font());
    FCheckBox->SetText(Caption());
    FCheckBox->SetChecked(FChecked);
    FCheckBox->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TFHCheckGroupBox::ValidateInsert(vcl::TControl* control) {
    vcl::TCustomGroupBox::ValidateInsert(control);
    if (control != FCheckBox) control->SetEnabled(FChecked);
}

}  // namespace fh
