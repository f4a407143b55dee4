// The text and file-name routines of SysUtils.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/SysUtils.h"

namespace {

// Calls the rtl text and file-name routines with literals and compares their results, with tables
// where many inputs share one check. Text is handled byte by byte: letter case covers ASCII only,
// and bytes above 127 pass through unchanged. The file-name routines accept both slash and
// backslash, and ExpandFileName answers with slashes. The tests hold no common state, but the one
// for ExpandFileName depends on the working directory of the process.
TEST(TextRoutines, TrimDropsEveryControlCharacter) {
    EXPECT_EQ(rtl::Trim(" \t\r\n a b \x01\x1f "), "a b");
    EXPECT_EQ(rtl::TrimLeft("  a  "), "a  ");
    EXPECT_EQ(rtl::TrimRight("  a  "), "  a");
    EXPECT_EQ(rtl::Trim("   "), "");
    EXPECT_EQ(rtl::Trim("\xa1\xa1"), "\xa1\xa1");  // bytes above 127 are text
}

TEST(TextRoutines, LetterCaseIsAsciiOnly) {
    EXPECT_EQ(rtl::UpperCase("abz\xe4_09"), "ABZ\xe4_09");
    // "@" and "[" are the ASCII neighbours of "A" and "Z", so a range check off by one would
    // change them.
    EXPECT_EQ(rtl::LowerCase("ABZ\xc4[@"), "abz\xc4[@");
    EXPECT_TRUE(rtl::SameText("TFHExpert", "tfhexpert"));
    EXPECT_FALSE(rtl::SameText("a", "a "));
    EXPECT_FALSE(rtl::SameText("\xe4", "\xc4"));
}

TEST(TextRoutines, ComparisonsOrderAsTheClassLibrary) {
    EXPECT_LT(rtl::CompareText("abc", "ABD"), 0);
    EXPECT_EQ(rtl::CompareText("Abc", "aBC"), 0);
    EXPECT_GT(rtl::CompareText("ab", "a"), 0);
    EXPECT_LT(rtl::CompareText("", "a"), 0);
    // Compared as upper case: "_" sorts after the letters.
    EXPECT_GT(rtl::CompareText("_", "a"), 0);
    // Here the bytes decide: "a" is 97 and "B" is 66, so the order is the reverse of
    // CompareText's.
    EXPECT_GT(rtl::CompareStr("a", "B"), 0);
    EXPECT_LT(rtl::CompareStr("B", "a"), 0);
    // As unsigned bytes 128 is above 97. With a signed char 0x80 would be -128 and sort first.
    EXPECT_GT(rtl::CompareStr("\x80", "a"), 0);  // bytes compare unsigned
    EXPECT_EQ(rtl::CompareStr("x", "x"), 0);
}

TEST(TextRoutines, PosIsOneBased) {
    EXPECT_EQ(rtl::Pos("b", "abc"), 2);
    EXPECT_EQ(rtl::Pos("a", "abca"), 1);
    EXPECT_EQ(rtl::Pos("x", "abc"), 0);
    // An empty pattern counts as not found, so 0 has one meaning for callers.
    EXPECT_EQ(rtl::Pos("", "abc"), 0);
    EXPECT_EQ(rtl::Pos("abc", "ab"), 0);
}

TEST(TextRoutines, StringReplace) {
    using rtl::rfIgnoreCase;
    using rtl::rfNone;
    using rtl::rfReplaceAll;
    struct Case {
        const char* s;
        const char* from;
        const char* to;
        rtl::TReplaceFlags flags;
        const char* expected;
    };
    // The search goes on behind the inserted text, so "aaa" with "a" made "aa" gives six letters
    // and ends. Without rfReplaceAll only the first match changes, and an empty pattern leaves the
    // text as it is.
    for (const Case& c : {Case{"aAbA", "a", "x", rfReplaceAll | rfIgnoreCase, "xxbx"},
                          Case{"aAbA", "A", "x", rfNone, "axbA"}, Case{"aAbA", "A", "x", rfReplaceAll, "axbx"},
                          Case{"ABab", "ab", "x", rfIgnoreCase, "xab"}, Case{"aaa", "a", "aa", rfReplaceAll, "aaaaaa"},
                          Case{"abab", "ab", "", rfReplaceAll, ""}, Case{"abc", "", "x", rfReplaceAll, "abc"},
                          Case{"abc", "abcd", "x", rfReplaceAll, "abc"}, Case{"", "a", "b", rfReplaceAll, ""}}) {
        SCOPED_TRACE(std::string(c.s) + " / " + c.from);
        EXPECT_EQ(rtl::StringReplace(c.s, c.from, c.to, c.flags), c.expected);
    }
}

TEST(TextRoutines, QuotedStrAndLineBreaks) {
    EXPECT_EQ(rtl::QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(rtl::QuotedStr(""), "''");
    // Both quotes are doubled to four, and the enclosing pair makes six.
    EXPECT_EQ(rtl::QuotedStr("''"), "''''''");
    // CR LF stays one break, while LF CR counts as two and leaves an empty line before "e".
    EXPECT_EQ(rtl::AdjustLineBreaks("a\rb\nc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
    EXPECT_EQ(rtl::AdjustLineBreaks("\r"), "\r\n");
    EXPECT_EQ(rtl::AdjustLineBreaks("none"), "none");
}

struct FileNameCase {
    const char* name;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
};

void PrintTo(const FileNameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class FileNameTest : public testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameTest, Parts) {
    const FileNameCase& c = GetParam();
    // Path and file name joined give the input again in each case of the table.
    EXPECT_EQ(rtl::ExtractFilePath(c.name), c.path);
    EXPECT_EQ(rtl::ExtractFileDir(c.name), c.dir);
    EXPECT_EQ(rtl::ExtractFileName(c.name), c.file);
    EXPECT_EQ(rtl::ExtractFileExt(c.name), c.ext);
}

// The path ends after the last slash, backslash or drive colon, and only a dot behind it starts an
// extension, so "a.b/c" has none. The last dot counts, giving ".gz", and ".bashrc" is all
// extension. The folder drops its final separator unless it is a root such as "/" or "C:\".
INSTANTIATE_TEST_SUITE_P(
    BothSeparators, FileNameTest,
    testing::Values(FileNameCase{"/a/b/c.pas", "/a/b/", "/a/b", "c.pas", ".pas"},
                    FileNameCase{"C:\\src\\Unit1.pas", "C:\\src\\", "C:\\src", "Unit1.pas", ".pas"},
                    FileNameCase{"C:\\Unit1.pas", "C:\\", "C:\\", "Unit1.pas", ".pas"},
                    FileNameCase{"C:Unit1", "C:", "C:", "Unit1", ""},
                    FileNameCase{"dir\\sub/file.tar.gz", "dir\\sub/", "dir\\sub", "file.tar.gz", ".gz"},
                    FileNameCase{"a.b/c", "a.b/", "a.b", "c", ""}, FileNameCase{"a.b\\c", "a.b\\", "a.b", "c", ""},
                    FileNameCase{"/unit", "/", "/", "unit", ""}, FileNameCase{"name", "", "", "name", ""},
                    FileNameCase{"/a/b/", "/a/b/", "/a/b", "", ""},
                    FileNameCase{".bashrc", "", "", ".bashrc", ".bashrc"}, FileNameCase{"", "", "", "", ""}),
    [](const testing::TestParamInfo<FileNameCase>& info) { return "case" + std::to_string(info.index); });

TEST(FileNames, ChangeFileExt) {
    EXPECT_EQ(rtl::ChangeFileExt("a/b.c", ".d"), "a/b.d");
    // The dot belongs to the folder, so the extension is appended and "a.b" stays whole.
    EXPECT_EQ(rtl::ChangeFileExt("a.b/c", ".d"), "a.b/c.d");
    EXPECT_EQ(rtl::ChangeFileExt("a.b\\c", ".d"), "a.b\\c.d");
    EXPECT_EQ(rtl::ChangeFileExt("x.pas", ""), "x");
    EXPECT_EQ(rtl::ChangeFileExt("Project1.dpr", ".dof"), "Project1.dof");
}

TEST(FileNames, TrailingDelimiters) {
    EXPECT_EQ(rtl::IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(rtl::IncludeTrailingPathDelimiter("/a/"), "/a/");
    // The path's own separator is used, and a name without one gets a slash.
    EXPECT_EQ(rtl::IncludeTrailingPathDelimiter("C:\\a"), "C:\\a\\");
    EXPECT_EQ(rtl::IncludeTrailingPathDelimiter("C:\\a\\"), "C:\\a\\");
    EXPECT_EQ(rtl::IncludeTrailingPathDelimiter("a"), "a/");
    EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter("C:\\a\\"), "C:\\a");
    EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter("a"), "a");
    // A root keeps its separator, or it would name another folder.
    EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter("/"), "/");
    EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter("C:\\"), "C:\\");
}

TEST(FileNames, ExpandFileName) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here = cwd;
    // In the root folder the expected names would otherwise begin with two slashes.
    if (here == "/") here.clear();
    EXPECT_EQ(rtl::ExpandFileName("x/./y/../z.pas"), here + "/x/z.pas");
    EXPECT_EQ(rtl::ExpandFileName("x\\y.pas"), here + "/x/y.pas");
    EXPECT_EQ(rtl::ExpandFileName("/a/b/../c\\d"), "/a/c/d");
    // Doubled separators become one, but the final one is kept.
    EXPECT_EQ(rtl::ExpandFileName("/a//b/"), "/a/b/");
    // Going up from the root stays at the root.
    EXPECT_EQ(rtl::ExpandFileName("/../a"), "/a");
    EXPECT_EQ(rtl::ExpandFileName("/"), "/");
}

}  // namespace
