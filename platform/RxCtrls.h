// RxCtrls: the component pack's animated GIF control and scrolling text panel, with
// the GIF image they show.
//
// There is no screen: the GIF image keeps its bytes and what its header and blocks
// say (size, frames, frame delays); the animator shows one frame at a time and a timer
// moves it on after the frame's delay; the panel scrolls its lines up by one pixel a
// tick and paints the visible lines on its canvas. Both classes are known to the form
// reader by name from the start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Resources.h"

namespace vcl {

class TGIFImage : public rtl::TPersistent {
    FH_CLASSINFO(TGIFImage, rtl::TPersistent)
public:
    TGIFImage() = default;
    ~TGIFImage() override;

    // Reads a GIF file (87a or 89a): the logical screen, the frames and the delay each
    // frame's graphic control gives. Raises EInvalidGraphic "GIF image is not valid"
    // for data that is not a GIF file with at least one frame; the image is then left
    // as it was.
    void LoadFromData(std::string_view data);
    // Reads the resource of type "GIF" and that name (letter case ignored) of `module`;
    // EResNotFound "Resource <name> not found" when the module has none.
    void LoadFromResourceName(rtl::HMODULE module, const std::string& name);
    void Assign(const TGIFImage& other);
    void Clear();

    bool Empty() const { return frames_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    // The time frame `index` stays in milliseconds (100 when the file gives none).
    unsigned FrameDelay(int index) const;
    const std::string& Data() const { return data_; }

private:
    std::string data_;
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned> frames_;  // the delays
};

// The animated GIF control. With AutoSize (the default) it takes the image's size when
// an image is put into it. While Animate is set and the image has more than one frame,
// its timer shows the next frame after the current frame's delay, from the last frame
// back to the first.
class TRxGIFAnimator : public TControl {
    FH_PUBLISHED(TRxGIFAnimator, TControl)
public:
    explicit TRxGIFAnimator(rtl::TComponent* owner);
    ~TRxGIFAnimator() override;

    const TGIFImage& Image() const { return image_; }
    // Copies the image and shows its first frame.
    void SetImage(const TGIFImage& image);
    bool Animate() const { return animate_; }
    void SetAnimate(bool animate);
    int FrameIndex() const { return frameIndex_; }
    void SetFrameIndex(int index);  // clamped to the frames
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; }
    bool Center() const { return center_; }
    void SetCenter(bool v) { center_ = v; }
    // Whether the timer is moving the frames on.
    bool Animating() const;

    rtl::TNotifyEvent OnFrameChanged;

private:
    void TimerTick(rtl::TObject* sender);
    void UpdateTimer();

    TGIFImage image_;
    TTimer* timer_;  // owned
    bool animate_ = false;
    int frameIndex_ = 0;
    bool autoSize_ = true;
    bool stretch_ = false;
    bool center_ = false;
};

// The scrolling text panel: while Active, its timer moves the lines up by one pixel
// every Interval milliseconds, from below the panel's bottom edge until the last line
// has left its top edge; then a Cycled panel starts again from the bottom and any other
// stops (Active becomes false).
class TSecretPanel : public TCustomPanel {
    FH_PUBLISHED(TSecretPanel, TCustomPanel)
public:
    explicit TSecretPanel(rtl::TComponent* owner);
    ~TSecretPanel() override;

    rtl::TStrings& Lines() { return lines_; }
    const rtl::TStrings& Lines() const { return lines_; }
    void SetLines(const rtl::TStrings& lines);
    bool Active() const { return active_; }
    // Starting puts the text below the bottom edge again.
    void SetActive(bool active);
    bool Cycled() const { return cycled_; }
    void SetCycled(bool v) { cycled_ = v; }
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    // How far the text has moved up from its start, in pixels.
    int ScrollOffset() const { return offset_; }
    // One step of the scroll (what a tick of the timer does).
    void Step();

protected:
    // Draws the lines inside the panel, each centred, at their current height.
    void Paint() override;

private:
    void TimerTick(rtl::TObject*) { Step(); }
    int LineHeight() const;

    rtl::TStringList lines_;
    TTimer* timer_;  // owned
    bool active_ = false;
    bool cycled_ = true;
    unsigned interval_ = 30;
    int offset_ = 0;
};

}  // namespace vcl
