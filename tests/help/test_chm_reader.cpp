// The help viewer's reader of compiled help files: the add-in's own help file read back
// byte for byte, a file whose compressed section spans several frames and reset
// intervals, the context map, damaged files, and HTML reduced to text.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "headless/help/ChmReader.h"

using headless::EChmError;
using headless::TChmFile;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string HelpFile = std::string(FH_BIN_DIR) + "/Help/FHHelp.chm";
const std::string BigFile = std::string(FH_TEST_DATA) + "/help/big.chm";

TEST(ChmReader, TheBuiltHelpFileHoldsEveryTopicAsWritten) {
    TChmFile chm = TChmFile::Open(HelpFile);
    for (const char* topic : {"contents.htm", "config_experts.htm", "config_enhancements.htm", "prefix.htm",
                              "corprop.htm", "commentstriper.htm"}) {
        std::optional<std::string> data = chm.Read(std::string("/") + topic);
        ASSERT_TRUE(data) << topic;
        EXPECT_EQ(*data, ReadFile(std::string(FH_SOURCE_DIR) + "/resources/help/" + topic)) << topic;
    }
    // Names are matched as the help system matches them, without regard to case.
    EXPECT_TRUE(chm.Read("/CONTENTS.HTM"));
    EXPECT_FALSE(chm.Read("/missing.htm"));
}

TEST(ChmReader, ContextNumbersMapToTheirTopics) {
    TChmFile chm = TChmFile::Open(HelpFile);
    const std::pair<uint32_t, const char*> map[] = {
        {1, "/contents.htm"}, {5, "/config_experts.htm"}, {6, "/config_enhancements.htm"},
        {8, "/prefix.htm"},   {10, "/corprop.htm"},       {13, "/commentstriper.htm"}};
    for (auto [context, topic] : map) EXPECT_EQ(chm.ContextTopic(context), topic) << context;
    EXPECT_EQ(chm.ContextTopic(2), std::nullopt);
}

// The generator the data file's script used for its two topics.
struct TGenerator {
    uint32_t x = 1;
    uint32_t Next() { return x = static_cast<uint32_t>((x * 1103515245ull + 12345) % (1u << 31)); }
};

TEST(ChmReader, CompressedSectionOverSeveralFramesAndResets) {
    TGenerator g;
    std::string words, noise;
    for (int i = 0; i < 40000; ++i) words.append("w").append(std::to_string((g.Next() >> 8) % 3000)).append(" ");
    for (int i = 0; i < 40000; ++i) noise += static_cast<char>((g.Next() >> 16) & 0xFF);
    ASSERT_GT(words.size(), 3u * 65536);  // past three reset intervals of the compiler

    TChmFile chm = TChmFile::Open(BigFile);
    EXPECT_EQ(chm.Read("/words.htm"), words);
    EXPECT_EQ(chm.Read("/noise.htm"), noise);
}

TEST(ChmReader, DamagedFilesRaiseTheReadersError) {
    std::string good = ReadFile(BigFile);
    struct TCase {
        const char* What;
        std::string Bytes;
    };
    std::string badDirectory = good;
    badDirectory[0x48] = '\x7f';  // the directory's offset points past the end
    // The first listing chunk names itself as the next one, and the directory's header
    // claims 2^32 - 1 chunks: the chain must end at the chunks the directory holds (it
    // read the same chunk until memory ran out).
    std::string loop = good;
    {
        const size_t dir = static_cast<uint8_t>(good[0x48]) | static_cast<uint8_t>(good[0x49]) << 8;
        const size_t header = static_cast<uint8_t>(good[dir + 8]);
        const size_t chunkSize = static_cast<uint8_t>(good[dir + 0x10]) | static_cast<uint8_t>(good[dir + 0x11]) << 8;
        const size_t first = dir + header + static_cast<uint8_t>(good[dir + 0x20]) * chunkSize;
        ASSERT_EQ(good.substr(first, 4), "PMGL");
        loop.replace(first + 0x10, 4, good.substr(dir + 0x20, 4));
        loop.replace(dir + 0x2C, 4, "\xff\xff\xff\xff");
    }
    std::vector<TCase> cases = {{"empty", ""},
                                {"not a help file", "MZ\x90\x00 this is a program" + std::string(200, '\0')},
                                {"header only", good.substr(0, 0x60)},
                                {"cut in the directory", good.substr(0, 0x200)},
                                {"directory outside", badDirectory},
                                {"listing chunks in a loop", loop}};
    for (const TCase& c : cases) EXPECT_THROW(TChmFile(c.Bytes, c.What), EChmError) << c.What;
    EXPECT_THROW(TChmFile::Open(BigFile + ".missing"), EChmError);

    // Damage past the directory, in the content: each topic reads whole, exactly as long
    // as the directory says, or the reader reports the damage; it raises nothing else
    // (and, under the sanitizers, reads nothing outside its data).
    TChmFile intact(good, "big.chm");
    const std::string words = *intact.Read("/words.htm"), noise = *intact.Read("/noise.htm");
    size_t content = 0;  // the header's offset of the content
    for (int i = 7; i >= 0; --i) content = content << 8 | static_cast<uint8_t>(good[0x58 + i]);
    ASSERT_GT(content, 0x78u);
    ASSERT_LT(content, good.size());
    int reported = 0, changed = 0;
    for (size_t at = content; at < good.size(); at += 7919) {
        std::string damaged = good;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        try {
            TChmFile chm(damaged, "damaged");
            for (const std::string* topic : {&words, &noise}) {
                const char* name = topic == &words ? "/words.htm" : "/noise.htm";
                std::optional<std::string> read = chm.Read(name);
                ASSERT_TRUE(read) << name << ", damage at " << at;
                EXPECT_EQ(read->size(), topic->size()) << name << ", damage at " << at;
                changed += *read != *topic;
            }
        } catch (const EChmError&) {
            ++reported;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "damage at " << at << " raised " << e.what();
        }
    }
    // The damage is seen: some copies are reported, others read otherwise.
    EXPECT_GT(reported, 0);
    EXPECT_GT(changed, 0);
}

TEST(ChmReader, HtmlBecomesReadableText) {
    const std::pair<const char*, const char*> cases[] = {
        {"<html><head><title>T</title><style>p{}</style></head><body><h1>Head</h1><p>One\n  two</p></body></html>",
         "Head\nOne two"},
        {"<ul><li>first</li><li>second <b>bold</b></li></ul>", "- first\n- second bold"},
        {"a &amp; b &lt;c&gt; &quot;d&quot; &#65;&#x42; &unknown; &", "a & b <c> \"d\" AB &unknown; &"},
        // Numeric references as HTML reads them: every character, and the replacement
        // character for a number that is none.
        {"&#xE9;&#8364;&#X1F600;&#x10FFFF;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"[&#xD800;][&#57343;][&#0;]", "[\xEF\xBF\xBD][\xEF\xBF\xBD][\xEF\xBF\xBD]"},
        {"[&#x110000;][&#1114112;][&#99999999;]", "[\xEF\xBF\xBD][\xEF\xBF\xBD][\xEF\xBF\xBD]"},
        {"&#; &#x; &#12a; &#xG;", "&#; &#x; &#12a; &#xG;"},  // no number: no reference
        {"line<br>next<!-- hidden <p> -->end", "line\nnextend"},
        {"<script>var x = '<p>';</script>text", "text"},
        {"unclosed <b", "unclosed"},
    };
    for (auto [html, text] : cases) EXPECT_EQ(headless::HtmlToText(html), text) << html;
    EXPECT_EQ(headless::HtmlTitle("<HTML><HEAD><TITLE>Comment &amp; Striper</TITLE></HEAD></HTML>"),
              "Comment & Striper");
    EXPECT_EQ(headless::HtmlTitle("<p>no title</p>"), "");
}

// A topic of 1.6 MB made of skipped elements and lone ampersands: the text comes in time
// linear in the topic (it took minutes when every element and ampersand searched the rest).
TEST(ChmReader, HtmlOfManyElementsBecomesTextInLinearTime) {
    std::string html;
    for (int i = 0; i < 100000; ++i) html += "<style></style>&";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(headless::HtmlToText(html), std::string(100000, '&'));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
