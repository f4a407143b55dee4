/*
 * Supplies drawing data and attributes without putting anything on a screen: text is measured with
 * fixed cell arithmetic, a canvas appends each drawing call to a list, and an icon holds a checked
 * icon file as bytes. A font's size goes through Scaled to give the character cell, TextExtent
 * multiplies that by the text length, and TextOut turns the result into a rectangle. Icon loading
 * runs from file to stream to LoadFromData, which checks the bytes before it changes a field. The
 * property tables at the end are built on first use, kept for the life of the process, and share
 * one colour type.
 */
#include "Graphics.h"
#include "TypInfo.h"

#include "Classes.h"

namespace vcl {

namespace {

// The reference cell: at size 8 a character measures 6 by 13 pixels, and other sizes are scaled
// from it.
constexpr int DefaultSize = 8;
constexpr int CellWidth = 6;
constexpr int CellHeight = 13;

// Scales a cell measure in proportion to the font size, rounding to the nearest pixel by adding
// half the divisor. For size 10 the width is (6 * 10 + 4) / 8 = 8 and the height (13 * 10 + 4) / 8
// = 16. A size of zero or less is measured as size 8, and the result is at least 1, so a cell
// cannot vanish.
int Scaled(int cell, int size) {
    if (size <= 0) size = DefaultSize;
    int v = (cell * size + DefaultSize / 2) / DefaultSize;
    return v < 1 ? 1 : v;
}

// Reads two bytes with the low byte first: 0x34 0x12 gives 0x1234. The casts keep bytes from 0x80
// up from turning negative where char is signed. There is no bounds check, so the caller must know
// that at + 1 lies inside the data.
unsigned ReadU16(std::string_view d, size_t at) {
    return static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8);
}

// The low half comes first, as in ReadU16; four bytes from at on must exist.
uint32_t ReadU32(std::string_view d, size_t at) {
    return static_cast<uint32_t>(ReadU16(d, at)) | (static_cast<uint32_t>(ReadU16(d, at + 2)) << 16);
}

// Every failed icon check ends here with the same message. Because it does not return, the checks
// need no else branch after calling it.
[[noreturn]] void InvalidIcon() { throw EInvalidGraphic("Icon image is not valid"); }

}  // namespace

// A field added to the font has to be copied here too, or Assign silently leaves the old value in
// place.
void TFont::Assign(const TFont& other) {
    name_ = other.name_;
    size_ = other.size_;
    style_ = other.style_;
    color_ = other.color_;
    charset_ = other.charset_;
}

// Converts points to pixels at 96 per inch, with 72 points to the inch; 36 is half the divisor and
// rounds. Size 8 gives (768 + 36) / 72 = 11, returned as -11. The minus sign follows the Windows
// convention for a character height that leaves out the internal leading.
int TFont::Height() const { return -((size_ * 96 + 36) / 72); }

// The inverse of Height; the sign is dropped, so 11 and -11 both give (792 + 48) / 96 = 8. Only
// whole points are kept: a height of 14 becomes size 11, which Height then reports as -15. Going
// the other way, a positive size survives the trip through Height and back unchanged.
void TFont::SetHeight(int height) {
    const int pixels = height < 0 ? -height : height;
    size_ = (pixels * 72 + 48) / 96;
}

int TFont::CharWidth() const { return Scaled(CellWidth, size_); }
int TFont::CharHeight() const { return Scaled(CellHeight, size_); }

// Counts bytes, not characters, so a character encoded in several bytes takes several cells. At
// size 8, "abc" measures 18 by 13; empty text has width 0 but still the full height.
TSize TCanvas::TextExtent(std::string_view text) const {
    return TSize{static_cast<int>(text.size()) * font_.CharWidth(), font_.CharHeight()};
}

// The brush colour is stored with the operation, so changing the brush later leaves recorded
// operations as they were. FillRect works the same way and differs only in the kind it records.
void TCanvas::FrameRect(const TRect& rect) {
    operations_.push_back({TCanvasOperation::coFrameRect, rect, brushColor_, {}});
}

void TCanvas::FillRect(const TRect& rect) {
    operations_.push_back({TCanvasOperation::coFillRect, rect, brushColor_, {}});
}

// Takes the font's colour rather than the brush's. The rectangle comes from the measured text:
// "abc" at (10, 20) in size 8 covers 10, 20 to 28, 33.
void TCanvas::TextOut(int x, int y, const std::string& text) {
    TSize size = TextExtent(text);
    operations_.push_back({TCanvasOperation::coTextOut, Rect(x, y, x + size.cx, y + size.cy), font_.Color(), text});
}

// An icon file: a 6-byte header (reserved 0, type 1, image count), then one 16-byte
// directory entry per image (width, height, colours, reserved, planes, bit count,
// size of the image data, its offset in the file). Every image must lie inside the
// data and after the directory.
void TIcon::LoadFromData(std::string_view data) {
    constexpr size_t HeaderSize = 6;
    constexpr size_t EntrySize = 16;
    // Must come before the first read, since ReadU16 does not check bounds; six bytes cover the
    // reads at 0, 2 and 4.
    if (data.size() < HeaderSize) InvalidIcon();
    // A cursor file has the same layout but type 2, so it is refused here.
    if (ReadU16(data, 0) != 0 || ReadU16(data, 2) != 1) InvalidIcon();
    unsigned count = ReadU16(data, 4);
    if (count == 0) InvalidIcon();
    // Two images give 6 + 32 = 38. The count has 16 bits, so the product stays near one megabyte
    // at most and cannot overflow.
    size_t directoryEnd = HeaderSize + EntrySize * count;
    // Once this holds, every entry read in the loop lies inside the data.
    if (directoryEnd > data.size()) InvalidIcon();
    for (unsigned i = 0; i < count; ++i) {
        size_t entry = HeaderSize + EntrySize * i;
        // Held in 64 bits so that offset + bytes below cannot wrap around; two large 32-bit values
        // could otherwise add up to a small sum and pass.
        uint64_t bytes = ReadU32(data, entry + 8);
        uint64_t offset = ReadU32(data, entry + 12);
        // With one image the directory ends at 22, so 744 bytes at offset 22 need at least 766
        // bytes of data; 765 are refused.
        if (bytes == 0 || offset < directoryEnd || offset + bytes > data.size()) InvalidIcon();
    }
    // A width or height byte of 0 means 256 pixels.
    int width = static_cast<unsigned char>(data[HeaderSize]);
    // The icon's size is that of the first directory entry, whatever sizes the other images have.
    int height = static_cast<unsigned char>(data[HeaderSize + 1]);
    // The whole file is kept, directory and all images included. Nothing is assigned until every
    // check has passed, so rejected data leaves the previous icon intact.
    data_.assign(data.data(), data.size());
    width_ = width ? width : 256;
    height_ = height ? height : 256;
    count_ = static_cast<int>(count);
}

// Reads from the stream's current position to its end, so anything that follows the icon is
// consumed and kept as well.
void TIcon::LoadFromStream(rtl::TStream& stream) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        // A short read is not taken as the end; only zero or a negative result stops the loop.
        // 10000 bytes may arrive as 4096, 4096 and 1808, followed by a 0.
        auto n = stream.Read(buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    LoadFromData(bytes);
}

void TIcon::LoadFromFile(const std::string& fileName) {
    // The stream is a local object, so it is destroyed on return and also when LoadFromData
    // throws.
    rtl::TFileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TIcon::Assign(const TIcon& other) {
    if (&other == this) return;
    data_ = other.data_;
    width_ = other.width_;
    height_ = other.height_;
    count_ = other.count_;
}

// Returns to the empty state. A count of 0 marks it, because LoadFromData refuses a file without
// images.
void TIcon::Clear() {
    data_.clear();
    width_ = height_ = count_ = 0;
}

TIcon::~TIcon() = default;
TGraphic::~TGraphic() = default;
TBitmap::~TBitmap() = default;
TBrush::~TBrush() = default;
TPen::~TPen() = default;

// ---- published properties ----------------------------------------------------------------

const rtl::TTypeInfo& ColorTypeInfo() {
    // Plain colours hold red in the lowest byte, then green, then blue: clYellow, 0x00FFFF, is
    // full red and green without blue. System colours combine clSystemColor with an index, and
    // clScrollBar has index 0, so only that flag tells it from a plain colour of value 0.
    static const rtl::TTypeInfo t = rtl::MakeIdentType("TColor", {{"clBlack", clBlack},
                                                                  {"clMaroon", clMaroon},
                                                                  {"clGreen", clGreen},
                                                                  {"clOlive", 0x008080},
                                                                  {"clNavy", clNavy},
                                                                  {"clPurple", 0x800080},
                                                                  {"clTeal", 0x808000},
                                                                  {"clGray", clGray},
                                                                  {"clSilver", clSilver},
                                                                  {"clRed", clRed},
                                                                  {"clLime", 0x00FF00},
                                                                  {"clYellow", 0x00FFFF},
                                                                  {"clBlue", clBlue},
                                                                  {"clFuchsia", 0xFF00FF},
                                                                  {"clAqua", 0xFFFF00},
                                                                  {"clWhite", clWhite},
                                                                  {"clWindow", clWindow},
                                                                  {"clWindowText", clWindowText},
                                                                  {"clWindowFrame", clWindowFrame},
                                                                  {"clBtnFace", clBtnFace},
                                                                  {"clBtnShadow", clBtnShadow},
                                                                  {"clBtnText", clBtnText},
                                                                  {"clBtnHighlight", clBtnHighlight},
                                                                  {"clHighlight", clSystemColor | 13},
                                                                  {"clHighlightText", clSystemColor | 14},
                                                                  {"clInfoBk", clSystemColor | 24},
                                                                  {"clInfoText", clSystemColor | 23},
                                                                  {"clScrollBar", clSystemColor | 0},
                                                                  {"clBackground", clSystemColor | 1},
                                                                  {"clActiveCaption", clSystemColor | 2},
                                                                  {"clInactiveCaption", clSystemColor | 3},
                                                                  {"clMenu", clSystemColor | 4},
                                                                  {"clMenuText", clSystemColor | 7},
                                                                  {"clCaptionText", clSystemColor | 9},
                                                                  {"clActiveBorder", clSystemColor | 10},
                                                                  {"clInactiveBorder", clSystemColor | 11},
                                                                  {"clAppWorkSpace", clSystemColor | 12},
                                                                  {"clGrayText", clSystemColor | 17},
                                                                  {"clInactiveCaptionText", clSystemColor | 19},
                                                                  {"cl3DDkShadow", clSystemColor | 21},
                                                                  {"cl3DLight", clSystemColor | 22},
                                                                  {"clNone", clNone},
                                                                  {"clDefault", 0x20000000}});
    return t;
}

const rtl::TTypeData* TFont::PublishedData(const rtl::TClassInfo& cls) {
    // Each name carries its own number, so the order of the list has no meaning and gaps between
    // the values are fine.
    static const rtl::TTypeInfo charsetType = rtl::MakeIdentType("TFontCharset", {{"ANSI_CHARSET", 0},
                                                                                  {"DEFAULT_CHARSET", 1},
                                                                                  {"SYMBOL_CHARSET", 2},
                                                                                  {"SHIFTJIS_CHARSET", 128},
                                                                                  {"HANGEUL_CHARSET", 129},
                                                                                  {"GB2312_CHARSET", 134},
                                                                                  {"CHINESEBIG5_CHARSET", 136},
                                                                                  {"OEM_CHARSET", 255},
                                                                                  {"GREEK_CHARSET", 161},
                                                                                  {"TURKISH_CHARSET", 162},
                                                                                  {"HEBREW_CHARSET", 177},
                                                                                  {"ARABIC_CHARSET", 178},
                                                                                  {"BALTIC_CHARSET", 186},
                                                                                  {"RUSSIAN_CHARSET", 204},
                                                                                  {"THAI_CHARSET", 222},
                                                                                  {"EASTEUROPE_CHARSET", 238},
                                                                                  {"MAC_CHARSET", 77},
                                                                                  {"JOHAB_CHARSET", 130},
                                                                                  {"VIETNAMESE_CHARSET", 163}});
    // Names here carry no numbers, so their position is the value: the order must match the
    // enumeration.
    static const rtl::TTypeInfo styleType =
        rtl::MakeEnumType("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    static const rtl::TTypeInfo stylesType = rtl::MakeSetType("TFontStyles", styleType);
    // Height and Size are two views of the same stored size, so storing one is enough: size 8 is
    // kept as height -11, which SetHeight turns back into 8. The type descriptions above are
    // static because this table, which outlives the call, is built from them.
    static const rtl::TTypeData data =
        rtl::TPublisher<TFont>(cls)
            .Property("Charset", charsetType, &TFont::Charset, &TFont::SetCharset)
            .Property("Color", ColorTypeInfo(), &TFont::Color, &TFont::SetColor)
            .Property("Height", rtl::IntegerTypeInfo(), &TFont::Height, &TFont::SetHeight)
            .Property("Name", rtl::StringTypeInfo(), &TFont::Name, &TFont::SetName)
            .Property("Size", rtl::IntegerTypeInfo(), &TFont::Size, &TFont::SetSize)
            .StoredIf([](TFont&) { return false; })  // Height carries it
            .Property("Style", stylesType, &TFont::Style, &TFont::SetStyle, 0)
            .Build();
    return &data;
}

const rtl::TTypeData* TBitmap::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data = rtl::TPublisher<TBitmap>(cls).Creatable().Build();
    return &data;
}

// Lists no properties of its own, so the image bytes are not reachable through this table.
const rtl::TTypeData* TIcon::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data = rtl::TPublisher<TIcon>(cls).Creatable().Build();
    return &data;
}

const rtl::TTypeData* TBrush::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo styleType = rtl::MakeEnumType(
        "TBrushStyle",
        {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"});
    // Value takes a name, a type and a default in place of a getter and setter; style 0 is
    // bsSolid.
    static const rtl::TTypeData data = rtl::TPublisher<TBrush>(cls)
                                           .Value("Color", ColorTypeInfo(), clWhite)
                                           .Value("Style", styleType, 0)
                                           .Creatable()
                                           .Build();
    return &data;
}

const rtl::TTypeData* TPen::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo modeType =
        rtl::MakeEnumType("TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                                       "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
                                       "pmMask", "pmNotMask", "pmXor", "pmNotXor"});
    static const rtl::TTypeInfo styleType = rtl::MakeEnumType(
        "TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
    // The defaults for Mode and Style are positions in the lists above: 4 is pmCopy and 0 is
    // psSolid. Inserting a name earlier in a list would shift what they select.
    static const rtl::TTypeData data = rtl::TPublisher<TPen>(cls)
                                           .Value("Color", ColorTypeInfo(), clBlack)
                                           .Value("Mode", modeType, 4)
                                           .Value("Style", styleType, 0)
                                           .Value("Width", rtl::IntegerTypeInfo(), 1)
                                           .Creatable()
                                           .Build();
    return &data;
}

// Out of line, so their virtual tables live in this library (see TObject).
EInvalidGraphic::~EInvalidGraphic() = default;

}  // namespace vcl
