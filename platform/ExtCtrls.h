// ExtCtrls: the timer, panels, bevels, images and radio groups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Classes.h"
#include "Controls.h"
#include "Events.h"
#include "StdCtrls.h"

namespace vcl {

class TApplication;

// A message-driven timer of the main thread. While it is enabled with a non-zero
// interval it is armed in the application's loop and fires every Interval
// milliseconds of the application's clock, running OnTimer (a tick without a handler
// does nothing). Each tick re-arms it; changing Interval or Enabled starts the count
// again. A timer may free itself in its own handler. Without an application (before
// the host made it, or after it went) a timer is never armed and never fires.
class TTimer : public rtl::TComponent {
    FH_PUBLISHED(TTimer, rtl::TComponent)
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

// ---- panels and bevels -------------------------------------------------------------------

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
    FH_PUBLISHED(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(rtl::TComponent* owner);
    ~TCustomPanel() override;

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v) { bevelInner_ = v; }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v) { bevelOuter_ = v; }
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v) { bevelWidth_ = v; }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v) { borderWidth_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v) { borderStyle_ = v; }

private:
    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
};

class TPanel : public TCustomPanel {
    FH_PUBLISHED(TPanel, TCustomPanel)
public:
    using TCustomPanel::TCustomPanel;
    ~TPanel() override;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
    FH_PUBLISHED(TBevel, TControl)
public:
    explicit TBevel(rtl::TComponent* owner);
    ~TBevel() override;

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape v) { shape_ = v; }
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle v) { style_ = v; }

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// ---- images ------------------------------------------------------------------------------

// A picture as a form design holds it: the class name of its graphic ("TIcon",
// "TBitmap", "TGIFImage", ...) and the graphic's bytes, kept as they are. Its
// streamed form (the Data property) is the class name as a short string (a length
// byte, then the name) followed by the bytes.
class TPicture : public rtl::TPersistent {
    FH_PUBLISHED(TPicture, rtl::TPersistent)
public:
    TPicture() = default;
    ~TPicture() override;

    const std::string& GraphicClassName() const { return graphicClass_; }
    const std::string& Bytes() const { return bytes_; }
    bool Empty() const { return graphicClass_.empty() && bytes_.empty(); }
    void SetGraphic(const std::string& className, std::string_view bytes);
    void Clear() { SetGraphic("", {}); }
    void Assign(const TPicture& other) { SetGraphic(other.graphicClass_, other.bytes_); }

    // The streamed form. Raises EReadError "Invalid picture data" for data whose class
    // name runs past its end.
    std::string Data() const;
    void SetData(std::string_view data);

    rtl::TNotifyEvent OnChange;

private:
    std::string graphicClass_;
    std::string bytes_;
};

class TImage : public TControl {
    FH_PUBLISHED(TImage, TControl)
public:
    explicit TImage(rtl::TComponent* owner);
    ~TImage() override;

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    void SetPicture(const TPicture& picture) { picture_.Assign(picture); }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }
    bool Center() const { return center_; }
    void SetCenter(bool v) { center_ = v; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }

private:
    TPicture picture_;
    bool autoSize_ = false;
    bool center_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
};

// ---- radio groups --------------------------------------------------------------------------

// A group box of mutually exclusive choices, one per line of Items. ItemIndex is the
// chosen line (-1 for none; values are clamped to -1 .. Count-1); changing it runs
// Click (OnClick), as the class library's radio group reports a change made in code.
class TCustomRadioGroup : public TCustomGroupBox {
    FH_PUBLISHED(TCustomRadioGroup, TCustomGroupBox)
public:
    explicit TCustomRadioGroup(rtl::TComponent* owner);
    ~TCustomRadioGroup() override;

    rtl::TStrings& Items() { return items_; }
    const rtl::TStrings& Items() const { return items_; }
    void SetItems(const rtl::TStrings& items) { items_.Assign(items); }
    int ItemIndex() const { return itemIndex_ < items_.Count() ? itemIndex_ : -1; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int v) { columns_ = v < 1 ? 1 : (v > 16 ? 16 : v); }

private:
    rtl::TStringList items_;
    int itemIndex_ = -1;
    int columns_ = 1;
};

class TRadioGroup : public TCustomRadioGroup {
    FH_PUBLISHED(TRadioGroup, TCustomRadioGroup)
public:
    using TCustomRadioGroup::TCustomRadioGroup;
    ~TRadioGroup() override;
};

}  // namespace vcl
