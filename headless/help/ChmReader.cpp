#include "headless/help/ChmReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

namespace headless {

EChmError::~EChmError() = default;

namespace {

constexpr size_t kFrameSize = 32768;
// Nothing the viewer opens is this large; a header that claims more is damaged.
constexpr uint64_t kMaxSection = 256u << 20;

uint32_t Le32(std::string_view s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

uint64_t Le64(std::string_view s, size_t at) { return Le32(s, at) | (uint64_t{Le32(s, at + 4)} << 32); }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// ---- LZX ------------------------------------------------------------------------------------

[[noreturn]] void LzxFail(const std::string& what) { throw EChmError("LZX: " + what); }

// The compressed stream: 16-bit little-endian words, each read from its top bit down.
// Bytes of uncompressed blocks are read from the same position.
class TBitReader {
public:
    explicit TBitReader(std::string_view data) : data_(data) {}

    uint32_t Read(int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i) v = (v << 1) | Bit();
        return v;
    }
    // To the next 16-bit boundary (nothing when on one).
    void Align16() { pos_ = (pos_ + 15) & ~size_t{15}; }
    // An uncompressed block starts after 1 to 16 bits of padding.
    void SkipToBlockBytes() { pos_ = (pos_ & ~size_t{15}) + 16; }
    uint8_t Byte() {
        size_t at = pos_ / 8;
        if (at >= data_.size()) LzxFail("compressed data ends early");
        pos_ += 8;
        return static_cast<uint8_t>(data_[at]);
    }
    uint32_t Le32Bytes() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
        return v;
    }

private:
    uint32_t Bit() {
        size_t word = pos_ / 16;
        if (2 * word + 1 >= data_.size()) {
            // The last word may be padded; reading well past it means the data is damaged.
            if (pos_ >= 8 * data_.size() + 64) LzxFail("compressed data ends early");
            ++pos_;
            return 0;
        }
        uint32_t w = static_cast<uint8_t>(data_[2 * word]) | (uint32_t{static_cast<uint8_t>(data_[2 * word + 1])} << 8);
        uint32_t bit = (w >> (15 - pos_ % 16)) & 1;
        ++pos_;
        return bit;
    }

    std::string_view data_;
    size_t pos_ = 0;
};

// A canonical Huffman code given by its code lengths (0: the symbol does not occur).
class THuffman {
public:
    explicit THuffman(size_t symbols) : lengths(symbols, 0) {}

    void Build() {
        count_.fill(0);
        for (uint8_t l : lengths) {
            if (l > 16) LzxFail("code length out of range");
            ++count_[l];
        }
        count_[0] = 0;
        long left = 1;
        for (int l = 1; l <= 16; ++l) {
            left = left * 2 - count_[l];
            if (left < 0) LzxFail("over-subscribed code");
        }
        int code = 0, index = 0;
        for (int l = 1; l <= 16; ++l) {
            first_[l] = code;
            index_[l] = index;
            index += count_[l];
            code = (code + count_[l]) << 1;
        }
        sorted_.clear();
        for (int l = 1; l <= 16; ++l)
            for (size_t s = 0; s < lengths.size(); ++s)
                if (lengths[s] == l) sorted_.push_back(static_cast<uint16_t>(s));
    }

    unsigned Decode(TBitReader& bits) const {
        int code = 0;
        for (int l = 1; l <= 16; ++l) {
            code = (code << 1) | static_cast<int>(bits.Read(1));
            int d = code - first_[l];
            if (d >= 0 && d < count_[l]) return sorted_[index_[l] + d];
        }
        LzxFail("invalid code");
    }

    std::vector<uint8_t> lengths;

private:
    std::array<int, 17> count_{};
    std::array<int, 17> first_{};
    std::array<int, 17> index_{};
    std::vector<uint16_t> sorted_;
};

// Reads lengths [first, last) of a tree through a pre-tree; each is coded as a change
// of the length the symbol had in the previous block.
void ReadLengths(TBitReader& bits, std::vector<uint8_t>& lengths, size_t first, size_t last) {
    THuffman pre(20);
    for (auto& l : pre.lengths) l = static_cast<uint8_t>(bits.Read(4));
    pre.Build();
    size_t x = first;
    while (x < last) {
        unsigned z = pre.Decode(bits);
        if (z == 17 || z == 18) {
            size_t run = z == 17 ? bits.Read(4) + 4 : bits.Read(5) + 20;
            while (run-- && x < last) lengths[x++] = 0;
        } else if (z == 19) {
            size_t run = bits.Read(1) + 4;
            unsigned d = pre.Decode(bits);
            if (d > 16) LzxFail("invalid length code");
            uint8_t l = static_cast<uint8_t>((lengths[x] + 17 - d) % 17);
            while (run-- && x < last) lengths[x++] = l;
        } else {
            lengths[x] = static_cast<uint8_t>((lengths[x] + 17 - z) % 17);
            ++x;
        }
    }
}

struct TPositionTables {
    std::array<uint8_t, 51> Extra{};
    std::array<uint32_t, 51> Base{};
    TPositionTables() {
        for (int i = 0; i < 51; ++i) Extra[i] = static_cast<uint8_t>(i < 4 ? 0 : std::min(i / 2 - 1, 17));
        uint32_t b = 0;
        for (int i = 0; i < 51; ++i) {
            Base[i] = b;
            b += 1u << Extra[i];
        }
    }
};

int PositionSlots(int windowBits) {
    static const int slots[] = {30, 32, 34, 36, 38, 42, 50};
    return slots[windowBits - 15];
}

// Undoes the call-instruction translation of one frame: an E8 byte followed by an
// absolute target becomes the relative one the program held.
void TranslateCalls(std::string& frame, uint64_t curpos, uint32_t fileSize) {
    if (frame.size() <= 10) return;
    size_t end = frame.size() - 10;
    for (size_t i = 0; i < end;) {
        if (static_cast<uint8_t>(frame[i]) != 0xE8) {
            ++i;
            ++curpos;
            continue;
        }
        int32_t abs = static_cast<int32_t>(Le32(frame, i + 1));
        int64_t pos = static_cast<int64_t>(curpos);
        if (abs >= -pos && abs < static_cast<int64_t>(fileSize)) {
            int32_t rel = abs >= 0 ? static_cast<int32_t>(abs - pos) : static_cast<int32_t>(abs + fileSize);
            for (int k = 0; k < 4; ++k) frame[i + 1 + k] = static_cast<char>((static_cast<uint32_t>(rel) >> (8 * k)) & 0xFF);
        }
        i += 5;
        curpos += 5;
    }
}

}  // namespace

std::string LzxDecompress(std::string_view input, int windowBits, size_t outLength, uint64_t frameBase) {
    enum { btVerbatim = 1, btAligned = 2, btUncompressed = 3 };
    static const TPositionTables tables;
    if (windowBits < 15 || windowBits > 21) LzxFail("unsupported window size");
    const size_t mainSymbols = 256 + 8 * static_cast<size_t>(PositionSlots(windowBits));
    const size_t windowSize = size_t{1} << windowBits;

    TBitReader bits(input);
    THuffman mainTree(mainSymbols), lengthTree(249), alignedTree(8);
    std::string window;  // the history; output before the call translation
    window.reserve(outLength);
    std::string out;
    out.reserve(outLength);
    uint32_t r0 = 1, r1 = 1, r2 = 1;
    int blockType = 0;
    size_t blockLength = 0, blockRemaining = 0;
    bool intelStarted = false;
    uint32_t intelFileSize = 0;
    if (bits.Read(1)) {
        uint32_t hi = bits.Read(16);
        intelFileSize = (hi << 16) | bits.Read(16);
    }

    while (window.size() < outLength) {
        size_t frameStart = window.size();
        size_t frameEnd = std::min(frameStart + kFrameSize, outLength);
        while (window.size() < frameEnd) {
            if (blockRemaining == 0) {
                if (blockType == btUncompressed && (blockLength & 1)) bits.Byte();
                blockType = static_cast<int>(bits.Read(3));
                uint32_t hi = bits.Read(16);
                blockLength = blockRemaining = (hi << 8) | bits.Read(8);
                if (blockLength == 0) LzxFail("empty block");
                switch (blockType) {
                    case btAligned:
                        for (auto& l : alignedTree.lengths) l = static_cast<uint8_t>(bits.Read(3));
                        alignedTree.Build();
                        [[fallthrough]];
                    case btVerbatim:
                        ReadLengths(bits, mainTree.lengths, 0, 256);
                        ReadLengths(bits, mainTree.lengths, 256, mainSymbols);
                        mainTree.Build();
                        if (mainTree.lengths[0xE8]) intelStarted = true;
                        ReadLengths(bits, lengthTree.lengths, 0, 249);
                        lengthTree.Build();
                        break;
                    case btUncompressed:
                        intelStarted = true;
                        bits.SkipToBlockBytes();
                        r0 = bits.Le32Bytes();
                        r1 = bits.Le32Bytes();
                        r2 = bits.Le32Bytes();
                        break;
                    default:
                        LzxFail("invalid block type " + std::to_string(blockType));
                }
            }
            size_t run = std::min(blockRemaining, frameEnd - window.size());
            size_t target = window.size() + run;
            if (blockType == btUncompressed) {
                while (window.size() < target) window.push_back(static_cast<char>(bits.Byte()));
            } else {
                while (window.size() < target) {
                    unsigned sym = mainTree.Decode(bits);
                    if (sym < 256) {
                        window.push_back(static_cast<char>(sym));
                        continue;
                    }
                    sym -= 256;
                    size_t length = sym & 7;
                    if (length == 7) length += lengthTree.Decode(bits);
                    length += 2;
                    uint32_t slot = sym >> 3;
                    uint32_t offset;
                    if (slot > 2) {
                        unsigned extra = tables.Extra[slot];
                        offset = tables.Base[slot] - 2;
                        if (blockType == btAligned && extra >= 3) {
                            if (extra > 3) offset += bits.Read(static_cast<int>(extra - 3)) << 3;
                            offset += alignedTree.Decode(bits);
                        } else {
                            offset += bits.Read(static_cast<int>(extra));
                        }
                        r2 = r1;
                        r1 = r0;
                        r0 = offset;
                    } else if (slot == 0) {
                        offset = r0;
                    } else if (slot == 1) {
                        offset = r1;
                        r1 = r0;
                        r0 = offset;
                    } else {
                        offset = r2;
                        r2 = r0;
                        r0 = offset;
                    }
                    if (offset == 0 || offset > window.size() || offset > windowSize)
                        LzxFail("match before the start of the data");
                    // Only the stream's last frame may end inside a match: its compressor matched past
                    // the end of its data, and the rest is cut off below.
                    if (window.size() + length > frameEnd && frameEnd != outLength)
                        LzxFail("match runs past its frame");
                    size_t from = window.size() - offset;
                    for (size_t k = 0; k < length; ++k) window.push_back(window[from + k]);
                }
            }
            // A match may run on past the part of the block this frame took.
            size_t produced = window.size() - (target - run);
            blockRemaining -= std::min(produced, blockRemaining);
            if (window.size() > frameEnd) window.resize(frameEnd);
        }
        std::string frame = window.substr(frameStart, frameEnd - frameStart);
        uint64_t frameIndex = (frameBase + frameStart) / kFrameSize;
        if (intelStarted && intelFileSize && frameIndex < 32768) TranslateCalls(frame, frameBase + frameStart, intelFileSize);
        out += frame;
        if (blockType != btUncompressed) bits.Align16();
    }
    return out;
}

// ---- the container ---------------------------------------------------------------------------

TChmFile::TChmFile(std::string bytes, std::string source) : bytes_(std::move(bytes)), source_(std::move(source)) {
    std::string_view b = bytes_;
    if (b.size() < 0x58 || b.substr(0, 4) != "ITSF") Fail("no ITSF header");
    uint32_t version = Le32(b, 4);
    uint64_t dirOffset = Le64(b, 0x48), dirLength = Le64(b, 0x50);
    if (dirOffset > b.size() || dirLength > b.size() - dirOffset) Fail("directory outside the file");
    if (version >= 3) {
        if (b.size() < 0x60) Fail("header too short");
        contentOffset_ = Le64(b, 0x58);
    } else {
        contentOffset_ = dirOffset + dirLength;
    }
    std::string_view dir = b.substr(dirOffset, dirLength);
    if (dir.size() < 0x54 || dir.substr(0, 4) != "ITSP") Fail("no directory header");
    uint32_t headerLength = Le32(dir, 8), chunkSize = Le32(dir, 0x10);
    int32_t chunk = static_cast<int32_t>(Le32(dir, 0x20));
    uint32_t chunkCount = Le32(dir, 0x2C);
    if (chunkSize < 0x20 || headerLength > dir.size()) Fail("bad directory header");
    // Listing chunks are chained from the first; a chain longer than the header's count or
    // than the chunks the directory holds visits a chunk twice.
    const uint64_t chunks = std::min<uint64_t>(chunkCount, (dir.size() - headerLength) / chunkSize);
    for (uint64_t visited = 0; chunk >= 0; ++visited) {
        if (visited >= chunks) Fail("directory chunks form a loop");
        uint64_t at = headerLength + uint64_t{static_cast<uint32_t>(chunk)} * chunkSize;
        if (at + chunkSize > dir.size()) Fail("directory chunk outside the directory");
        std::string_view c = dir.substr(at, chunkSize);
        if (c.substr(0, 4) != "PMGL") Fail("listing chunk expected");
        uint32_t freeSpace = Le32(c, 4);
        if (freeSpace > chunkSize - 0x14) Fail("bad listing chunk");
        size_t end = chunkSize - freeSpace, p = 0x14;
        auto encint = [&]() -> uint64_t {
            uint64_t v = 0;
            for (int n = 0; n < 10; ++n) {
                if (p >= end) Fail("directory entry runs past its chunk");
                uint8_t byte = static_cast<uint8_t>(c[p++]);
                v = (v << 7) | (byte & 0x7F);
                if (!(byte & 0x80)) return v;
            }
            Fail("bad number in the directory");
        };
        while (p < end) {
            uint64_t nameLength = encint();
            if (nameLength > end - p) Fail("directory entry runs past its chunk");
            TEntry e;
            e.Name = std::string(c.substr(p, nameLength));
            p += nameLength;
            e.Section = encint();
            e.Offset = encint();
            e.Length = encint();
            entries_.push_back(std::move(e));
        }
        chunk = static_cast<int32_t>(Le32(c, 0x10));
    }
}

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
    for (const TEntry& e : entries_) names.push_back(e.Name);
    return names;
}

const TChmFile::TEntry* TChmFile::Find(std::string_view name) const {
    for (const TEntry& e : entries_)
        if (SameName(e.Name, name)) return &e;
    return nullptr;
}

std::string TChmFile::Section0(const TEntry& e) const {
    if (contentOffset_ > bytes_.size() || e.Offset > bytes_.size() - contentOffset_ ||
        e.Length > bytes_.size() - contentOffset_ - e.Offset)
        Fail("entry " + e.Name + " lies outside the file");
    return bytes_.substr(contentOffset_ + e.Offset, e.Length);
}

const std::string& TChmFile::Section1() {
    if (section1Read_) return section1_;
    const TEntry* content = Find("::DataSpace/Storage/MSCompressed/Content");
    const TEntry* control = Find("::DataSpace/Storage/MSCompressed/ControlData");
    const TEntry* reset = Find(
        "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable");
    if (!content || !control || !reset) Fail("the compressed section is incomplete");
    std::string data = Section0(*content), ctl = Section0(*control), table = Section0(*reset);
    if (ctl.size() < 0x18 || std::string_view(ctl).substr(4, 4) != "LZXC") Fail("unknown compression");
    uint32_t version = Le32(ctl, 8);
    uint64_t resetInterval = Le32(ctl, 12), windowSize = Le32(ctl, 16);
    if (version == 2) {
        resetInterval *= kFrameSize;
        windowSize *= kFrameSize;
    }
    int windowBits = 15;
    while (windowBits < 21 && (uint64_t{1} << windowBits) < windowSize) ++windowBits;
    if ((uint64_t{1} << windowBits) != windowSize) Fail("unsupported window size");
    if (resetInterval == 0 || resetInterval % kFrameSize) Fail("bad reset interval");

    if (table.size() < 0x28) Fail("bad reset table");
    uint32_t count = Le32(table, 4), entrySize = Le32(table, 8), headerLength = Le32(table, 12);
    uint64_t total = Le64(table, 0x10);
    if (entrySize != 8 || headerLength > table.size() || count > (table.size() - headerLength) / 8)
        Fail("bad reset table");
    if (total > kMaxSection) Fail("compressed section too large");
    uint64_t framesPerReset = resetInterval / kFrameSize;
    std::string out;
    for (uint64_t start = 0; start < total; start += resetInterval) {
        uint64_t frame = start / kFrameSize;
        if (frame >= count) Fail("reset table too short");
        uint64_t from = Le64(table, headerLength + 8 * frame);
        uint64_t to = frame + framesPerReset < count ? Le64(table, headerLength + 8 * (frame + framesPerReset))
                                                     : data.size();
        if (from > to || to > data.size()) Fail("reset table points outside the compressed data");
        size_t length = static_cast<size_t>(std::min<uint64_t>(resetInterval, total - start));
        out += LzxDecompress(std::string_view(data).substr(from, to - from), windowBits, length, start);
    }
    section1_ = std::move(out);
    section1Read_ = true;
    return section1_;
}

std::optional<std::string> TChmFile::Read(std::string_view name) {
    const TEntry* e = Find(name);
    if (!e) return std::nullopt;
    if (e->Section == 0) return Section0(*e);
    if (e->Section != 1) Fail("entry " + e->Name + " in an unknown section");
    const std::string& s1 = Section1();
    if (e->Offset > s1.size() || e->Length > s1.size() - e->Offset) Fail("entry " + e->Name + " lies outside its section");
    return s1.substr(e->Offset, e->Length);
}

std::optional<std::string> TChmFile::ContextTopic(uint32_t context) {
    std::optional<std::string> ivb = Read("/#IVB"), strings = Read("/#STRINGS");
    if (!ivb || !strings || ivb->size() < 4) return std::nullopt;
    for (size_t at = 4; at + 8 <= ivb->size(); at += 8) {
        if (Le32(*ivb, at) != context) continue;
        uint32_t offset = Le32(*ivb, at + 4);
        if (offset >= strings->size()) return std::nullopt;
        std::string topic = strings->c_str() + offset;
        std::replace(topic.begin(), topic.end(), '\\', '/');
        if (topic.empty() || topic[0] != '/') topic.insert(topic.begin(), '/');
        // Some compilers store the topic with the path of the project's folder on the
        // compiling machine: the entry is the longest tail of it that the file holds.
        for (std::string_view tail = topic;;) {
            if (const TEntry* e = Find(tail)) return e->Name;
            size_t next = tail.find('/', 1);
            if (next == std::string_view::npos) return std::nullopt;
            tail.remove_prefix(next);
        }
    }
    return std::nullopt;
}

// ---- HTML as text ----------------------------------------------------------------------------

namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text of a character reference at html[i] ('&'), advancing i past it.
std::string Entity(std::string_view html, size_t& i) {
    size_t semi = html.substr(i, 12).find(';');  // a reference is short: look no further
    if (semi == std::string_view::npos || semi > 10) {
        ++i;
        return "&";
    }
    semi += i;
    std::string name = Lower(html.substr(i + 1, semi - i - 1));
    std::string out;
    if (!name.empty() && name[0] == '#') {
        uint32_t cp = 0;
        bool hex = name.size() > 1 && name[1] == 'x';
        for (size_t k = hex ? 2 : 1; k < name.size(); ++k) {
            int d = std::isdigit(static_cast<unsigned char>(name[k])) ? name[k] - '0'
                    : hex && std::isxdigit(static_cast<unsigned char>(name[k])) ? 10 + (name[k] | 0x20) - 'a'
                                                                                : -1;
            if (d < 0 || cp > 0x10FFFF) {
                ++i;
                return "&";
            }
            cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        }
        AppendUtf8(out, cp);
    } else {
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
    static const char* const blockTags[] = {"p", "br", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol",
                                            "li", "tr", "table", "pre", "hr", "dl", "dt", "dd", "blockquote"};
    std::string out;
    bool pendingBlank = false;
    auto newline = [&]() {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        if (!out.empty() && out.back() != '\n') out += '\n';
        pendingBlank = false;
    };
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
            name = name.substr(0, name.find_first_of(" \t\r\n/"));
            i = end + 1;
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
    newline();
    while (!out.empty() && out.front() == '\n') out.erase(out.begin());
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace headless
