// Fuzz target for the image readers: arbitrary bytes are read as an icon file (.ico), as
// a GIF file and as the picture data a form file carries (the graphic's class name, then
// its bytes), whose graphic is read again by its class. Rejecting the bytes with
// EInvalidGraphic (EReadError for picture data) is a proper outcome and leaves the image
// as it was; an image that reads keeps the bytes and has a size; picture data that is not
// empty writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ExtCtrls.h"
#include "platform/Graphics.h"
#include "platform/RxCtrls.h"
#include "platform/SysUtils.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void ReadIcon(std::string_view bytes) {
    vcl::TIcon icon;
    try {
        icon.LoadFromData(bytes);
    } catch (const vcl::EInvalidGraphic&) {
        Check(icon.Empty());
        return;
    }
    Check(icon.Data() == bytes && icon.ImageCount() > 0);
    Check(icon.Width() >= 1 && icon.Width() <= 256 && icon.Height() >= 1 && icon.Height() <= 256);
}

void ReadGif(std::string_view bytes) {
    vcl::TGIFImage gif;
    try {
        gif.LoadFromData(bytes);
    } catch (const vcl::EInvalidGraphic&) {
        Check(gif.Empty());
        return;
    }
    Check(gif.Data() == bytes && gif.FrameCount() > 0 && gif.Width() > 0 && gif.Height() > 0);
    for (int i = 0; i < gif.FrameCount(); ++i) Check(gif.FrameDelay(i) > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadIcon(bytes);
    ReadGif(bytes);

    vcl::TPicture picture;
    try {
        picture.SetData(bytes);
    } catch (const rtl::EReadError&) {
        Check(picture.Empty());
        return 0;
    }
    Check(picture.Empty() || picture.Data() == bytes);  // an empty picture is not written at all
    if (rtl::SameText(picture.GraphicClassName(), "TIcon")) ReadIcon(picture.Bytes());
    if (rtl::SameText(picture.GraphicClassName(), "TGIFImage")) ReadGif(picture.Bytes());
    return 0;
}
