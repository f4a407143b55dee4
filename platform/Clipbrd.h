// Clipbrd: the clipboard of the process, holding text.
#pragma once

#include <string>

#include "Classes.h"

namespace vcl {

class TClipboard : public rtl::TPersistent {
    FH_CLASSINFO(TClipboard, rtl::TPersistent)
public:
    // The text on the clipboard, empty when it holds none.
    const std::string& AsText() const { return text_; }
    void SetAsText(const std::string& text) {
        text_ = text;
        hasText_ = true;
    }
    bool HasText() const { return hasText_; }
    void Clear() {
        text_.clear();
        hasText_ = false;
    }

private:
    std::string text_;
    bool hasText_ = false;
};

// The process's clipboard, there from the first call to the end of the process.
TClipboard& Clipboard();

}  // namespace vcl
