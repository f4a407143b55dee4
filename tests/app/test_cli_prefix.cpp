// fernhold prefix on a copy of the example notepad.
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

using clitest::Result;
namespace fs = std::filesystem;

// Runs the prefix command on a scratch copy of the example project and judges each run by its exit
// status, its two output streams and the files left on disk. Findings, renames and saved files are
// reported on Out, while the closing tally, prompts and refusals go to Err. Status 0 means the run
// left nothing to report as lacking or failed, 1 that --check found names lacking a prefix, and 2
// that a form failed or the input was unusable. Runs inside one test share the directory, so a
// later run starts from whatever an earlier --write saved.
class CliPrefix : public clitest::CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // The iterator does not descend, and copy_file throws on a directory or on a target that
        // already exists. The example folder must therefore stay flat, and dir_ must not yet hold
        // files of these names.
        for (const auto& e : fs::directory_iterator(std::string(FH_SOURCE_DIR) + "/examples/Notepad"))
            fs::copy_file(e.path(), dir_ / e.path().filename());
        Write("t.pre", "; the test's table\r\nTButton=btn\r\nTMemo=mem\r\n");
    }
    // The arguments are taken by value, so putting the subcommand and the registry option in front
    // leaves the caller's list alone. With the default empty input, a run that asks a question
    // meets the end of input at once.
    Result Prefix(std::vector<std::string> args, const std::string& input = "") const {
        args.insert(args.begin(), {"prefix", "--registry", store_});
        return Run(args, input);
    }
    // Searching resumes after the inserted text, so a replacement that contains the searched text
    // is not matched again: Button1 turned into btnButton1 would otherwise be found three
    // characters on, without end. An empty `from` would never finish. Matches are plain
    // substrings, so longer identifiers containing the text change too.
    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
};

TEST_F(CliPrefix, CheckListsWhatLacksItsPrefixAndWritesNothing) {
    const std::string mainDfm = Read("Main.dfm");
    Result r = Prefix({"--table", "t.pre", "--check", "Notepad.dpr"});
    EXPECT_EQ(r.Status, 1) << r.Err;
    // Comparing the whole output fixes the order, form by form, and rules out extra lines. Button1
    // may be proposed as btnButton1 twice because names only have to be unique within one form.
    EXPECT_EQ(r.Out,
              "Main.dfm: Button1 lacks its prefix (btnButton1)\n"
              "Main.dfm: Button2 lacks its prefix (btnButton2)\n"
              "Main.dfm: Memo1 lacks its prefix (memMemo1)\n"
              "About.dfm: Button1 lacks its prefix (btnButton1)\n");
    EXPECT_EQ(Read("Main.dfm"), mainDfm);
    // The tally counts forms, not components: four missing prefixes in two forms make "2 would
    // change".
    EXPECT_EQ(r.Err, "fernhold prefix: 2 forms: 2 would change, 0 unchanged, 0 failed\n");
    // A table without the classes of the forms: nothing lacks a prefix.
    Write("none.pre", "TCheckBox=chk\n");
    r = Prefix({"--table", "none.pre", "--check", "Notepad.dpr"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "fernhold prefix: 2 forms: 0 would change, 2 unchanged, 0 failed\n");
}

TEST_F(CliPrefix, YesWriteRenamesFormsAndUnitsAndWritesTheLog) {
    // The log starts with a section from an earlier run; the full comparison below shows that it
    // is replaced, not appended to.
    Write("log.txt", "[Old.dfm]\r\nA=B\r\n");
    Result r = Prefix({"--table", "t.pre", "--yes", "--log", "log.txt", "--write", "Notepad.dpr"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("Main.dfm: Memo1 -> memMemo1\n"), std::string::npos) << r.Out;
    EXPECT_NE(Read("Main.dfm").find("object memMemo1: TMemo"), std::string::npos);
    EXPECT_NE(Read("Main.pas").find("memMemo1: TMemo;"), std::string::npos);
    EXPECT_NE(Read("About.dfm").find("object btnButton1: TButton"), std::string::npos);
    // Section headings in the log hold full paths, so the expected text needs the real directory
    // with symbolic links resolved.
    const std::string dir = fs::canonical(dir_).string();
    EXPECT_EQ(Read("log.txt"), "[" + dir +
                                   "/Main.dfm]\r\nButton1=btnButton1\r\nButton2=btnButton2\r\nMemo1=memMemo1\r\n\r\n[" +
                                   dir + "/About.dfm]\r\nButton1=btnButton1\r\n");
    // Done: the check finds nothing more.
    r = Prefix({"--table", "t.pre", "--check", "Notepad.dpr"});
    EXPECT_EQ(r.Status, 0) << r.Out;
}

TEST_F(CliPrefix, WithoutWriteNothingIsSavedAndOneFormCoversOnlyThatForm) {
    const std::string mainDfm = Read("Main.dfm"), aboutDfm = Read("About.dfm");
    // Without --write the rename is still reported, but no "saved" line follows and the file keeps
    // its bytes.
    Result r = Prefix({"--table", "t.pre", "--yes", "About.dfm"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "About.dfm: Button1 -> btnButton1\n");
    EXPECT_EQ(Read("About.dfm"), aboutDfm);
    r = Prefix({"--table", "t.pre", "--yes", "--write", "About.dfm"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(Read("About.dfm"), aboutDfm);
    // The main form has its own Button1 of the same class, so this would fail if the run reached
    // beyond the form it was given.
    EXPECT_EQ(Read("Main.dfm"), mainDfm);
}

TEST_F(CliPrefix, TakenProposalIsSkippedUnderYes) {
    // The main form has a btnButton1 already: Button1's proposal is taken.
    std::string dfm = Read("Main.dfm"), pas = Read("Main.pas");
    // Form and unit are edited alike, because a component without a matching field in the unit
    // could not be renamed for that other reason.
    Replace(dfm, "Button2", "btnButton1");
    Replace(pas, "Button2", "btnButton1");
    Write("Main.dfm", dfm);
    Write("Main.pas", pas);
    // The form is not fully handled: said, and the run fails.
    Result r = Prefix({"--table", "t.pre", "--yes", "Main.dfm"});
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_NE(r.Err.find("Main.dfm: Button1 kept (btnButton1 is taken)"), std::string::npos) << r.Err;
    // One kept component makes the whole form count as failed, even though the rename of Memo1 in
    // the same form is reported on Out.
    EXPECT_NE(r.Err.find("fernhold prefix: 1 form: 0 would change, 0 unchanged, 1 failed\n"), std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Out, "Main.dfm: Memo1 -> memMemo1\n");
    // Asked on the terminal: the taken name accepted, the error, then another name typed;
    // only the rename that happened is reported.
    r = Prefix({"--table", "t.pre", "Main.dfm"}, "\nedtName=Go\n\n\n");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Err.find("Alread have same name component"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "Main.dfm: Button1 -> btnGo\nMain.dfm: Memo1 -> memMemo1\n");
}

TEST_F(CliPrefix, AComponentOfTheAncestorFormIsLeftToThatForm) {
    Write("Kid.dpr", "program Kid;\r\n\r\nuses\r\n  Kid in 'Kid.pas' {KidForm};\r\n\r\nbegin\r\nend.\r\n");
    // The unit declares only Button2 and Memo2. Button1 has no field here, as its form entry is
    // inherited, and that must not count as a missing field.
    Write(
        "Kid.pas",
        "unit Kid;\r\n\r\ninterface\r\n\r\nuses\r\n  Base;\r\n\r\ntype\r\n  TKidForm = class(TBaseForm)\r\n"
        "    Button2: TButton;\r\n    Memo2: TMemo;\r\n  end;\r\n\r\nimplementation\r\n\r\n{$R *.DFM}\r\n\r\nend.\r\n");
    const std::string dfm =
        "inherited KidForm: TKidForm\r\n  Caption = 'Kid'\r\n  inherited Button1: TButton\r\n    Caption = 'Base'\r\n"
        "  end\r\n  object Button2: TButton\r\n    Caption = 'Own'\r\n  end\r\n  object Memo2: TMemo\r\n  end\r\nend\r\n";
    Write("Kid.dfm", dfm);
    // The ancestor's Button1 is the ancestor form's to rename: neither reported nor touched.
    Result r = Prefix({"--table", "t.pre", "--check", "Kid.dpr"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "Kid.dfm: Button2 lacks its prefix (btnButton2)\nKid.dfm: Memo2 lacks its prefix (memMemo2)\n");
    r = Prefix({"--table", "t.pre", "--yes", "--write", "--log", "log.ini", "Kid.dpr"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "Kid.dfm: Button2 -> btnButton2\nKid.dfm: Memo2 -> memMemo2\nsaved Kid.dfm\nsaved Kid.pas\n");
    EXPECT_EQ(r.Err, "fernhold prefix: 1 form: 1 changed, 0 unchanged, 0 failed\n");
    // The expected file is built from the original text, so everything except the two renamed
    // lines has to survive byte for byte. Including "object" in the search keeps the edits to the
    // declaring lines.
    std::string expected = dfm;
    Replace(expected, "object Button2", "object btnButton2");
    Replace(expected, "object Memo2", "object memMemo2");
    EXPECT_EQ(Read("Kid.dfm"), expected);
    const std::string kid = (dir_ / "Kid.dfm").string();
    EXPECT_EQ(Read("log.ini"), "[" + kid + "]\r\nButton2=btnButton2\r\nMemo2=memMemo2\r\n");
    // The inherited Button1 still has no prefix at this point, yet the check returns 0.
    EXPECT_EQ(Prefix({"--table", "t.pre", "--check", "Kid.dpr"}).Status, 0);
}

TEST_F(CliPrefix, AFormOrUnitThatCannotBeReadFailsTheRunAndTheOthersStillGetTheirPrefix) {
    // The quote opened on the second line never closes, which is why the error is expected at
    // About.dfm(2).
    Write("About.dfm", "object AboutBox: TAboutBox\r\n  Caption = 'unterminated\r\nend\r\n");
    Result r = Prefix({"--table", "t.pre", "--check", "Notepad.dpr"});
    // A failure outranks a finding: the main form alone would give 1, but the unreadable form
    // turns the status into 2.
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("About.dfm(2): "), std::string::npos) << r.Err;
    EXPECT_NE(r.Out.find("Main.dfm: Button1 lacks its prefix"), std::string::npos) << r.Out;
    r = Prefix({"--table", "t.pre", "--yes", "--write", "Notepad.dpr"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Out.find("saved Main.dfm"), std::string::npos) << r.Out;
    EXPECT_EQ(Read("About.dfm"), "object AboutBox: TAboutBox\r\n  Caption = 'unterminated\r\nend\r\n");
    // A unit of the project that is not there: its form is unseen.
    fs::remove(dir_ / "About.pas");
    fs::remove(dir_ / "About.dfm");
    r = Prefix({"--table", "t.pre", "--check", "Notepad.dpr"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("About.pas cannot be opened"), std::string::npos) << r.Err;
}

TEST_F(CliPrefix, BadInputIsAUsageError) {
    Write("bad.pre", "TButton=btn\n2Bad=x\n");
    Write("dash.pre", "TButton=b-n\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--table", "bad.pre", "--check", "Notepad.dpr"}, "bad.pre(2)"},
        {{"--table", "dash.pre", "--check", "Notepad.dpr"}, "dash.pre(1): invalid prefix 'b-n' of TButton"},
        {{"--table", "missing.pre", "--check", "Notepad.dpr"}, "missing.pre"},
        {{"--check", "TextUtils.txt"}, "neither a project"},
        {{"--check", "--write", "Notepad.dpr"}, "--check renames nothing"},
    };
    for (const Case& c : cases) {
        Result r = Prefix(c.args);
        EXPECT_EQ(r.Status, 2) << c.message;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    }
}

TEST_F(CliPrefix, WithoutYesTheDialogIsAskedAndEndOfInputCancels) {
    const std::string aboutDfm = Read("About.dfm");
    Result r = Prefix({"--table", "t.pre", "--write", "About.dfm"}, "");
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_NE(r.Err.find("Modify Component Name"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("About.dfm: Button1 kept (no answer: the input ended)"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("fernhold prefix: 1 form: 0 changed, 0 unchanged, 1 failed\n"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(Read("About.dfm"), aboutDfm);
    // The input ends after the main form's first answer: what was answered is done, the
    // rest is named.
    r = Prefix({"--table", "t.pre", "--write", "Notepad.dpr"}, "y\n");
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_NE(r.Out.find("Main.dfm: Button1 -> btnButton1\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Err.find("Main.dfm: Button2 kept (no answer: the input ended)"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("About.dfm: Button1 kept (no answer: the input ended)"), std::string::npos) << r.Err;
    EXPECT_NE(Read("Main.dfm").find("object btnButton1: TButton"), std::string::npos);
    EXPECT_NE(Read("Main.pas").find("btnButton1: TButton;"), std::string::npos);
    EXPECT_EQ(Read("About.dfm"), aboutDfm);
}

TEST_F(CliPrefix, ThePromptTakesCaptionsInAnyCaseAndYesOrNo) {
    // "ok" for Ok, "y" for Ok, "n" for Cancel; the prompt lists what it takes.
    Result r = Prefix({"--table", "t.pre", "--write", "Notepad.dpr"}, "ok\ny\nn\nCANCEL\n");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Cutting at the first "saved" leaves just the rename lines, so the declined Memo1 and the
    // about form's Button1 would show up here if they had been renamed.
    EXPECT_EQ(r.Out.substr(0, r.Out.find("saved")),
              "Main.dfm: Button1 -> btnButton1\nMain.dfm: Button2 -> btnButton2\n");
    EXPECT_NE(r.Err.find("Answer with a button (Ok, Cancel) or y = Ok, n = Cancel,"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("No control"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("fernhold prefix: 2 forms: 1 changed, 1 unchanged, 0 failed\n"), std::string::npos) << r.Err;
}

TEST_F(CliPrefix, AFormTheProjectNamesWithoutItsFileFailsTheRun) {
    // A comment after a unit without "in" names no form: nothing is missing.
    Write("P.dpr",
          "program P;\r\nuses\r\n  Forms { you can add units after this },\r\n  Main in 'Main.pas' {MainForm};\r\n"
          "begin\r\nend.\r\n");
    Result r = Prefix({"--table", "t.pre", "--check", "P.dpr"});
    EXPECT_EQ(r.Status, 1) << r.Err;
    // Err is compared whole, so a stray complaint about the commented Forms entry would fail the
    // test.
    EXPECT_EQ(r.Err, "fernhold prefix: 1 form: 1 would change, 0 unchanged, 0 failed\n");

    // Only the form file goes; its unit stays, so the project entry still resolves and the form
    // itself is what is missing.
    fs::remove(dir_ / "About.dfm");  // Notepad.dpr: About in 'About.pas' {AboutBox}
    const std::string message =
        "Notepad.dpr names the form AboutBox of About.pas, but About.dfm is missing (the form "
        "was left out)";
    r = Prefix({"--table", "t.pre", "--check", "Notepad.dpr"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
    EXPECT_NE(r.Out.find("Main.dfm: Button1 lacks its prefix"), std::string::npos) << r.Out;
    r = Prefix({"--table", "t.pre", "--yes", "--write", "Notepad.dpr"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
    // The missing form is part of the total: one changed and one failed make two, and the main
    // form is saved all the same.
    EXPECT_NE(r.Err.find("fernhold prefix: 2 forms: 1 changed, 0 unchanged, 1 failed\n"), std::string::npos) << r.Err;
    EXPECT_NE(Read("Main.dfm").find("object btnButton1: TButton"), std::string::npos);
}

}  // namespace
