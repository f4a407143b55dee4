// fernhold ide driven as a script drives it: commands on standard input or from --script,
// each shown after its prompt, dialogs answered from the next lines; and the README's
// session transcript, run as it stands.
#include <sstream>

#include "tests/app/CliFixture.h"

namespace {

namespace fs = std::filesystem;
using clitest::Result;

// Plays whole sessions of the ide command: a script goes in as standard input or as a --script
// file, and the tests compare the echoed prompts and answers, the error text, the exit status and
// the files left on disk. Session adds the test's store and the test kit's add-in; tests that need
// other arguments call Run directly. A failed command does not end a session: the following ones
// still run, and the status is 2 at the end. Example files are copied into the test's folder
// first, as sessions edit and save them.
const std::string TestKit = std::string(FH_BIN_DIR) + "/libfernhold_testkit.so";

class CliIde : public clitest::CliTest {
protected:
    // Keeps the folder's name and layout, so that scripts can name files such as
    // examples/Notepad/Main.pas relative to the folder the program runs in.
    void CopyExamples() const {
        fs::copy(std::string(FH_SOURCE_DIR) + "/examples", dir_ / "examples", fs::copy_options::recursive);
    }
    // A session of the test kit's add-in (probe experts, no prefix expert asking questions).
    Result Session(const std::string& commands, std::vector<std::string> args = {}) const {
        args.insert(args.begin(), {"ide", "--registry", store_, "--addin", TestKit});
        return Run(args, commands);
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// The transcript of the README's section on `fernhold ide`: its command line, the lines
// typed (after a prompt) and the whole output.
struct TTranscript {
    std::vector<std::string> Args;
    std::string Input;
    std::string Output;
};

TTranscript ReadmeTranscript() {
    std::string readme = clitest::Slurp(fs::path(FH_SOURCE_DIR) / "README.md");
    size_t section = readme.find("### `fernhold ide`");
    size_t start = readme.find("```\n$ fernhold ide ", section);
    // start + 4 skips the three backquotes and the line break, so the text begins at the dollar
    // sign; end stands on the line break before the closing fence.
    size_t end = readme.find("\n```", start + 4);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that has a result.
    EXPECT_NE(section, std::string::npos);
    EXPECT_NE(start, std::string::npos);
    std::istringstream lines(readme.substr(start + 4, end - start - 4));
    TTranscript t;
    std::string line;
    std::getline(lines, line);
    // The dollar sign and the program name are dropped and the rest is split at blanks without
    // regard to quotes, so the README's command line has to do without quoted arguments.
    std::istringstream words(line.substr(std::string("$ fernhold ").size()));
    for (std::string w; words >> w;) t.Args.push_back(w);
    while (std::getline(lines, line)) {
        t.Output += line + "\n";
        // What follows a prompt was typed: "> ok" adds "ok" to the input, while the full line
        // stays in the output, as the program echoes what it reads. A line of plain output
        // beginning with "> " would count as typed too, so the transcript has to do without one.
        for (const std::string prompt : {"fernhold> ", "> "})
            if (line.rfind(prompt, 0) == 0) {
                t.Input += line.substr(prompt.size()) + "\n";
                break;
            }
    }
    return t;
}

TEST_F(CliIde, TheReadmeTranscriptRunsAsItStands) {
    CopyExamples();
    TTranscript t = ReadmeTranscript();
    // The README names a store of its own; the value after --registry is replaced, so the run
    // starts from the test's empty store.
    auto registry = std::find(t.Args.begin(), t.Args.end(), "--registry");
    ASSERT_NE(registry, t.Args.end());
    *(registry + 1) = store_;
    Result r = Run(t.Args, t.Input);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, t.Output);
    // What the dialog's OK stored, read back from the store by another run.
    EXPECT_EQ(Run({"config", "get", "PrefixExpert", "Active", "--registry", store_}).Out, "0\n");
    // Shift 8192, Ctrl 16384 and Q 81 make 24657, the stored number.
    EXPECT_EQ(Run({"config", "get", "QuotedStrExpert", "ShortCut", "--registry", store_}).Out,
              std::to_string(0x2000 | 0x4000 | 'Q') + "\n");
}

TEST_F(CliIde, TheEditorsCursorBlockBookmarksAndClipboard) {
    Write("Unit1.pas", "unit Unit1;\r\ninterface\r\nimplementation\r\nend.\r\n");
    Result r = Session(
        "open Unit1.pas\n"
        "goto 2:3\n"
        "show 3\n"
        "mark 1:1 1:5\n"
        "mark\n"
        "action EditCopyCommand\n"
        "clipboard\n"
        "goto 3:1\n"
        "type {x}\\n\n"
        "bookmark 0\n"
        "bookmark 15\n"
        "bookmark 19\n"
        "bookmark 20\n"
        "goto 9\n"
        "bookmarks\n"
        "goto 3:1\n"
        "bookmark 15\n"
        "bookmarks\n"
        "save\n"
        "save\n"
        "quit\n");
    EXPECT_EQ(r.Status, 2);  // two commands failed
    EXPECT_EQ(r.Err,
              "error: Bookmarks are numbered 0 to 19\n"
              "error: Line 9 is past the end (6 lines)\n");  // the line after the last line end counts
    EXPECT_TRUE(Has(r.Out,
                    "fernhold> show 3\n"
                    "Unit1.pas  line 2 of 5, column 3\n"
                    "  1  unit Unit1;\n"
                    "> 2  interface\n"
                    "  3  implementation\n"))
        << r.Out;
    EXPECT_TRUE(Has(r.Out, "fernhold> mark\nblock 1:1 to 1:5\n")) << r.Out;
    // A block's end column is not part of it: 1:1 to 1:5 copies the four letters in columns 1 to
    // 4.
    EXPECT_TRUE(Has(r.Out, "fernhold> clipboard\nunit\n")) << r.Out;
    // The bookmarks move with the line they are on; 15 was toggled off on its line.
    EXPECT_TRUE(Has(r.Out,
                    "fernhold> bookmarks\n"
                    "0 4 1\n"
                    "15 4 1\n"
                    "19 4 1\n"
                    "fernhold> goto 3:1\n"
                    "fernhold> bookmark 15\n"
                    "bookmark 15 at 3:1\n"))
        << r.Out;
    EXPECT_TRUE(Has(r.Out, "fernhold> save\nsaved Unit1.pas\nfernhold> save\nnothing to save in Unit1.pas\n")) << r.Out;
    EXPECT_EQ(Read("Unit1.pas"), "unit Unit1;\r\ninterface\r\n{x}\r\nimplementation\r\nend.\r\n");
}

TEST_F(CliIde, LocalMenusPopUpAndTheirItemsRunByCaptionPath) {
    CopyExamples();
    Result r = Session(
        "popup editor\n"
        "open examples/Notepad/Main.pas\n"
        "popup editor\n"
        "goto 5:1\n"
        "do Toggle Bookmarks/Bookmark 7\n"
        "bookmarks\n"
        "popup tab\n"
        "popup inspector\n"
        "select Button1\n"
        "files\n"
        "popup designer\n"
        "do Text DFM\n"
        "do No/Such/Item\n"
        "open examples/Notepad/TextUtils.pas\n"
        "popup designer\n");
    EXPECT_EQ(r.Status, 2);
    // Three errors in the order of their commands: the popup before a file is open, the path
    // without an item, and the unit without a form. The exact match also shows that the same popup
    // works once Main.pas is open.
    EXPECT_EQ(r.Err,
              "error: No edit window is open\n"
              "error: No menu item is at No/Such/Item\n"
              "error: examples/Notepad/TextUtils.pas has no form\n");
    EXPECT_TRUE(Has(r.Out, "EditorLocalMenu of Editor:\n  Close Page  [ClosePageItem]\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "    Bookmark 7  [ToggleBookmark7]\n"));
    // Bookmark number, line and column: the menu item set number 7 at the cursor, 5:1.
    EXPECT_TRUE(Has(r.Out, "fernhold> bookmarks\n7 5 1\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "EditorLocalMenu of TabControl:\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "LocalPopupMenu of PropertyInspector:\n  Expand  [ExpandItem]\n")) << r.Out;
    // Selecting in the designer brings the form to the front; its menu pops up for the selection.
    EXPECT_TRUE(Has(r.Out,
                    "selected Button1\nfernhold> files\nedit window 1 (front):\n"
                    "  > Main          examples/Notepad/Main.pas\n"
                    "in front: examples/Notepad/Main.dfm\n"))
        << r.Out;
    EXPECT_TRUE(Has(r.Out, "(unnamed menu) of Button1:\n  Align To Grid  [AlignToGridItem]\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "  Text DFM  [TextDFMItem]  (checked)\n")) << r.Out;
}

TEST_F(CliIde, TheDesignersDropRenameAndDeleteAreSavedAsAPair) {
    CopyExamples();
    const std::string script =
        "open examples/Notepad/Main.pas\n"
        "drop TButton Panel1\n"
        "rename Button3 btnGo\n"
        "delete Label1 NoSuchComponent\n"
        "delete Label1\n"
        "rename Edit1 Edit2\n"
        "select btnGo Edit2\n"
        "components\n"
        "save\n"
        "quit\n";
    Result r = Session(script);
    EXPECT_EQ(r.Status, 2);  // the delete naming a component the form does not have
    // One error for two deletes: the first names an unknown component and removes nothing at all,
    // which is why the second still finds Label1.
    EXPECT_EQ(r.Err, "error: The form MainForm has no component named NoSuchComponent\n");
    EXPECT_TRUE(Has(r.Out,
                    "dropped Button3: TButton\n"
                    "fernhold> rename Button3 btnGo\nrenamed Button3 to btnGo\n"))
        << r.Out;
    // The star marks the selected components; the dropped button comes last among the panel's
    // children.
    EXPECT_TRUE(Has(r.Out,
                    "    Panel1: TPanel\n*     Edit2: TEdit\n      Button1: TButton\n"
                    "      Button2: TButton\n*     btnGo: TButton\n"))
        << r.Out;
    EXPECT_TRUE(Has(r.Out, "saved examples/Notepad/Main.dfm\nsaved examples/Notepad/Main.pas\n")) << r.Out;
    // The bytes on disk, and the files opened again.
    const std::string form = Read("examples/Notepad/Main.dfm"), unit = Read("examples/Notepad/Main.pas");
    EXPECT_TRUE(Has(form, "    object btnGo: TButton\r\n"));
    EXPECT_TRUE(Has(form, "    object Edit2: TEdit\r\n"));
    EXPECT_FALSE(Has(form, "Label1"));
    EXPECT_TRUE(Has(unit, "    btnGo: TButton;\r\n"));
    EXPECT_TRUE(Has(unit, "    Edit2: TEdit;\r\n"));
    EXPECT_FALSE(Has(unit, "Label1"));
    // A new process starts without a selection, so the lines expected here carry no star.
    Result again = Session("open examples/Notepad/Main.pas\ncomponents\n");
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_TRUE(Has(again.Out,
                    "      Edit2: TEdit\n      Button1: TButton\n      Button2: TButton\n"
                    "      btnGo: TButton\n"))
        << again.Out;
}

TEST_F(CliIde, QuitOffersEachChangedFileForSaving) {
    const std::string original = "unit Unit1;\r\nend.\r\n";
    // Answers continue the script after its quit; a null Saved means that the file must be
    // unchanged.
    const struct {
        const char* Answers;
        const char* Saved;
        const char* Err;
    } cases[] = {
        {"cancel\nfiles\nquit\nno\n", nullptr, ""},  // Cancel goes back to the prompt
        {"yes\n", "x\r\nunit Unit1;\r\nend.\r\n", ""},
        {"", nullptr, "not saved: Unit1.pas\n"},  // the end of input: nobody is asked
    };
    for (const auto& c : cases) {
        // Written anew for each case, because the one answered with yes changes the file.
        Write("Unit1.pas", original);
        Result r = Session(std::string("open Unit1.pas\ntype x\\n\nquit\n") + c.Answers);
        EXPECT_EQ(r.Err, c.Err) << c.Answers;
        EXPECT_EQ(Read("Unit1.pas"), c.Saved ? c.Saved : original) << c.Answers;
        EXPECT_TRUE(Has(r.Out, "fernhold> quit\nConfirm: Save changes to Unit1.pas?\n")) << r.Out;
        if (std::string(c.Answers).rfind("cancel", 0) == 0) {
            EXPECT_TRUE(Has(r.Out,
                            "> cancel\nfernhold> files\nedit window 1 (front):\n"
                            "  > Unit1         Unit1.pas  (modified)\n"))
                << r.Out;
        }
    }
}

TEST_F(CliIde, TheConfigurationDialogRefusesOneShortcutForTwoExpertsAndStoresWhatOkApplies) {
    // btnButton5 opens a second dialog for the shortcut of the selected expert, so the first ok
    // closes that one. After the second shortcut two oks follow: one for the small dialog, one for
    // the configuration, which is refused and stays open. The script then clears the shortcut of
    // entry 4, switches Probe Two off, goes to the enhancement's page, ticks its box, has ? print
    // the dialog and closes it with ok.
    const std::string script =
        "do Fernhold/Configuration...\n"
        "lvExperts = Probe Two\n"
        "btnButton5\n"
        "hkHotKey = Ctrl+Q\n"
        "ok\n"
        "lvExperts = 4\n"
        "btnButton5\n"
        "hkHotKey = Ctrl+Q\n"
        "ok\n"
        "ok\n"
        "lvExperts = 4\n"
        "btnButton5\n"
        "hkHotKey = None\n"
        "ok\n"
        "lvExperts[2]\n"
        "IDE Enhancements\n"
        "Probe Two\n"
        "ckbProbeEnhTwo\n"
        "?\n"
        "ok\n"
        "quit\n";
    Result r = Run({"ide", "--registry", store_, "--addin", TestKit, "--script", Write("config.txt", script)});
    // A refused ok is not a failed command, so the status stays 0.
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The refusal is shown as the IDE shows an error, and the dialog stays for the next answers.
    EXPECT_TRUE(Has(r.Out,
                    "> ok\nDelphi 5: The shortcut Ctrl+Q is given to both \"Probe Two\" and \"probe one\"; "
                    "give one of them another shortcut.\n> lvExperts = 4\n"))
        << r.Out;
    EXPECT_TRUE(Has(r.Out,
                    "  pages: TabSheet1 Experts  *TabSheet2 IDE Enhancements\n"
                    "    pages: Probe  *Probe Two\n"
                    "      [x] ckbProbeEnhTwo  Probe Two setting\n"))
        << r.Out;
    // Ctrl 16384 and Q 81 give 16465 for Probe Two; None is stored as 0.
    const std::pair<std::vector<std::string>, std::string> stored[] = {
        {{"ProbeTwo", "Active"}, "0\n"},
        {{"ProbeTwo", "ShortCut"}, std::to_string(0x4000 | 'Q') + "\n"},
        {{"ProbeLower", "ShortCut"}, "0\n"},
        {{"ProbeEnhTwo", "Setting"}, "1\n"},
    };
    for (const auto& [value, expected] : stored)
        EXPECT_EQ(Run({"config", "get", value[0], value[1], "--registry", store_}).Out, expected) << value[0];
}

TEST_F(CliIde, WhatCannotStartIsBadUsage) {
    const struct {
        std::vector<std::string> Args;
        const char* Err;
    } cases[] = {
        {{"ide", "--registry", "", "--script", "x"}, "--registry needs"},
        {{"ide", "--script", "no-such-script.txt"}, "Cannot read the script no-such-script.txt"},
        {{"ide", "NoSuchProject.dpr"}, "error: Cannot open file"},
        {{"ide", "one.dpr", "two.dpr"}, "unexpected argument 'two.dpr'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        // The first case brings its own empty --registry, which is what it tests; the others get
        // the test's store added.
        if (std::find(args.begin(), args.end(), "--registry") == args.end())
            args.insert(args.end(), {"--registry", store_});
        Result r = Run(args, "quit\n");
        EXPECT_EQ(r.Status, 2) << c.Err;
        EXPECT_TRUE(Has(r.Err, c.Err)) << r.Err;
    }
    // A dialog that meets the end of input is cancelled, and the script counts as failed.
    Result ended = Session("do Fernhold/Configuration...\nlvExperts[1]\n");
    EXPECT_EQ(ended.Status, 2);
    EXPECT_TRUE(Has(ended.Out, "> lvExperts[1]\n> \n(end of input: cancelled)\n")) << ended.Out;
    // The change made by lvExperts[1] went away with the cancelled dialog, so the stored value is
    // still 1.
    EXPECT_EQ(Run({"config", "get", "ProbeOne", "Active", "--registry", store_}).Out, "1\n");

    Result help = Session("help\nhelp goto\nfrobnicate\n");
    EXPECT_EQ(help.Status, 2);
    EXPECT_EQ(help.Err, "error: Unknown command 'frobnicate'; help lists the commands\n");
    EXPECT_TRUE(Has(help.Out, "  goto LINE[:COL]                 move the cursor (1-based)\n")) << help.Out;
}

}  // namespace
