// FHQuotedStr: the quoted-string expert. Turns the text marked in the source editor into
// Object Pascal string literals in place, one literal per marked line: a stream block
// becomes literals on consecutive lines, a column block has each line's part quoted where
// it stands. The text conversion itself is the pure function QuoteLines, which the
// command line shares for text piped through it.
#pragma once

#include <string>
#include <string_view>

#include "framework/FHExpert.h"
#include "ide/host/ToolsAPI.h"
#include "platform/SysUtils.h"

namespace fh {

// The Object Pascal literal of one line: single quotes doubled, the whole in single
// quotes ("it's" -> "'it''s'", "" -> "''").
inline std::string PascalLiteral(std::string_view line) { return rtl::QuotedStr(line); }

// The line break a text ends with (CR LF, LF or a lone CR), or "" when it ends otherwise.
inline std::string_view TrailingLineBreak(std::string_view text) {
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") return text.substr(text.size() - 2);
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) return text.substr(text.size() - 1);
    return {};
}

// Every line of `text` (lines end at CR LF, LF or a lone CR) as a literal, the literals
// joined by `lineBreak`. A text that ends with a line break keeps that line break after
// its last literal, so the source line after a block of whole lines stays on its own line.
inline std::string QuoteLines(std::string_view text, std::string_view lineBreak = "\r\n") {
    std::string out;
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        if (!first) out += lineBreak;
        out += PascalLiteral(text.substr(at, end - at));
        first = false;
        if (end < text.size()) end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        at = end;
    }
    out += TrailingLineBreak(text);
    return out;
}

class TFHQuotedStrExpert : public TCustomFHExpert {
    FH_CLASSINFO(TFHQuotedStrExpert, TCustomFHExpert)
public:
    TFHQuotedStrExpert();
    ~TFHQuotedStrExpert() override;

    std::string GetSectionName() override { return "QuotedStrExpert"; }
    std::string GetIDString() override { return "Fernhold.QuotedStrExpert"; }
    std::string GetName() override { return "QuotedStr Expert"; }
    std::string GetIconName() override { return "IDI_Quoted"; }

    // The conversion on view 0 of the current source editor: the column path for a
    // column block, the stream path for any other; the block is collapsed afterwards.
    void QuoteBlock();
    // True when the action may run: the current module has a form, its source editor a
    // view whose block holds more than blanks, the expert is on and no form is in front.
    bool CanQuote();

private:
    void ActionExecute(rtl::TObject* sender);
    void ActionUpdate(rtl::TObject* sender);
    void QuoteStream(const rtl::IPtr<ota::IOTAEditView>& view, const std::string& text);
    void QuoteColumn(const rtl::IPtr<ota::IOTAEditView>& view);
    void QuoteColumnLines(const rtl::IPtr<ota::IOTAEditView>& view, const ota::TOTACharPos& s,
                          const ota::TOTACharPos& e);
};

// Unit start-up and shut-down: the expert is created and registered.
void FHQuotedStrInitialization();
void FHQuotedStrFinalization();

}  // namespace fh
