// Fuzz target for the form designer's reading of a unit's form class: arbitrary text is
// searched for the class "TF" and for the one it declares first ("TMainForm = class");
// what is found must hold together: every field name a word of the text, the first
// section's fields counted within the fields, its end within the tokens. No input may
// crash or hang it; finding no class is a proper outcome.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "headless/designer/FormClass.h"

namespace {

void Check(const std::string& text, const std::string& className) {
    std::optional<headless::TFormClass> cls = headless::FindFormClass(text, className, "fuzz.pas");
    if (!cls) return;
    const auto& t = cls->Tokens;
    if (t.empty() || cls->Stop >= t.size() || cls->Head >= t.size() || cls->FirstSection > cls->Fields.size())
        std::abort();
    for (const headless::TFieldDecl& d : cls->Fields) {
        if (d.Names.empty() || d.Semicolon >= t.size() || !t[d.Semicolon].IsSymbol(";")) std::abort();
        for (size_t n : d.Names)
            if (n >= d.Semicolon || t[n].Type != headless::TPasTokenType::ptWord || !cls->FindField(t[n].Text))
                std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(text, "TF");
    // The name before the first "= class" of the text, as a unit declares its form class.
    size_t at = text.find("= class");
    if (at != std::string::npos) {
        size_t end = at;
        while (end > 0 && text[end - 1] == ' ') --end;
        size_t start = end;
        while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
            --start;
        if (start < end) Check(text, text.substr(start, end - start));
    }
    return 0;
}
