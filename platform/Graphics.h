// Graphics: colours, fonts, the canvas and icons.
//
// There is no screen, so the canvas has a fixed font model and records what is drawn
// on it: the default 8-point font has a character cell of 6 x 13 pixels, every byte
// of a text is one cell wide, and other sizes scale the cell in proportion
// (rounded, at least one pixel). Bold, italic and the other styles do not change
// the metrics. Controls measure their captions with it; tests read the drawing log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"

namespace rtl {
class TStream;
struct TTypeInfo;
}  // namespace rtl

namespace vcl {

// Raised when an image's data is not what its format requires.
class EInvalidGraphic : public rtl::Exception {
public:
    ~EInvalidGraphic() override;
    using rtl::Exception::Exception;
};

// An RGB colour (0x00BBGGRR) or, with the top bit set, a system colour.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // Moves the rectangle by (dx, dy).
    void Offset(int dx, int dy) {
        Left += dx;
        Right += dx;
        Top += dy;
        Bottom += dy;
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};
inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

enum TFontStyle : unsigned { fsBold = 1u << 0, fsItalic = 1u << 1, fsUnderline = 1u << 2, fsStrikeOut = 1u << 3 };
using TFontStyles = unsigned;  // a set of TFontStyle bits

// The colour type of published properties: a number or a named colour (clBtnFace).
const rtl::TTypeInfo& ColorTypeInfo();

class TFont : public rtl::TPersistent {
    FH_PUBLISHED(TFont, rtl::TPersistent)
public:
    TFont() = default;
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int Size() const { return size_; }  // points
    void SetSize(int size) { size_ = size; }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style) { style_ = style; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    // The character set a design names (DEFAULT_CHARSET = 1); it does not change metrics.
    uint8_t Charset() const { return charset_; }
    void SetCharset(uint8_t charset) { charset_ = charset; }
    // The height in pixels at 96 pixels per inch, negative as designs store it:
    // -(Size * 96 / 72), rounded. Setting it sets Size.
    int Height() const;
    void SetHeight(int height);
    void Assign(const TFont& other);

    // The character cell of this font in pixels (6 x 13 at 8 points).
    int CharWidth() const;
    int CharHeight() const;

private:
    std::string name_ = "MS Sans Serif";
    int size_ = 8;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    uint8_t charset_ = 1;
};

// What the canvas was asked to draw, in order.
struct TCanvasOperation {
    enum TKind { coFrameRect, coFillRect, coTextOut };
    TKind Kind;
    TRect Rect;    // the rectangle; for text, the cell box of the text
    TColor Color;  // brush colour for rectangles, font colour for text
    std::string Text;
};

class TCanvas : public rtl::TPersistent {
    FH_CLASSINFO(TCanvas, rtl::TPersistent)
public:
    TCanvas() = default;
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TColor BrushColor() const { return brushColor_; }
    void SetBrushColor(TColor color) { brushColor_ = color; }

    // One cell per byte; the height is the cell height even for an empty text.
    TSize TextExtent(std::string_view text) const;
    int TextWidth(std::string_view text) const { return TextExtent(text).cx; }
    int TextHeight(std::string_view text) const { return TextExtent(text).cy; }

    // A one-pixel frame in the brush colour.
    void FrameRect(const TRect& rect);
    void FillRect(const TRect& rect);
    void TextOut(int x, int y, const std::string& text);

    const std::vector<TCanvasOperation>& Operations() const { return operations_; }
    void ClearOperations() { operations_.clear(); }

private:
    TFont font_;
    TColor brushColor_ = clBtnFace;
    std::vector<TCanvasOperation> operations_;
};

// The brush and the pen of a shape, stored as a design gives them.
class TBrush : public rtl::TPersistent {
    FH_PUBLISHED(TBrush, rtl::TPersistent)
public:
    TBrush() = default;
    ~TBrush() override;
};

class TPen : public rtl::TPersistent {
    FH_PUBLISHED(TPen, rtl::TPersistent)
public:
    TPen() = default;
    ~TPen() override;
};

// A graphic a form design holds as its bytes (the "Data" of Glyph, Bitmap, Icon): the
// form reader gives them to ReadData, the design of a live graphic takes WriteData.
class TGraphic : public rtl::TPersistent {
    FH_CLASSINFO(TGraphic, rtl::TPersistent)
public:
    ~TGraphic() override;
    virtual bool Empty() const = 0;
    // Raises EInvalidGraphic for bytes the graphic cannot hold; it is left as it was.
    virtual void ReadData(std::string_view data) = 0;
    virtual std::string WriteData() const = 0;
};

// A bitmap as a design holds it: its bytes, kept as they are.
class TBitmap : public TGraphic {
    FH_PUBLISHED(TBitmap, TGraphic)
public:
    TBitmap() = default;
    ~TBitmap() override;
    bool Empty() const override { return data_.empty(); }
    void ReadData(std::string_view data) override { data_ = data; }
    std::string WriteData() const override { return data_; }

private:
    std::string data_;
};

// An icon read from a Windows .ico file. The bytes are kept as read; width and
// height are those of the file's first image. A design holds the file's bytes.
class TIcon : public TGraphic {
    FH_PUBLISHED(TIcon, TGraphic)
public:
    TIcon() = default;
    ~TIcon() override;
    void ReadData(std::string_view data) override { LoadFromData(data); }
    std::string WriteData() const override { return data_; }

    // Reads the rest of the stream as an icon file. Raises EInvalidGraphic "Icon image
    // is not valid" when the header or the image directory is malformed; the icon
    // is left as it was.
    void LoadFromStream(rtl::TStream& stream);
    void LoadFromData(std::string_view data);
    void LoadFromFile(const std::string& fileName);
    void Assign(const TIcon& other);
    void Clear();

    bool Empty() const override { return data_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int ImageCount() const { return count_; }
    const std::string& Data() const { return data_; }

private:
    std::string data_;
    int width_ = 0;
    int height_ = 0;
    int count_ = 0;
};

}  // namespace vcl
