// fernhold tokens: the token dump and the summary of a file, and a file that cannot be read.
#include "tests/app/CliFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using Output = clitest::Result;

class TokensCommand : public clitest::CliTest {
protected:
    // The list is taken by value, so putting the command name in front changes only this copy. An
    // empty list leaves a bare "tokens" command, which the last test uses to name no file.
    Output Tokens(std::vector<std::string> args) const {
        args.insert(args.begin(), "tokens");
        return Run(args);
    }
};

TEST_F(TokensCommand, DumpsEveryTokenWithEscapedShortTexts) {
    const std::string comment = "{" + std::string(40, 'x') + "}";  // 42 bytes: no text shown
    // The hex escape ends at the backslash of \t; directly before "End" it would take in the E as
    // another hex digit.
    const fs::path file = Write("u.pas", "x:='a\"\\'#9;\r\n" + comment + "\xe9\tEnd");
    Output r = Tokens({file.string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The columns are kind, line, byte offset from the start of the file, length and escaped text.
    // Offsets run on across the line break: the comment starts at 13 and takes 42 bytes, so the
    // unknown byte is at 55, and the end of text is at 60, the size of the file.
    EXPECT_EQ(r.Out,
              "pkIdentifier              1         0      1  \"x\"\n"
              "pkAssign                  1         1      2  \":=\"\n"
              "pkString                  1         3      5  \"'a\\\"\\\\'\"\n"
              "pkCharCode                1         8      2  \"#9\"\n"
              "pkSemicolon               1        10      1  \";\"\n"
              "pkLineBreak               1        11      2  \"\\r\\n\"\n"
              "pkBraceComment            2        13     42\n"
              "pkUnknown                 2        55      1  \"\\xe9\"\n"
              "pkSpace                   2        56      1  \"\\t\"\n"
              "pkEnd                     2        57      3  \"End\"\n"
              "pkEndOfText               2        60      0\n");
}

TEST_F(TokensCommand, SummaryCountsKindsInTableOrderAndGivesThroughput) {
    // 5 + 1 + 3 + 1 + 1 + 5 gives the 16 bytes. The six visible tokens and the end of text give 7,
    // which is also the sum of the counts below.
    const fs::path file = Write("s.pas", "begin end; begin");
    Output r = Tokens({"--summary", file.string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // rfind with position 0 can match only at the start, so this is a prefix test. The timing
    // after it differs from run to run, so only its unit is looked for.
    EXPECT_EQ(r.Out.rfind("pkEndOfText                   1\n"
                          "pkSpace                       2\n"
                          "pkSemicolon                   1\n"
                          "pkBegin                       2\n"
                          "pkEnd                         1\n"
                          "\n16 bytes, 7 tokens, ",
                          0),
              0u)
        << r.Out;
    EXPECT_NE(r.Out.find(" ms"), std::string::npos);
}

TEST_F(TokensCommand, TheModeSaysHowCommentsNest) {
    const fs::path file = Write("n.pp", "{ a { b } }");
    // Without nesting the comment ends at the first closing brace, offset 8, and is 9 bytes long,
    // which leaves a space and a stray brace. With nesting it takes all 11 bytes. With no mode
    // given, the text is split as for delphi, but the comment is marked ambiguous. Both spellings
    // of the option, with a space and with an equals sign, are covered.
    const struct {
        std::vector<std::string> Args;
        std::string Out;
    } cases[] = {
        {{},
         "pkBraceComment            1         0      9  \"{ a { b }\"  (ambiguous)\n"
         "pkSpace                   1         9      1  \" \"\n"
         "pkUnknown                 1        10      1  \"}\"\n"
         "pkEndOfText               1        11      0\n"},
        {{"--mode", "ObjFPC"},
         "pkBraceComment            1         0     11  \"{ a { b } }\"\n"
         "pkEndOfText               1        11      0\n"},
        {{"--mode=delphi"},
         "pkBraceComment            1         0      9  \"{ a { b }\"\n"
         "pkSpace                   1         9      1  \" \"\n"
         "pkUnknown                 1        10      1  \"}\"\n"
         "pkEndOfText               1        11      0\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        args.push_back(file.string());
        Output r = Tokens(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, c.Out);
    }
    Output bad = Tokens({"--mode", "pascal", file.string()});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Err.find("--mode must be a Free Pascal syntax mode"), std::string::npos) << bad.Err;
}

TEST_F(TokensCommand, UnreadableInputExitsWithStatusTwo) {
    // Nothing is written to the folder here, so the second case finds no file to take. Each
    // message must end in the path it was given, and standard output must stay empty.
    for (const auto& [path, says] : {std::pair{(dir_ / "missing.pas").string(), "cannot read "},
                                     std::pair{dir_.string(), "no file to take in the folder "}}) {
        Output r = Tokens({path});
        EXPECT_EQ(r.Status, 2) << path;
        EXPECT_NE(r.Err.find(says + path), std::string::npos) << r.Err;
        EXPECT_TRUE(r.Out.empty());
    }
    EXPECT_EQ(Tokens({}).Status, 2);  // no file named
}

}  // namespace
