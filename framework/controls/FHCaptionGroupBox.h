// FHCaptionGroupBox: what the check and radio group boxes (FHCheckGroupBox,
// FHRadioGroupBox) share. A group box whose caption is a control showing the box's
// state: checked, every control inside the box is enabled; unchecked, disabled, at every
// level; the caption control itself stays enabled. The frame is drawn as the group box
// draws it, the caption control placed where the caption would be.
//
// The boxes differ in their caption control (the state routine it has, whether its
// click reports), in what checking a box does to its siblings and in their click event.
// The common base is no class of the class library: each box's class information names
// the custom group box as its parent, as the host's classes do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/StdCtrls.h"
#include "platform/TypInfo.h"

namespace fh {

// Sets Enabled of every control inside `container`, at every level: a container with
// children has its contents set before itself.
void EnableChildren(vcl::TWinControl* container, bool value);

class TFHCaptionGroupBox : public vcl::TCustomGroupBox {
public:
    ~TFHCaptionGroupBox() override;

    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool FrameVisible() const { return FFrameVisible; }
    void SetFrameVisible(bool value);
    // The 3-D look of the frame (highlight and shadow lines instead of one frame line).
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    // The caption: the box's text, shown by the caption control.
    void SetText(const std::string& text) override;

    // Applies the state read from the form to the contents.
    void Loaded() override;

protected:
    // `lead`: the letters and blanks measured in front of the caption, the room for the
    // caption control's mark.
    TFHCaptionGroupBox(rtl::TComponent* owner, std::string_view lead);
    // The derived box's constructor hands over the caption control it made, owned by the
    // box: its click becomes CaptionClick, the box its parent, and it shows the state.
    void TakeCaptionControl(vcl::TButtonControl* caption);

    // The caption control's click.
    virtual void CaptionClick(rtl::TObject* sender) = 0;
    // Sets the caption control's state through its own state routine; `quietly`, a click
    // that routine would report does not.
    virtual void SetCaptionState(bool value, bool quietly) = 0;
    // Checking or unchecking changed the state to `value`; the contents follow already.
    virtual void CheckedChanged(bool value) {}

    void Paint() override;
    void ValidateInsert(vcl::TControl* control) override;

    // What both boxes publish, in this order: the group box's properties, Checked (stored
    // default `checkedDefault`), Ctl3D and FrameVisible.
    template <class C>
    static rtl::TPublisher<C>& PublishCommon(rtl::TPublisher<C>&& p, std::optional<int64_t> checkedDefault);

private:
    // Enables or disables the contents and shows the state in the caption at once,
    // painted or not; only a user's click reports.
    void ApplyState(bool value);

    std::string_view FLead;
    bool FFrameVisible = true;
    bool FCtl3D = true;
    vcl::TButtonControl* FCaption = nullptr;
    bool FChecked = true;
};

template <class C>
rtl::TPublisher<C>& TFHCaptionGroupBox::PublishCommon(rtl::TPublisher<C>&& p, std::optional<int64_t> checkedDefault) {
    // The published list is a table, packed by hand.
    // clang-format off
    return p.Republish({"Align", "Anchors", "BiDiMode", "Color", "Constraints", "Cursor", "DockSite", "DragCursor",
                        "DragKind", "DragMode", "Enabled", "Font", "HelpContext", "Hint", "ParentBiDiMode",
                        "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                        "TabStop", "Visible", "OnClick", "OnDblClick", FH_CONTROL_EVENTS, FH_DOCK_EVENTS, "OnEnter",
                        "OnExit", "Caption"})
        .Property("Checked", rtl::BooleanTypeInfo(), &TFHCaptionGroupBox::Checked, &TFHCaptionGroupBox::SetChecked,
                  checkedDefault)
        .Property("Ctl3D", rtl::BooleanTypeInfo(), &TFHCaptionGroupBox::Ctl3D, &TFHCaptionGroupBox::SetCtl3D, 1)
        .Property("FrameVisible", rtl::BooleanTypeInfo(), &TFHCaptionGroupBox::FrameVisible,
                  &TFHCaptionGroupBox::SetFrameVisible, 1);
    // clang-format on
}

}  // namespace fh
