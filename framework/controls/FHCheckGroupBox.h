// FHCheckGroupBox: a group box whose caption is a check box. Checking it enables every
// control inside the box, unchecking it disables them; the caption check box itself
// stays enabled.
#pragma once

#include <string>
#include <string_view>

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/StdCtrls.h"

namespace fh {

// Sets Enabled of every control inside `container`, at every level: a container with
// children has its contents set before itself.
void EnableChildren(vcl::TWinControl* container, bool value);

// Paints the frame of a group box whose caption is a control (the boxes of this unit
// and of FHRadioGroupBox) and answers where that control goes: from (8, 0), as large
// as `lead` followed by the caption measures on the box's canvas. False for an empty
// caption, which leaves the caption control alone.
bool PaintCaptionGroupBox(vcl::TCustomControl& box, bool frameVisible, bool ctl3D, std::string_view lead,
                          vcl::TRect& captionRect);

// The host's check box, opened up for the box that carries it.
class THackCheckBox : public vcl::TCheckBox {
    FH_CLASSINFO(THackCheckBox, vcl::TCheckBox)
public:
    using vcl::TCheckBox::TCheckBox;
    ~THackCheckBox() override;
    using vcl::TButtonControl::ClicksDisabled;
    using vcl::TButtonControl::SetClicksDisabled;
};

class TFHCheckGroupBox : public vcl::TCustomGroupBox {
    FH_PUBLISHED(TFHCheckGroupBox, vcl::TCustomGroupBox)
public:
    explicit TFHCheckGroupBox(rtl::TComponent* owner);
    ~TFHCheckGroupBox() override;

    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool FrameVisible() const { return FFrameVisible; }
    void SetFrameVisible(bool value);
    // The 3-D look of the frame (highlight and shadow lines instead of one frame line).
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    // The caption: the box's text, shown by the caption check box.
    void SetText(const std::string& text) override;

    // The caption control; a user's click on it is its Toggle.
    THackCheckBox* CheckBox() const { return FCheckBox; }

    // Reported after the caption check box was toggled, with the check box as sender.
    rtl::TNotifyEvent OnCheckBoxClick;

    void Loaded() override;

protected:
    // The caption check box's click.
    virtual void CaptionClick(rtl::TObject* sender);
    void Paint() override;
    void ValidateInsert(vcl::TControl* control) override;

private:
    // Enables or disables the contents and shows the state in the caption.
    void ApplyState(bool value);

    bool FFrameVisible = true;
    bool FCtl3D = true;
    THackCheckBox* FCheckBox = nullptr;
    bool FChecked = true;
};

}  // namespace fh
