// fernhold dfm: convert between the text and binary forms (output replaced only when
// written whole), show the component tree, and bad form files named with their position.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/CliFixture.h"

namespace {

using clitest::CliTest;
namespace fs = std::filesystem;

// Feeds form files to the dfm command and compares what it writes, byte for byte where it
// converts. kForm is the common sample: nested components, a string list, a position in brackets
// and a caption split over two lines. It is spelled just as the program's own text writer does it,
// because the round trip has to return the same bytes. The test for bad input checks the first
// line of the error and that an existing output file survives.
const char* const kForm =
    "object FormMain: TFormMain\r\n"
    "  Caption = 'Main'\r\n"
    "  Items.Strings = (\r\n"
    "    'a'\r\n"
    "    'b')\r\n"
    "  object Panel1: TPanel\r\n"
    "    Align = alClient\r\n"
    "    object Button1: TButton [1]\r\n"
    "      Caption = \r\n"
    "        'It'#39's long enough to be split by the writer of text forms, in two' +\r\n"
    "        ' lines or more'\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

class CliDfm : public CliTest {};

TEST_F(CliDfm, ConvertsToBinaryAndBack) {
    std::string in = Write("Main.dfm", kForm);
    clitest::Result r = Run({"dfm", "convert", "--to", "binary", in, "Main.bin"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::string binary = Read("Main.bin");
    // The file opens with a header: FF 0A 00, then the root's class name in capitals, closed by a
    // NUL. The literal holds NULs itself, so its length is given: 3 + 9 + 1 = 13.
    EXPECT_EQ(binary.substr(0, 13), std::string("\xFF\x0A\x00TFORMMAIN\x00", 13));
    EXPECT_NE(binary.find("TPF0"), std::string::npos);
    r = Run({"dfm", "convert", "--to=text", "Main.bin", "Back.dfm"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Read("Back.dfm"), kForm);
    // text to text keeps the bytes
    r = Run({"dfm", "convert", "--to", "text", in, "Same.dfm"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Read("Same.dfm"), kForm);
}

// A user whose locale writes decimals with a comma: floats keep their one spelling. The
// locale is made for the test (the machine may have none installed); without the
// locale sources the test is skipped.
TEST_F(CliDfm, FloatsKeepTheirSpellingInACommaDecimalLocale) {
    const std::string locales = (dir_ / "locales").string();
    const std::string make = "localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' >/dev/null 2>&1";
    fs::create_directories(locales);
    // Skipping comes before the first setenv, so it leaves the environment as it was.
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 here";
    const std::string form =
        "object Form1: TForm1\r\n  object Gauge1: TMyGauge\r\n    Ratio = 1.5\r\n"
        "    Scale = 0.25\r\n  end\r\nend\r\n";
    Write("f.dfm", form);
    // Both runs finish and the variables are removed before the first ASSERT, which on failure
    // leaves the test at once and would hand the locale on to later tests.
    setenv("LOCPATH", locales.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    clitest::Result toBinary = Run({"dfm", "convert", "--to", "binary", "f.dfm", "f.bin"});
    clitest::Result toText = Run({"dfm", "convert", "--to", "text", "f.bin", "g.dfm"});
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
    ASSERT_EQ(toBinary.Status, 0) << toBinary.Err;
    ASSERT_EQ(toText.Status, 0) << toText.Err;
    EXPECT_EQ(Read("g.dfm"), form);
}

TEST_F(CliDfm, ShowsTheComponentTree) {
    Write("Main.dfm", kForm);
    clitest::Result r = Run({"dfm", "show", "Main.dfm"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(
        r.Out,
        "FormMain: TFormMain\n"
        "  . Caption = 'Main'\n"
        "  . Items.Strings = (2 items)\n"
        "  Panel1: TPanel\n"
        "    . Align = alClient\n"
        "    Button1: TButton [1]\n"
        "      . Caption = 'It'#39's long enough to be split by the writer of text forms, in two' + ' lines or more'\n");
}

TEST_F(CliDfm, BadInputIsNamedAndLeavesTheOutputAlone) {
    Write("Out.dfm", "old");
    struct Case {
        std::vector<std::string> Args;
        std::string Bytes;  // of In.dfm
        std::string Message;
    } cases[] = {
        {{"dfm", "convert", "--to", "binary", "In.dfm", "Out.dfm"},
         "object A: T\r\n  X = \r\nend\r\n",
         "fernhold dfm: In.dfm(4): 'end' expected"},
        {{"dfm", "convert", "--to", "text", "In.dfm", "Out.dfm"},
         std::string("TPF0\x01T\x00\x01P\x0C\xFF\xFF\xFF\xFF", 14),
         "fernhold dfm: In.dfm(offset 14): Unexpected end of stream"},
        {{"dfm", "show", "In.dfm"},
         std::string("\xFF\x0A\x00X\x00\x30\x10\xFF\xFF\x00\x00TPF0", 15),
         "fernhold dfm: In.dfm(offset 7): Resource size beyond the end of the file"},
        {{"dfm", "convert", "--to", "pdf", "In.dfm", "Out.dfm"},
         "",
         "fernhold dfm: --to wants text or binary, not 'pdf'"},
        {{"dfm", "convert", "In.dfm", "Out.dfm"}, "", "fernhold dfm: dfm convert needs --to text or --to binary"},
        {{"dfm", "show", "Missing.dfm"}, "", "fernhold dfm: cannot read Missing.dfm: No such file or directory"},
        {{"dfm", "print", "In.dfm"}, "", "fernhold dfm: unknown sub-command 'print': convert or show"},
    };
    for (const Case& c : cases) {
        Write("In.dfm", c.Bytes);
        clitest::Result r = Run(c.Args);
        EXPECT_EQ(r.Status, 2) << c.Message;
        // Further lines of standard error are not compared; without a line break, find answers
        // npos and substr takes it all.
        EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')), c.Message);
        EXPECT_EQ(Read("Out.dfm"), "old");
    }
}

}  // namespace
