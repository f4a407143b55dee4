// Code page 936 messages shown on the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "headless/ui/Cp936.h"

namespace {

// "专家必须实现IFHEWizard接口" (an expert must implement the IFHEWizard interface), as
// the framework raises it: GBK bytes.
const char* kGbkMessage = "\xd7\xa8\xbc\xd2\xb1\xd8\xd0\xeb\xca\xb5\xcf\xd6IFHEWizard\xbd\xd3\xbf\xda";
const char* kUtf8Message =
    "\xe4\xb8\x93\xe5\xae\xb6\xe5\xbf\x85\xe9\xa1\xbb\xe5\xae\x9e\xe7\x8e\xb0IFHEWizard\xe6\x8e\xa5\xe5\x8f\xa3";

TEST(Cp936, ConvertsTheFrameworksMessages) {
    const struct {
        std::string Gbk, Charset, Expected;
    } cases[] = {
        {kGbkMessage, "UTF-8", kUtf8Message},
        {"Sorry, no SourceEditor available", "UTF-8", "Sorry, no SourceEditor available"},
        {"caf\xa8\xa6", "ISO-8859-1", "caf\xe9"},                     // a GBK letter Latin-1 has
        {std::string("a\xd7\xa8z"), "ISO-8859-1", "a?z"},             // a character it lacks
        {std::string("\x81 ab"), "UTF-8", "\\x81 ab"},                // a lead byte before a blank
        {std::string("\xff\xd7\xa8"), "UTF-8", "\\xff\xe4\xb8\x93"},  // bad byte, then a good character
        {std::string("ok\xd7"), "UTF-8", "ok\\xd7"},                  // cut off after the lead byte
        {std::string("\xd7\x7f!"), "UTF-8", "\\xd7\x7f!"},            // lead byte with an impossible trail
        {std::string("\xd7\xa8", 2) + std::string(1, '\0') + "x", "UTF-8", std::string("\xe4\xb8\x93\0x", 5)},
    };
    for (const auto& c : cases) EXPECT_EQ(headless::GbkTo(c.Gbk, c.Charset), c.Expected) << c.Gbk;
}

class Locale {
public:
    explicit Locale(const char* value) {
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        setenv("LC_ALL", value, 1);
    }
    ~Locale() { old_ ? setenv("LC_ALL", old_->c_str(), 1) : unsetenv("LC_ALL"); }

private:
    std::optional<std::string> old_;
};

TEST(Cp936, TheTerminalGetsItsLocalesCharsetAndUtf8ForPlainAscii) {
    {
        Locale l("C.UTF-8");
        EXPECT_EQ(headless::TerminalCharset(), "UTF-8");
        EXPECT_EQ(headless::ToTerminal(kGbkMessage), kUtf8Message);
    }
    {
        Locale l("C");  // plain ASCII: shown as UTF-8
        EXPECT_EQ(headless::TerminalCharset(), "UTF-8");
        EXPECT_EQ(headless::ToTerminal(kGbkMessage), kUtf8Message);
    }
}

}  // namespace
