/*
 * Opens a compiled help file held in memory, extracts its entries and turns HTML into plain text.
 * libmspack does the parsing and unpacking, but its file access comes back through the Stream
 * functions, which work on strings instead of the disk. A TChmFile keeps the bytes, the
 * decompressor and the parsed directory together in one TMspack, which the constructor sets up and
 * later lookups use. Library error codes and impossible sizes become EChmError through Fail.
 * HtmlTitle and HtmlToText don't depend on the container.
 */
#include "headless/help/ChmReader.h"

#include <mspack.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>

#include "platform/Utf8.h"

namespace headless {

EChmError::~EChmError() = default;

namespace {

// Nothing the viewer opens is this large; an entry that claims more is damaged.
constexpr uint64_t kMaxEntry = 256u << 20;

// Least significant byte first: the loop runs from the last byte down, so the bytes 10 02 00 00
// give 0x210, which is 528. The caller makes sure that four bytes exist at `at`.
uint32_t Le32(std::string_view s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// ---- libmspack's files: in memory -------------------------------------------------------------

// libmspack reaches files only through its mspack_system, and passes the name it was
// given on to its open(): here a name is the address of a TStream. The help file is read
// from its bytes; an entry is written into a string, never past the length its directory
// gives.
struct TStream {
    std::string* Bytes;
    // The most that Bytes may hold when written. StreamWrite relies on Bytes never being longer,
    // since it subtracts the two sizes unsigned.
    size_t Limit;
};

// One open() of a stream. Position belongs to the handle, so several handles on the same TStream
// read independently.
struct THandle {
    TStream* Stream;
    size_t Position;
};

THandle* HandleOf(mspack_file* file) { return reinterpret_cast<THandle*>(file); }

// The cast undoes the one made where open() and extract() are called, so a real file name must
// never reach the library together with this system. Opening for writing empties the string first;
// modes other than read and write are refused with null. StreamClose frees the handle.
mspack_file* StreamOpen(mspack_system*, const char* name, int mode) {
    if (mode != MSPACK_SYS_OPEN_READ && mode != MSPACK_SYS_OPEN_WRITE) return nullptr;
    auto* stream = reinterpret_cast<TStream*>(const_cast<char*>(name));
    if (mode == MSPACK_SYS_OPEN_WRITE) stream->Bytes->clear();
    return reinterpret_cast<mspack_file*>(new (std::nothrow) THandle{stream, 0});
}

void StreamClose(mspack_file* file) { delete HandleOf(file); }

int StreamRead(mspack_file* file, void* buffer, int bytes) {
    THandle* h = HandleOf(file);
    const std::string& data = *h->Stream->Bytes;
    if (bytes < 0) return -1;
    // The comparison comes first because the unsigned subtraction would wrap for a position past
    // the end; a result of 0 tells the library that the data is over.
    size_t n = h->Position < data.size() ? std::min(data.size() - h->Position, static_cast<size_t>(bytes)) : 0;
    std::memcpy(buffer, data.data() + h->Position, n);
    h->Position += n;
    return static_cast<int>(n);
}

int StreamWrite(mspack_file* file, void* buffer, int bytes) {
    THandle* h = HandleOf(file);
    std::string& data = *h->Stream->Bytes;
    // Compares with the room left instead of adding: with Limit 10 and 8 bytes held, 3 more are
    // refused because 3 > 2. Writes append and take no notice of Position.
    if (bytes < 0 || static_cast<size_t>(bytes) > h->Stream->Limit - data.size()) return -1;
    // libmspack is C code, through which no exception may pass, so a lack of memory becomes its
    // error value.
    try {
        data.append(static_cast<const char*>(buffer), static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return bytes;
}

int StreamSeek(mspack_file* file, off_t offset, int mode) {
    THandle* h = HandleOf(file);
    off_t base = mode == MSPACK_SYS_SEEK_START ? 0
                 : mode == MSPACK_SYS_SEEK_CUR ? static_cast<off_t>(h->Position)
                                               : static_cast<off_t>(h->Stream->Bytes->size());
    // Checked before adding, since overflow of the signed off_t is undefined. base is not
    // negative, so -base can be represented. A target beyond the end is accepted.
    if (offset < -base || offset > std::numeric_limits<off_t>::max() - base) return -1;
    h->Position = static_cast<size_t>(base + offset);
    return 0;
}

off_t StreamTell(mspack_file* file) { return static_cast<off_t>(HandleOf(file)->Position); }

// libmspack's warnings about what it skips; the errors that matter come back as codes.
void StreamMessage(mspack_file*, const char*, ...) {}

void* StreamAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void StreamFree(void* p) { std::free(p); }
// The library passes the source first, while memcpy wants the destination first.
void StreamCopy(void* from, void* to, size_t bytes) { std::memcpy(to, from, bytes); }

// Filled by position, so the order must follow the fields of mspack_system; the library requires
// the last one to be null. The decompressor keeps a pointer to this object, which therefore has to
// outlive every TChmFile.
mspack_system InMemory = {StreamOpen,    StreamClose, StreamRead, StreamWrite, StreamSeek, StreamTell,
                          StreamMessage, StreamAlloc, StreamFree, StreamCopy,  nullptr};

std::string ErrorText(int error) {
    switch (error) {
        case MSPACK_ERR_SIGNATURE: return "no ITSF header";
        case MSPACK_ERR_READ:
        case MSPACK_ERR_SEEK: return "the file ends inside a part it names";
        case MSPACK_ERR_DATAFORMAT: return "damaged header or directory";
        case MSPACK_ERR_DECRUNCH: return "damaged compressed data";
        case MSPACK_ERR_NOMEMORY: return "not enough memory";
        default: return "error " + std::to_string(error) + " of the help file library";
    }
}

// Free Pascal's help compiler (chmcmd) writes the header's first GUID in the place of the
// second too ({7C01FD10-...} twice; the second is {7C01FD11-...}). Free Pascal's own reader
// skips both; libmspack checks them and refuses the file: it reads a copy with the second
// one mended.
void MendSecondGuid(std::string& bytes) {
    static constexpr char first[] = "\x10\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC";
    // The length is given because the bytes include a zero, where a string_view built from the
    // pointer alone would stop.
    const std::string_view guid(first, 16);
    // 0x38 is 0x28 + 16, the end of the second GUID; shorter input is left for the library to
    // reject. A second GUID that differs from the first stays as it is.
    if (bytes.size() >= 0x38 && std::string_view(bytes).substr(0x18, 16) == guid &&
        std::string_view(bytes).substr(0x28, 16) == guid)
        bytes[0x28] = '\x11';
}

}  // namespace

// ---- the container ---------------------------------------------------------------------------

struct TChmFile::TMspack {
    // Input points at Bytes, and the library keeps the address of Input as the file's name.
    // TMspack therefore lives behind a unique_ptr: moving a TChmFile leaves both where they are.
    std::string Bytes;
    TStream Input{&Bytes, 0};
    mschm_decompressor* Reader = nullptr;
    mschmd_header* Header = nullptr;

    // The header came from Reader, so it is closed before Reader is destroyed. Bytes and Input are
    // still alive here, as members go after the destructor's body. The null checks serve a
    // TChmFile constructor that failed half way.
    ~TMspack() {
        if (Header) Reader->close(Reader, Header);
        if (Reader) mspack_destroy_chm_decompressor(Reader);
    }
    template <class F>
    const mschmd_file* FindIf(F match) const {
        // Ordinary entries are searched before system ones, and the first match wins. Header must
        // not be null.
        for (const mschmd_file* list : {Header->files, Header->sysfiles})
            for (const mschmd_file* f = list; f; f = f->next)
                if (match(f)) return f;
        return nullptr;
    }
    // The entry of that name, letter case ignored.
    const mschmd_file* Find(std::string_view name) const {
        return FindIf([&](const mschmd_file* f) { return SameName(f->filename, name); });
    }
};

// Fail throws when mspack_ is already a complete member, so ~TMspack releases whatever had been
// created by then.
TChmFile::TChmFile(std::string bytes, std::string source)
    : mspack_(std::make_unique<TMspack>()), source_(std::move(source)) {
    int selfTest = MSPACK_ERR_OK;
    // Compares the library's off_t with the one used here; different sizes would garble the
    // arguments of seek and tell.
    MSPACK_SYS_SELFTEST(selfTest);
    if (selfTest != MSPACK_ERR_OK) Fail("the help file library was built for another file offset size");
    mspack_->Bytes = std::move(bytes);
    // Must come before open(), which compares the GUIDs.
    MendSecondGuid(mspack_->Bytes);
    mspack_->Input.Limit = mspack_->Bytes.size();
    mspack_->Reader = mspack_create_chm_decompressor(&InMemory);
    if (!mspack_->Reader) Fail(ErrorText(MSPACK_ERR_NOMEMORY));
    mspack_->Header = mspack_->Reader->open(mspack_->Reader, reinterpret_cast<const char*>(&mspack_->Input));
    if (!mspack_->Header) Fail(ErrorText(mspack_->Reader->last_error(mspack_->Reader)));
}

TChmFile::TChmFile(TChmFile&&) noexcept = default;
TChmFile& TChmFile::operator=(TChmFile&&) noexcept = default;
TChmFile::~TChmFile() = default;

TChmFile TChmFile::Open(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EChmError("Cannot open the help file " + path);
    std::ostringstream data;
    data << in.rdbuf();
    return TChmFile(data.str(), path);
}

void TChmFile::Fail(const std::string& what) const { throw EChmError("Invalid help file " + source_ + ": " + what); }

std::vector<std::string> TChmFile::Names() const {
    std::vector<std::string> names;
    // The predicate refuses each entry, which makes FindIf walk both lists to their ends.
    mspack_->FindIf([&](const mschmd_file* f) {
        names.emplace_back(f->filename);
        return false;
    });
    return names;
}

std::optional<std::string> TChmFile::Read(std::string_view name) {
    const mschmd_file* entry = mspack_->Find(name);
    if (!entry) return std::nullopt;
    const std::string entryName = entry->filename;
    // Negative values are ruled out before the casts, and the length is tested before it is
    // subtracted, so the difference cannot wrap: with a length of 200 MiB the offset may be 56 MiB
    // at most.
    if (entry->offset < 0 || entry->length < 0 || static_cast<uint64_t>(entry->length) > kMaxEntry ||
        static_cast<uint64_t>(entry->offset) > kMaxEntry - static_cast<uint64_t>(entry->length))
        Fail("entry " + entryName + " lies outside its section");
    std::string out;
    TStream sink{&out, static_cast<size_t>(entry->length)};
    int error = mspack_->Reader->extract(mspack_->Reader, const_cast<mschmd_file*>(entry),
                                         reinterpret_cast<const char*>(&sink));
    if (error != MSPACK_ERR_OK) Fail("entry " + entryName + ": " + ErrorText(error));
    // StreamWrite stops an entry that unpacks to more than its stated length; this catches one
    // that stays shorter although the library reported no error.
    if (out.size() != static_cast<size_t>(entry->length)) Fail("entry " + entryName + " ends early");
    return out;
}

std::optional<std::string> TChmFile::ContextTopic(uint32_t context) {
    std::optional<std::string> ivb = Read("/#IVB"), strings = Read("/#STRINGS");
    if (!ivb || !strings || ivb->size() < 4) return std::nullopt;
    // After 4 leading bytes come records of 8: the context number, then an offset into #STRINGS.
    // Context 5 at offset 32 is stored as 05 00 00 00 20 00 00 00. The first record with the
    // number decides, and an incomplete one at the end is ignored.
    for (size_t at = 4; at + 8 <= ivb->size(); at += 8) {
        if (Le32(*ivb, at) != context) continue;
        uint32_t offset = Le32(*ivb, at + 4);
        if (offset >= strings->size()) return std::nullopt;
        // The name runs up to the next zero byte; c_str() supplies one at the end even if the
        // table has none there.
        std::string topic = strings->c_str() + offset;
        std::replace(topic.begin(), topic.end(), '\\', '/');
        if (topic.empty() || topic[0] != '/') topic.insert(topic.begin(), '/');
        // Some compilers store the topic with the path of the project's folder on the
        // compiling machine: the entry is the longest tail of it that the file holds.
        for (std::string_view tail = topic;;) {
            // Answers with the directory's spelling of the name, which may differ from the table's
            // in letter case.
            if (const mschmd_file* e = mspack_->Find(tail)) return std::string(e->filename);
            // Searching from 1 passes over the tail's own leading slash, so each round drops one
            // folder: /C:/proj/help/a.htm, /proj/help/a.htm, /help/a.htm, /a.htm. Once no further
            // slash is found there is no topic.
            size_t next = tail.find('/', 1);
            if (next == std::string_view::npos) return std::nullopt;
            tail.remove_prefix(next);
        }
    }
    return std::nullopt;
}

// ---- HTML as text ----------------------------------------------------------------------------

namespace {

// Changes bytes one for one, so an offset found in the result also holds in the original;
// HtmlTitle and HtmlToText depend on that.
std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The text of a character reference at html[i] ('&'), advancing i past it.
std::string Entity(std::string_view html, size_t& i) {
    size_t semi = html.substr(i, 12).find(';');  // a reference is short: look no further
    // At most 9 characters may stand between the ampersand and the semicolon. Otherwise the
    // ampersand is plain text, and i moves by just one so that what follows it is still read.
    if (semi == std::string_view::npos || semi > 10) {
        ++i;
        return "&";
    }
    semi += i;
    std::string name = Lower(html.substr(i + 1, semi - i - 1));
    std::string out;
    if (!name.empty() && name[0] == '#') {
        char32_t cp = 0;
        const bool hex = name.size() > 1 && name[1] == 'x';
        const size_t first = hex ? 2 : 1;
        if (name.size() == first) {  // no digits: no reference
            ++i;
            return "&";
        }
        for (size_t k = first; k < name.size(); ++k) {
            // For &#x4A; the digits are 4 and 10, so cp becomes 4 * 16 + 10 = 74, the letter J. A
            // letter in a decimal reference gives -1 and makes the ampersand plain text.
            int d = std::isdigit(static_cast<unsigned char>(name[k]))           ? name[k] - '0'
                    : hex && std::isxdigit(static_cast<unsigned char>(name[k])) ? 10 + (name[k] | 0x20) - 'a'
                                                                                : -1;
            if (d < 0) {
                ++i;
                return "&";
            }
            // A reference is at most nine characters long: its number cannot overflow.
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
        }
        // As HTML reads them: a reference to 0, to a surrogate or past the last character
        // is the replacement character.
        if (cp == 0 || (cp >= 0xD800 && cp < 0xE000) || cp > rtl::MaxCodePoint) cp = rtl::ReplacementChar;
        rtl::AppendUtf8(out, cp);
    } else {
        // The name is already in lower case, so &AMP; is found too.
        static const std::pair<const char*, const char*> named[] = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}, {"copy", "(c)"}};
        bool found = false;
        for (auto& [n, t] : named)
            if (name == n) {
                out = t;
                found = true;
            }
        if (!found) {
            ++i;
            return "&";
        }
    }
    i = semi + 1;
    return out;
}

}  // namespace

// HtmlToText skips the head element, so the title has to be fetched separately. Offsets are found
// in the lowered copy but cut from the original, which keeps the title's capitals. Looking for the
// closing bracket allows attributes in the tag, and the content goes through HtmlToText to decode
// its references.
std::string HtmlTitle(std::string_view html) {
    std::string lower = Lower(html);
    size_t open = lower.find("<title");
    if (open == std::string::npos) return "";
    size_t start = lower.find('>', open);
    size_t end = lower.find("</title", start == std::string::npos ? open : start);
    if (start == std::string::npos || end == std::string::npos) return "";
    std::string title = HtmlToText(html.substr(start + 1, end - start - 1));
    return title;
}

std::string HtmlToText(std::string_view html) {
    static const char* const blockTags[] = {"p",  "br", "div", "h1",    "h2",  "h3", "h4", "h5", "h6", "ul",
                                            "ol", "li", "tr",  "table", "pre", "hr", "dl", "dt", "dd", "blockquote"};
    std::string out;
    bool pendingBlank = false;
    // Ends the current line. Trailing blanks go, and a break is added only after text, so
    // neighbouring block tags give a single break and none precedes the first text.
    auto newline = [&]() {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        if (!out.empty() && out.back() != '\n') out += '\n';
        pendingBlank = false;
    };
    // White space only sets pendingBlank; the blank is written here, once more text follows, so a
    // run gives one blank and none at a line's start. A decoded &nbsp; arrives as text and is not
    // folded.
    auto text = [&](const std::string& t) {
        if (pendingBlank && !out.empty() && out.back() != '\n') out += ' ';
        pendingBlank = false;
        out += t;
    };
    const std::string lower = Lower(html);  // once: lowering the rest at every skipped element took quadratic time
    size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c == '<') {
            // Tested before ordinary tags, because a comment may contain a closing bracket. One
            // that is never closed swallows the rest.
            if (html.substr(i, 4) == "<!--") {
                size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            size_t end = html.find('>', i);
            if (end == std::string_view::npos) break;
            std::string tag = Lower(html.substr(i + 1, end - i - 1));
            bool closing = !tag.empty() && tag[0] == '/';
            std::string name = tag.substr(closing ? 1 : 0);
            // Cuts off attributes and the slash of a self-closing tag: "br/" becomes "br".
            name = name.substr(0, name.find_first_of(" \t\r\n/"));
            i = end + 1;
            // A script may contain brackets that are not tags, so its content is jumped over
            // instead of parsed. Without an end tag the rest of the document is dropped.
            if (!closing && (name == "head" || name == "script" || name == "style")) {
                size_t close = lower.find("</" + name, i);
                if (close == std::string::npos) break;
                size_t gt = lower.find('>', close);
                i = gt == std::string::npos ? html.size() : gt + 1;
                continue;
            }
            if (std::find(std::begin(blockTags), std::end(blockTags), name) != std::end(blockTags)) {
                newline();
                if (!closing && name == "li") out += "- ";
            }
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            pendingBlank = true;
            ++i;
            continue;
        }
        if (c == '&') {
            text(Entity(html, i));
            continue;
        }
        text(std::string(1, c));
        ++i;
    }
    // Removes the last line's trailing blanks before the outer line breaks are trimmed.
    newline();
    while (!out.empty() && out.front() == '\n') out.erase(out.begin());
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace headless
