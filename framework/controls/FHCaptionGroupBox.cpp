/*
 * Holds the checked flag of a group box and carries it into the contents and the caption control.
 * A click on the caption reaches the derived box's CaptionClick, which calls SetChecked; that goes
 * through ApplyState and then tells the derived box by CheckedChanged. TakeCaptionControl and
 * Loaded call ApplyState directly, so neither triggers CheckedChanged. Paint draws the frame and
 * also sizes and places the caption control.
 */
#include "framework/controls/FHCaptionGroupBox.h"

#include "platform/Graphics.h"

namespace fh {

void EnableChildren(vcl::TWinControl* container, bool value) {
    for (int i = 0; i < container->ControlCount(); ++i) {
        vcl::TControl* control = container->Controls(i);
        if (auto* inner = dynamic_cast<vcl::TWinControl*>(control); inner && inner->ControlCount() > 0)
            EnableChildren(inner, value);
        control->SetEnabled(value);
    }
}

TFHCaptionGroupBox::TFHCaptionGroupBox(rtl::TComponent* owner, std::string_view lead)
    : vcl::TCustomGroupBox(owner), FLead(lead) {}

TFHCaptionGroupBox::~TFHCaptionGroupBox() = default;

void TFHCaptionGroupBox::TakeCaptionControl(vcl::TButtonControl* caption) {
    FCaption = caption;
    FCaption->OnClick = rtl::TNotifyEvent::Bind<&TFHCaptionGroupBox::CaptionClick>(this);
    FCaption->SetParent(this);
    // The derived constructor has to store its own pointer to the control first, because
    // ApplyState ends in SetCaptionState, which works through that pointer.
    ApplyState(FChecked);
}

void TFHCaptionGroupBox::ApplyState(bool value) {
    FChecked = value;
    EnableChildren(this, value);
    // EnableChildren has just treated the caption control like the other children; left disabled,
    // an unchecked box could not be clicked back on.
    FCaption->SetEnabled(true);
    SetCaptionState(value, true);
}

void TFHCaptionGroupBox::SetChecked(bool value) {
    if (value == FChecked) return;
    ApplyState(value);
    CheckedChanged(value);
    Repaint();
}

void TFHCaptionGroupBox::Loaded() {
    vcl::TCustomGroupBox::Loaded();
    // The contents were read after the state: apply it to them now.
    ApplyState(FChecked);
    Repaint();
}

void TFHCaptionGroupBox::SetFrameVisible(bool value) {
    FFrameVisible = value;
    Repaint();
}

void TFHCaptionGroupBox::SetCtl3D(bool value) {
    FCtl3D = value;
    Repaint();
}

void TFHCaptionGroupBox::SetText(const std::string& text) {
    vcl::TCustomGroupBox::SetText(text);
    Repaint();
}

void TFHCaptionGroupBox::Paint() {
    vcl::TCanvas& canvas = Canvas();
    canvas.Font().Assign(Font());
    const int h = canvas.TextHeight("Yy");
    if (FFrameVisible) {
        // With a text height of 13 the top edge is at 13 / 2 - 1 = 5, near the middle of the
        // caption.
        vcl::TRect r = vcl::Rect(0, h / 2 - 1, Width(), Height());
        if (FCtl3D) {
            ++r.Left;
            ++r.Top;
            canvas.SetBrushColor(vcl::clBtnHighlight);
            canvas.FrameRect(r);
            // In that case a box 100 wide and 50 high has its highlight from (1, 6) to (100, 50)
            // and its shadow from (0, 5) to (99, 49).
            r.Offset(-1, -1);
            canvas.SetBrushColor(vcl::clBtnShadow);
        } else {
            canvas.SetBrushColor(vcl::clWindowFrame);
        }
        canvas.FrameRect(r);
    }
    // An empty caption leaves the caption control as it was.
    if (Caption().empty()) return;
    // The leading letters and blanks make room for the mark in front of the text.
    std::string text(FLead);
    text += Caption();
    const vcl::TSize size = canvas.TextExtent(text);
    FCaption->Font().Assign(Font());
    FCaption->SetText(Caption());
    SetCaptionState(FChecked, false);
    FCaption->SetBounds(8, 0, size.cx, size.cy);
}

void TFHCaptionGroupBox::ValidateInsert(vcl::TControl* control) {
    vcl::TCustomGroupBox::ValidateInsert(control);
    if (control != FCaption) control->SetEnabled(FChecked);
}

}  // namespace fh
