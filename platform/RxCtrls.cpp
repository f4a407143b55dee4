/*
 * Reads a GIF's screen size and frame delays, steps a control through those frames, and scrolls
 * centred lines of text up a panel. No pixels are decoded here: the image keeps the raw bytes
 * beside a list of delays in milliseconds. Both controls are driven by a TTimer created in their
 * constructors, whose tick moves a frame index or a pixel offset. The animator resets its timer's
 * interval for the current frame, while the panel keeps one interval and repaints after a step.
 */
#include "RxCtrls.h"

#include <algorithm>

#include "Graphics.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace vcl {

// ---- TGIFImage -------------------------------------------------------------------------------

TGIFImage::~TGIFImage() = default;

namespace {

[[noreturn]] void InvalidGif() { throw EInvalidGraphic("GIF image is not valid"); }

// Reads the parts of a GIF file as it walks them; running past the end is invalid.
struct TGifCursor {
    std::string_view Data;
    size_t At = 0;

    uint8_t Byte() {
        if (At >= Data.size()) InvalidGif();
        return static_cast<uint8_t>(Data[At++]);
    }
    // Little-endian: bytes 2C 01 give 300. The low byte is read in its own statement because the
    // operands of | have no fixed evaluation order.
    unsigned Word() {
        unsigned lo = Byte();
        return lo | (unsigned{Byte()} << 8);
    }
    void Skip(size_t n) {
        // At never passes the end, so the subtraction cannot wrap, whereas At + n could for a huge
        // n.
        if (n > Data.size() - At) InvalidGif();
        At += n;
    }
    // A colour table of 2^(bits+1) entries follows when the flag is set.
    void SkipColorTable(uint8_t packed) {
        // Three bytes an entry: packed 0xF7 has size bits 7, so 3 << 8 skips 768 bytes for 256
        // colours.
        if (packed & 0x80) Skip(3u << ((packed & 7) + 1));
    }
    // Data sub-blocks up to the empty block that ends them; answers the first block.
    std::string_view SubBlocks() {
        std::string_view first;
        for (bool isFirst = true;; isFirst = false) {
            uint8_t size = Byte();
            if (size == 0) return first;
            size_t start = At;
            Skip(size);
            // A view into Data, not a copy; it stays empty when the chain starts with the empty
            // block.
            if (isFirst) first = Data.substr(start, size);
        }
    }
};

}  // namespace

// Walks the whole file using locals and stores the result at the end, so data that proves invalid
// raises and leaves the image loaded before untouched.
void TGIFImage::LoadFromData(std::string_view data) {
    TGifCursor c{data};
    c.Skip(6);
    if (data.substr(0, 6) != "GIF87a" && data.substr(0, 6) != "GIF89a") InvalidGif();
    int width = static_cast<int>(c.Word());
    int height = static_cast<int>(c.Word());
    uint8_t packed = c.Byte();
    c.Skip(2);  // background colour, aspect ratio
    c.SkipColorTable(packed);
    std::vector<unsigned> frames;
    unsigned delay = 0;  // from the graphic control before the next frame
    for (;;) {
        // A file cut off after a complete frame is shown with the frames it has.
        if (c.At == data.size() && !frames.empty()) break;
        // With the data used up and no frame found yet, this read raises; so does a cut inside a
        // block.
        uint8_t block = c.Byte();
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {
            uint8_t label = c.Byte();
            std::string_view first = c.SubBlocks();
            // Byte 0 holds flags; bytes 1 and 2 are the delay in hundredths of a second, low byte
            // first.
            if (label == 0xF9 && first.size() >= 4)
                delay = static_cast<uint8_t>(first[1]) | (unsigned{static_cast<uint8_t>(first[2])} << 8);
        } else if (block == 0x2C) {
            c.Skip(8);  // position and size of the frame
            c.SkipColorTable(c.Byte());
            uint8_t codeSize = c.Byte();
            if (codeSize < 2 || codeSize > 11) InvalidGif();
            c.SubBlocks();
            // Hundredths become milliseconds, so 7 is stored as 70; a zero or missing delay is
            // stored as 100.
            frames.push_back(delay ? delay * 10 : 100);
            // A graphic control applies to one frame, so its delay must not carry over to the
            // next.
            delay = 0;
        } else {
            InvalidGif();
        }
    }
    if (frames.empty() || width <= 0 || height <= 0) InvalidGif();
    data_ = std::string(data);
    width_ = width;
    height_ = height;
    frames_ = std::move(frames);
}

// The type matches without regard to case. LoadFromData copies the bytes, so the image does not
// depend on the module's table afterwards.
void TGIFImage::LoadFromResourceName(rtl::HMODULE module, const std::string& name) {
    const rtl::TResourceEntry* res = rtl::FindResource(module, name, "GIF");
    if (!res) throw rtl::EResNotFound::Named(name);
    LoadFromData(std::string_view(reinterpret_cast<const char*>(res->Data), res->Size));
}

void TGIFImage::Assign(const TGIFImage& other) {
    data_ = other.data_;
    width_ = other.width_;
    height_ = other.height_;
    frames_ = other.frames_;
}

void TGIFImage::Clear() { Assign(TGIFImage()); }

unsigned TGIFImage::FrameDelay(int index) const {
    if (index < 0 || index >= FrameCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return frames_[static_cast<size_t>(index)];
}

// ---- TRxGIFAnimator ----------------------------------------------------------------------------

const rtl::TTypeData* TRxGIFAnimator::PublishedData(const rtl::TClassInfo& cls) {
    using C = TRxGIFAnimator;
    // Built on the first call and shared by later ones, so the returned pointer stays valid until
    // the program's statics are destroyed.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Republish({"Align", "Anchors", "Cursor", "Enabled", "Hint", "ShowHint", "Visible", "OnClick"})
            .Property("Animate", rtl::BooleanTypeInfo(), &C::Animate, &C::SetAnimate, 0)
            .Property("AutoSize", rtl::BooleanTypeInfo(), &C::AutoSize, &C::SetAutoSize, 1)
            .Property("Center", rtl::BooleanTypeInfo(), &C::Center, &C::SetCenter, 0)
            .Property("Stretch", rtl::BooleanTypeInfo(), &C::Stretch, &C::SetStretch, 0)
            .Event("OnFrameChanged", &C::OnFrameChanged, "TNotifyEvent")
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

TRxGIFAnimator::TRxGIFAnimator(rtl::TComponent* owner) : TControl(owner) {
    // The control is the timer's owner, which is why the destructor does not free it.
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->OnTimer = rtl::TNotifyEvent::Bind<&TRxGIFAnimator::TimerTick>(this);
    SetBounds(Left(), Top(), 105, 105);
}

TRxGIFAnimator::~TRxGIFAnimator() = default;

void TRxGIFAnimator::SetImage(const TGIFImage& image) {
    image_.Assign(image);
    // Must precede UpdateTimer, which asks for this frame's delay: index 9 kept from a longer GIF
    // would raise on one of three frames. OnFrameChanged is not fired here.
    frameIndex_ = 0;
    if (autoSize_ && !image_.Empty()) SetBounds(Left(), Top(), image_.Width(), image_.Height());
    UpdateTimer();
}

void TRxGIFAnimator::SetAnimate(bool animate) {
    animate_ = animate;
    UpdateTimer();
}

void TRxGIFAnimator::SetAutoSize(bool v) {
    autoSize_ = v;
    if (autoSize_ && !image_.Empty()) SetBounds(Left(), Top(), image_.Width(), image_.Height());
}

void TRxGIFAnimator::SetFrameIndex(int index) {
    // With five frames, index 9 becomes 4. The empty case is separate because std::clamp must not
    // get an upper bound of -1.
    int clamped = image_.Empty() ? 0 : std::clamp(index, 0, image_.FrameCount() - 1);
    if (clamped == frameIndex_) return;
    frameIndex_ = clamped;
    // Sets the new frame's delay before the event, so a handler finds index and timer already in
    // step.
    UpdateTimer();
    if (OnFrameChanged) OnFrameChanged(this);
}

bool TRxGIFAnimator::Animating() const { return timer_->Enabled(); }

void TRxGIFAnimator::UpdateTimer() {
    // A single frame has nothing to advance to, so the timer stays off even with animate_ set.
    bool run = animate_ && image_.FrameCount() > 1;
    if (run) timer_->SetInterval(image_.FrameDelay(frameIndex_));
    timer_->SetEnabled(run);
}

void TRxGIFAnimator::TimerTick(rtl::TObject*) {
    // Also keeps the modulo below from dividing by zero; in a five-frame image, index 4 wraps to
    // 0.
    if (image_.FrameCount() < 2) return;
    SetFrameIndex((frameIndex_ + 1) % image_.FrameCount());
}

// ---- TSecretPanel ------------------------------------------------------------------------------

const rtl::TTypeData* TSecretPanel::PublishedData(const rtl::TClassInfo& cls) {
    using C = TSecretPanel;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Republish({"Align", "Alignment", "Anchors", "BevelInner", "BevelOuter", "BevelWidth", "BorderStyle",
                        "BorderWidth", "Color", "Enabled", "Font", "Hint", "ParentFont", "ShowHint", "Visible",
                        "OnClick"})
            .Property("Active", rtl::BooleanTypeInfo(), &C::Active, &C::SetActive, 0)
            .Property("Cycled", rtl::BooleanTypeInfo(), &C::Cycled, &C::SetCycled, 1)
            .Property("Interval", rtl::IntegerTypeInfo(), &C::Interval, &C::SetInterval, 30)
            .Object(
                "Lines", rtl::TStrings::StaticClass(), [](C& c) -> rtl::TStrings& { return c.Lines(); },
                [](C& c, const rtl::TStrings& s) { c.SetLines(s); })
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

TSecretPanel::TSecretPanel(rtl::TComponent* owner) : TCustomPanel(owner) {
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(interval_);
    timer_->OnTimer = rtl::TNotifyEvent::Bind<&TSecretPanel::TimerTick>(this);
}

TSecretPanel::~TSecretPanel() = default;

void TSecretPanel::SetLines(const rtl::TStrings& lines) {
    lines_.Assign(lines);
    Invalidate();
}

void TSecretPanel::SetActive(bool active) {
    // Only a change from inactive to active restarts the text from the bottom; setting true again
    // keeps its position.
    if (active && !active_) offset_ = 0;
    active_ = active;
    timer_->SetEnabled(active);
    Invalidate();
}

void TSecretPanel::SetInterval(unsigned ms) {
    // An interval of 0 is raised to 1.
    interval_ = ms ? ms : 1;
    timer_->SetInterval(interval_);
}

int TSecretPanel::LineHeight() const { return Font().CharHeight(); }

void TSecretPanel::Step() {
    ++offset_;
    // The text has left the panel once its last line is above the top edge.
    if (offset_ > Height() + lines_.Count() * LineHeight()) {
        // With height 100 and three lines of 13, offset 139 still counts as running and 140 ends
        // the pass. Stopping leaves the offset alone, since the next activation resets it.
        if (cycled_)
            offset_ = 0;
        else
            SetActive(false);
    }
    Invalidate();
}

void TSecretPanel::Paint() {
    TCanvas& canvas = Canvas();
    canvas.ClearOperations();
    canvas.SetBrushColor(Color());
    canvas.FillRect(ClientRect());
    int lh = LineHeight();
    for (int i = 0; i < lines_.Count(); ++i) {
        int y = Height() - offset_ + i * lh;
        // Skips lines wholly outside the panel; those partly inside are still drawn.
        if (y + lh <= 0 || y >= Height()) continue;
        std::string line = lines_.Strings(i);
        // A line wider than the panel gets a negative x and overhangs both sides about equally.
        canvas.TextOut((Width() - canvas.TextWidth(line)) / 2, y, line);
    }
}

// The pack's controls are there for the form reader from the start, as the class
// library's own are.
[[maybe_unused]] static const bool Registered = [] {
    // Runs while this file's statics are initialised; the bool exists just to trigger the call.
    rtl::RegisterClasses({&TRxGIFAnimator::StaticClass(), &TSecretPanel::StaticClass()});
    return true;
}();

}  // namespace vcl
