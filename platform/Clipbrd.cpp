/*
 * Holds the clipboard as a function-local static, built on first call.
 */
#include "Clipbrd.h"

namespace vcl {

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace vcl
