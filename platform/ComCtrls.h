// ComCtrls: tool bars and their buttons.
#pragma once

#include <string>

#include "Controls.h"

namespace vcl {

class TCustomImageList;

// A button of a tool bar: shown on the tool bar that is its parent.
class TToolButton : public TControl {
    FH_CLASSINFO(TToolButton, TControl)
public:
    explicit TToolButton(rtl::TComponent* owner) : TControl(owner) {}
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    // Its position among the tool bar's buttons, -1 outside a tool bar.
    int Index() const;

private:
    int imageIndex_ = -1;
};

// A bar of tool buttons: its buttons are the tool buttons among its child controls,
// in child order.
class TToolBar : public TWinControl {
    FH_CLASSINFO(TToolBar, TWinControl)
public:
    explicit TToolBar(rtl::TComponent* owner) : TWinControl(owner) {}

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);  // forgotten when the list is freed
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool show) { showCaptions_ = show; }

    int ButtonCount() const;
    TToolButton* Buttons(int index) const;  // EListError outside the buttons

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    TCustomImageList* images_ = nullptr;
    bool showCaptions_ = false;
};

}  // namespace vcl
