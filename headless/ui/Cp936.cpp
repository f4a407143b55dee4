#include "headless/ui/Cp936.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/Utf8.h"

namespace headless {

namespace {

bool IsUtf8(const std::string& charset) {
    return strcasecmp(charset.c_str(), "UTF-8") == 0 || strcasecmp(charset.c_str(), "UTF8") == 0;
}

// Converts `text` with `cd`; at a byte sequence the converter refuses, `skip` appends a
// replacement to the output and answers how many input bytes it stands for.
template <class Skip>
std::string Convert(iconv_t cd, std::string_view text, Skip skip) {
    std::string out;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buf[512];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, o - buf);
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ (invalid or unrepresentable) or EINVAL (cut off at the end).
        size_t n = skip(std::string_view(in, inLeft), out);
        in += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, o - buf);
    return out;
}

}  // namespace

std::string TerminalCharset() {
    std::string charset;
    // The environment's locale, read without changing the process's own.
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        if (const char* cs = nl_langinfo_l(CODESET, loc)) charset = cs;
        freelocale(loc);
    }
    if (charset.empty() || charset == "ANSI_X3.4-1968") charset = "UTF-8";
    return charset;
}

std::string GbkTo(std::string_view text, const std::string& charset) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii) return std::string(text);

    std::string utf8;
    {
        iconv_t cd = iconv_open("UTF-8", "GBK");
        if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
        utf8 = Convert(cd, text, [](std::string_view rest, std::string& out) {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned char>(rest[0]));
            out += esc;
            return size_t{1};
        });
        iconv_close(cd);
    }
    if (IsUtf8(charset)) return utf8;

    iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    std::string out = Convert(cd, utf8, [](std::string_view rest, std::string& out) {
        // One character stands for all its bytes.
        out += '?';
        char32_t c = 0;
        return std::max<size_t>(rtl::DecodeUtf8(rest, 0, c), 1);
    });
    iconv_close(cd);
    return out;
}

std::string ToTerminal(std::string_view text) { return GbkTo(text, TerminalCharset()); }

}  // namespace headless
