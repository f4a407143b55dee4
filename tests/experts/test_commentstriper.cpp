// The comment striper in this process: the expert on the headless IDE's editor buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "experts/source/FHCommentStriper.h"
#include "framework/controls/FHControls.h"
#include "headless/HeadlessIDE.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/ProjectFiles.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/Clipbrd.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"
#include "platform/TypInfo.h"

#include "tests/experts/StriperFixture.h"

namespace {

namespace fs = std::filesystem;

// Drives the comment striper over source files written into the fixture's directory and compares
// the editor buffer afterwards, byte for byte. Most tests are tables of small texts that go
// through Strip, which writes a file, opens it as a module, strips its editor and closes
// everything again. The others keep the editor open to look at undo steps, comment positions, the
// clipboard or saved settings. Tests of the menu command must queue a dialog answer before they
// execute the action, because the dialog is answered while that call is still running.
class Striper : public StriperFixture {
protected:
    // Binary mode keeps CR LF and lone LF exactly as the test wrote them, which the offset and
    // line-break checks rely on. The stream is a temporary, so the file is flushed and closed at
    // the end of that statement, before a caller opens the path.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The local module reference ends with this function and the caller gets a plain pointer to
    // the editor. Use it only while the module is still open in the IDE; after CloseAll it must
    // not be touched.
    headless::TSourceEditor* OpenUnit(const std::string& text, const std::string& name = "U.pas") {
        rtl::IPtr<headless::TModule> module = ide_->Modules().Open(WriteFile(name, text));
        return module->SourceEditor();
    }
    // Strips the text as one unit (or a file of that name) and answers the buffer afterwards.
    std::string Strip(const std::string& text, bool removeTodo = true, const std::string& name = "U.pas") {
        // The order matters: the options are set before the strip, and the text is copied out
        // before CloseAll takes the editor away. Closing also lets the next row of a table reuse
        // the name U.pas with other contents.
        headless::TSourceEditor* editor = OpenUnit(text, name);
        striper_->SetRemoveTodo(removeTodo);
        striper_->StripSourceEditor(rtl::IPtr<ota::IOTASourceEditor>(editor));
        std::string result = editor->Text();
        ide_->Modules().CloseAll();
        return result;
    }
    // The dialog's answer: this scope, to-do choice and syntax mode, then "Stripe".
    void AnswerDialog(int where, bool removeTodo, const std::string& mode = "") {
        // The lambda captures by value because it runs later, when the action shows its form and
        // these arguments are gone. The scope is an index into the radio names, so it must be 0, 1
        // or 2. An empty mode leaves the combo box as the dialog filled it. Clicking the button,
        // rather than returning a fixed result, runs the form's own handler.
        ui_.AnswerModal([where, removeTodo, mode](vcl::TCustomForm& form) {
            const char* radios[] = {"rbCurrFile", "rbAllProject", "rbAllGroup"};
            dynamic_cast<vcl::TRadioButton&>(*form.FindComponent(radios[where])).SetChecked(true);
            dynamic_cast<vcl::TCheckBox&>(*form.FindComponent("ckStripeTodo")).SetChecked(removeTodo);
            if (!mode.empty()) dynamic_cast<vcl::TComboBox&>(*form.FindComponent("cbMode")).SetText(mode);
            dynamic_cast<vcl::TButton&>(*form.FindComponent("btnStripe")).Click();
            return form.ModalResult();
        });
    }
    // The default of -1 tells a value that was never stored from a stored 0, which is also what a
    // false to-do choice reads as.
    static int Setting(const std::string& name) {
        vcl::TRegIniFile ini(fh::SettingsRootKey());
        return ini.ReadInteger("CommentStriper", name, -1);
    }
    // Adds the comparison's result, 1 for a modal form and 0 for any other record, so other
    // recorded dialogs do not count.
    int ModalForms() const {
        int n = 0;
        for (const auto& r : ui_.Records()) n += r.Kind == vcl::TRecordingUIDriver::TKind::ukModalForm;
        return n;
    }
};

// RemoveTodo comes last with a default so that tables which do not care about to-dos can leave it
// out of their rows.
struct Case {
    const char* What;
    std::string Text;
    std::string Expected;
    bool RemoveTodo = true;
};

// Whatever surrounds a comment stays, including blanks on both sides: "a (*) still *) b" becomes
// "a  b" with two blanks. That row also shows that the star of the opener cannot serve as the star
// of the closer, so the comment runs on to the second "*)".
TEST_F(Striper, OnlyTheCommentBytesGo) {
    const Case cases[] = {
        {"a line comment, its line break kept", "x := 1; // set x\r\ny", "x := 1; \r\ny"},
        {"a line comment before a lone line feed", "x := 1; // set x\ny", "x := 1; \ny"},
        {"a line holding only a comment leaves its indentation", "  { note }\r\nx", "  \r\nx"},
        {"a comment over lines goes whole", "a { x\r\n y }\r\nb", "a \r\nb"},
        {"a comment over lines with lone line feeds", "a (* x\n y *) b", "a  b"},
        {"a string holding braces stays", "s := '{ not a comment }';", "s := '{ not a comment }';"},
        {"a brace directive stays", "{$R *.res}\r\n", "{$R *.res}\r\n"},
        {"a blank before the dollar makes it a comment", "{ $R+ }x", "x"},
        {"a file ending in a line comment", "x // last", "x "},
        {"adjacent comments", "{a}{b}(*c*)//d\r\n", "\r\n"},
        {"(*) opens a comment", "a (*) still *) b", "a  b"},
        {"a brace comment holding a paren-star closer", "{ *) }x", "x"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's
    // description names the one that differed.
    for (const Case& c : cases) EXPECT_EQ(Strip(c.Text), c.Expected) << c.What;
}

TEST_F(Striper, ToDoCommentsStayOnlyWhenAsked) {
    const Case cases[] = {
        {"TODO", "// TODO: fix\r\n", "// TODO: fix\r\n", false},
        {"todo with owner", "{ todo -oMe : later }", "{ todo -oMe : later }", false},
        {"paren-star", "(* TODO *)", "(* TODO *)", false},
        {"percent form", "{%TODO x}", "{%TODO x}", false},
        {"a blank after the percent", "{ % TODO }", "", false},
        {"TODOS is another word", "// TODOS\r\n", "\r\n", false},
        {"TODO not first", "// see TODO\r\n", "\r\n", false},
        {"the word on the next line is not the comment's", "//  \r\nTodo := 1;", "\r\nTodo := 1;", false},
        {"removed when asked", "// TODO: fix\r\n{%TODO x}", "\r\n", true},
        // Each comment of a run is tested, not only the first.
        {"a to-do after a comment", "{a}{TODO x}", "{TODO x}", false},
        {"a to-do before a comment", "{TODO x}{a}", "{TODO x}", false},
        {"a to-do between comments", "{a}(*TODO*){b}", "(*TODO*)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Strip(c.Text, c.RemoveTodo), c.Expected) << c.What;
}

TEST_F(Striper, CompilerDirectivesStayInEveryForm) {
    const Case cases[] = {
        {"paren-star directive", "(*$R+*)x", "(*$R+*)x"},
        {"paren-star conditionals", "(*$IFDEF A*)a{x}(*$ENDIF*)", "(*$IFDEF A*)a(*$ENDIF*)"},
        {"paren-star directive over lines", "(*$IF A or\r\n B*){x}y", "(*$IF A or\r\n B*)y"},
        {"brace directive over lines", "{$IF A or\r\n B}{x}y", "{$IF A or\r\n B}y"},
        {"brace directive over lone line feeds", "{$IF A or\n B\n}x{y}", "{$IF A or\n B\n}x"},
        {"a directive between comments", "{a}(*$R+*){b}{$I x}{c}", "(*$R+*){$I x}"},
        {"a dollar and no letter is a comment", "(*$*)(*$1*)x", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(Strip(c.Text), c.Expected) << c.What;
}

// A comment separates tokens, so removing it may change what the compiler reads: "1{x}.5" would
// become the number 1.5, and "#13{x}10" the character code 1310. One blank then takes the
// comment's place. No blank is added where the tokens stay apart anyway, as in "x{x};", or where a
// blank or line break already stands beside the comment.
TEST_F(Striper, ABlankStaysWhereTheNeighboursWouldJoin) {
    const Case cases[] = {
        {"keywords", "begin{x}end", "begin end"},
        {"identifiers", "a{x}b", "a b"},
        {"assignment", "a :{x}= 1", "a : = 1"},
        {"not equal", "a <{x}> b", "a < > b"},
        {"a number and a fraction", "1{x}.5", "1 .5"},
        {"a number and a subrange is no join", "1{x}..2", "1..2"},
        // The scanner reads two bytes past a number ("1.." is "1" and ".."): so does the check.
        {"a bracket and a subrange's start is no join", "array[{c}1..2]", "array[1..2]"},
        {"subrange points", "1.{x}.2", "1. .2"},
        {"a paren and a star would open a comment", "({x}*", "( *"},
        {"two slashes would open a comment", "a /{x}/ b", "a / / b"},
        {"two strings would make one", "'a'{x}'b'", "'a' 'b'"},
        {"a character code and digits", "#13{x}10", "#13 10"},
        {"a run of comments keeps one blank", "a{x}(*y*){z}b", "a b"},
        {"a line comment before a line break", "begin//x\r\nend", "begin\r\nend"},
        {"a blank on one side", "begin {x}end", "begin end"},
        {"a symbol and a word", "x{x};y{y}:=1", "x;y:=1"},
        {"a word and a string", "a{x}'b'", "a'b'"},
    };
    for (const Case& c : cases) EXPECT_EQ(Strip(c.Text), c.Expected) << c.What;
}

// An unclosed comment does not hold back the ones before it: in "{a}x (* open" the first comment
// goes and the text from "(*" on stays. In "x (*)" the only star belongs to the opener, so that
// comment counts as unclosed too.
TEST_F(Striper, UnclosedCommentsStay) {
    // Deleting one would delete the code after the missing closer.
    const Case cases[] = {
        {"brace", "x := 1; { open\r\nend.\r\n", "x := 1; { open\r\nend.\r\n"},
        {"paren-star", "{a}x (* open\r\ny", "x (* open\r\ny"},
        {"paren-star opener only", "x (*)", "x (*)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Strip(c.Text), c.Expected) << c.What;
}

// In a project source the first brace comment with content after a unit's file name ties the unit
// to its form, so it has to survive. In "{AboutBox}{second}" only the first stays, and the comment
// after Forms goes because no file name precedes it. Directives, blank braces and paren-star
// comments are passed over without using up the marker: "{ }(*M*){MainForm}" still keeps
// {MainForm}.
TEST_F(Striper, AProjectSourceKeepsItsFormMarkersAsTheIDEReadsThem) {
    const struct {
        const char* What;
        const char* Name;
        std::string Text, Expected;
    } cases[] = {
        {"a program: the marker after each unit's file, nothing else", "P.dpr",
         "program P; { p }\r\nuses\r\n  Forms { you can add units after this },\r\n"
         "  Main in 'Main.pas' {MainForm}, { note }\r\n  About in 'About.pas' {AboutBox}{second},\r\n"
         "  Data in 'Data.pas' { DataModule1: TDataModule } // data\r\n  ;\r\n{ body }\r\nbegin\r\nend.\r\n",
         "program P; \r\nuses\r\n  Forms ,\r\n  Main in 'Main.pas' {MainForm}, \r\n  About in 'About.pas' {AboutBox},\r\n"
         "  Data in 'Data.pas' { DataModule1: TDataModule } \r\n  ;\r\n\r\nbegin\r\nend.\r\n"},
        {"directives, blank and paren-star comments are no markers", "P.dpr",
         "program P;\nuses Main in 'Main.pas' {$IFDEF X}{ }(*M*){MainForm}{$ENDIF};\nbegin\nend.\n",
         "program P;\nuses Main in 'Main.pas' {$IFDEF X}{MainForm}{$ENDIF};\nbegin\nend.\n"},
        {"a marker over two lines", "P.dpr", "program P;\nuses Main in 'Main.pas' {Main\nForm};\nbegin\nend.\n",
         "program P;\nuses Main in 'Main.pas' {Main\nForm};\nbegin\nend.\n"},
        {"a library", "L.dpr", "library L;\nuses A in 'A.pas' {AForm} {x};\nbegin\nend.\n",
         "library L;\nuses A in 'A.pas' {AForm} ;\nbegin\nend.\n"},
        {"a package: its contains clause", "K.dpk",
         "package K;\nrequires rtl { r };\ncontains\n  A in 'A.pas' {AForm} { x },\n  B { b };\nend.\n",
         "package K;\nrequires rtl ;\ncontains\n  A in 'A.pas' {AForm} ,\n  B ;\nend.\n"},
        {"only the first clause, before the main block", "P.dpr",
         "program P;\nuses A in 'A.pas' {AForm};\nbegin\n  for c in 'abc' {c} do;\nend.\n",
         "program P;\nuses A in 'A.pas' {AForm};\nbegin\n  for c in 'abc'  do;\nend.\n"},
        {"a Lazarus project source", "L.lpr",
         "program L;\nuses Interfaces, Forms, A in 'a.pas' {AForm} { x };\nbegin\nend.\n",
         "program L;\nuses Interfaces, Forms, A in 'a.pas' {AForm} ;\nbegin\nend.\n"},
        {"a program that is no project source of the IDE", "Prog.pas",
         "program Prog;\nuses A in 'A.pas' {AForm};\nbegin\nend.\n",
         "program Prog;\nuses A in 'A.pas' ;\nbegin\nend.\n"},
    };
    for (const auto& c : cases) {
        const std::string stripped = Strip(c.Text, true, c.Name);
        EXPECT_EQ(stripped, c.Expected) << c.What;
        // Prog.pas drops its marker on purpose, so comparing forms before and after would not hold
        // there. L.lpr gets the text comparison only.
        if (!fh::IsProjectSourceFile(c.Name) || std::string(c.Name) == "L.lpr") continue;
        // The IDE's project reader finds the same units with the same forms in both.
        auto forms = [&](const std::string& text) {
            std::vector<std::string> seen;
            // Joins unit and form name into one string, so a lost, changed or moved marker shows
            // up as a different list entry.
            for (const auto& unit : headless::ParseProjectSource(text, (dir_ / c.Name).string()).Units)
                seen.push_back(unit.Name + ":" + unit.FormName);
            return seen;
        };
        // The original text is the reference, not a fixed list, so what is checked is that
        // stripping makes no difference to the project reader.
        EXPECT_EQ(forms(stripped), forms(c.Text)) << c.What;
    }
}

// The mode decides where a comment ends. For "{ a { b } c }x" with nesting, the depth goes 1, 2,
// 1, 0 and "x" is left; without nesting the comment would end after b and leave " c }x" as code. A
// directive in the file wins over the mode of the run, and where the answer is not known the file
// is left whole rather than stripped in part.
TEST_F(Striper, CommentsAreReadAsTheModeOfTheFileSays) {
    const struct {
        const char* What;
        const char* Mode;
        std::string Text, Expected;
    } cases[] = {
        {"a mode directive in the file", "", "{$mode objfpc}{$H+}\n{ a { b } c }x", "{$mode objfpc}{$H+}\nx"},
        {"the directive wins over the mode of the run", "delphi", "{$MODE OBJFPC}{ a { b } c }x", "{$MODE OBJFPC}x"},
        {"the mode of the run", "objfpc", "{ a { b } c }x", "x"},
        {"read the Delphi way when the run says so", "delphi", "{ a { b }x", "x"},
        {"a Delphi mode directive", "", "{$mode delphi}{ a { b }x", "{$mode delphi}x"},
        {"nested paren-star comments", "fpc", "(* a (* b *) c *)x", "x"},
        {"the nested-comments switch", "delphi", "{$modeswitch nestedcomments}{ a { b } }x",
         "{$modeswitch nestedcomments}x"},
        {"a nested comment over lines", "objfpc", "a { x {\r\n y } z\r\n } b", "a  b"},
        {"an unclosed nested comment stays", "objfpc", "x { a { b }\r\ny", "x { a { b }\r\ny"},
        // Nobody said which mode: the whole file is left as it is.
        {"no mode: an opener inside a comment leaves the file", "", "{ z }{ a { b } c }x", "{ z }{ a { b } c }x"},
        {"no mode: so does one in a paren-star comment", "", "x // y\r\n(* a (* b *)", "x // y\r\n(* a (* b *)"},
        {"no mode: the other kind's opener is no question", "", "{ (* }(* { *)x", "x"},
        {"a comment before the mode directive is read without it", "", "{ a { b }\r\n{$mode objfpc}{ c }",
         "{ a { b }\r\n{$mode objfpc}{ c }"},
        // The compiler reads an included file where the directive stands; it may set the mode.
        {"a mode set by an included file", "", "{$I Mode.inc}{ a { b } c }x", "{$I Mode.inc}x"},
        {"an include that is not found may have set any mode", "objfpc", "{$I Gone.inc}{ a { b } c }x",
         "{$I Gone.inc}{ a { b } c }x"},
    };
    // The name on disk differs in letter case from the "Mode.inc" in the row, so the lookup has to
    // ignore case even on a file system that does not. The file opens with a comment, so its mode
    // directive is not the first thing in it. Gone.inc is not written, which is what its row
    // needs.
    WriteFile("mode.inc", "{ the project's mode }{$MODE OBJFPC}{$H+}\n");
    for (const auto& c : cases) {
        // Set for every row, so that no row depends on the mode of the row before it.
        striper_->SetMode(c.Mode);
        EXPECT_EQ(Strip(c.Text), c.Expected) << c.What;
    }
}

// A stretch is a run of adjacent comments removed together: the six comments here make four
// stretches. Each offset allows for what went before. {22} starts at 6 in the original, but {1}
// took out three bytes and left one blank, so it stands at 4 when its turn comes. (*333*) then
// goes at 6, and the last stretch of 18 bytes covers 8 to 26.
TEST_F(Striper, EveryStretchIsOneUndoStepAtItsShiftedOffset) {
    const std::string text = "a{1}b {22} c(*333*)\r\n{4444}{5}// 666666\r\nend";
    headless::TSourceEditor* editor = OpenUnit(text);
    striper_->StripSourceEditor(rtl::IPtr<ota::IOTASourceEditor>(editor));
    EXPECT_EQ(editor->Text(), "a b  c\r\n\r\nend");
    struct Expected {
        std::string Data;
        int Begin, End;
    };
    // Offsets in the buffer as it was when each stretch went.
    const Expected expected[] = {{"{1}", 1, 4}, {"{22}", 4, 8}, {"(*333*)", 6, 13}, {"{4444}{5}// 666666", 8, 26}};
    // ASSERT, because the loop below indexes four comments.
    ASSERT_EQ(striper_->CommentCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(striper_->Comments(i).Data(), expected[i].Data) << i;
        EXPECT_EQ(striper_->Comments(i).BeginPos(), expected[i].Begin) << i;
        EXPECT_EQ(striper_->Comments(i).EndPos(), expected[i].End) << i;
    }
    // The first stretch stood between a and b, which would have become one identifier.
    EXPECT_TRUE(striper_->Comments(0).KeepBlank());
    // Four steps although the first stretch also put in a blank: the deletion and its blank have
    // to share one undo step.
    EXPECT_EQ(editor->Buffer().UndoCount(), 4);
    // Undo answers false once nothing is left, and by then the buffer must be back to the original
    // bytes.
    while (editor->Undo()) {}
    EXPECT_EQ(editor->Text(), text);
}

TEST_F(Striper, TheClipboardHoldsTheTextAsItWas) {
    // A known value goes in first, so the final check cannot pass on something left on the
    // clipboard earlier.
    vcl::Clipboard().SetAsText("before");
    const std::string text = "unit U; { a }\r\ninterface // b\r\nend.";
    headless::TSourceEditor* editor = OpenUnit(text);
    striper_->StripSourceEditor(rtl::IPtr<ota::IOTASourceEditor>(editor));
    EXPECT_EQ(editor->Text(), "unit U; \r\ninterface \r\nend.");
    EXPECT_EQ(vcl::Clipboard().AsText(), text);
}

// A last line without a line break is backed up whole however long it is, past the
// columns a 16-bit position can hold.
TEST_F(Striper, TheClipboardHoldsALongLastLineWhole) {
    // The widths sit on both sides of the signed limit 32767 and the unsigned limit 65535, with
    // larger ones beyond each.
    for (size_t width : {32766u, 32767u, 32768u, 40000u, 65535u, 65536u, 70000u}) {
        SCOPED_TRACE(width);
        // The three bytes of "{b}" count towards the width, so the last line is exactly that long
        // before the strip and three bytes shorter after it.
        const std::string last = "{b}" + std::string(width - 3, 'x');
        const std::string text = "unit U; { a }\r\nimplementation\r\n" + last;
        vcl::Clipboard().SetAsText("before");
        // The modules are not closed between rounds, so each width gets a file name of its own.
        headless::TSourceEditor* editor = OpenUnit(text, "Long" + std::to_string(width) + ".pas");
        striper_->StripSourceEditor(rtl::IPtr<ota::IOTASourceEditor>(editor));
        EXPECT_EQ(editor->Text(), "unit U; \r\nimplementation\r\n" + last.substr(3));
        // Compared inside EXPECT_TRUE so that a mismatch prints a byte count instead of two texts
        // of up to 70000 characters.
        EXPECT_TRUE(vcl::Clipboard().AsText() == text) << vcl::Clipboard().AsText().size() << " bytes";
    }
}

TEST_F(Striper, ABinaryBufferIsLeftAlone) {
    // The explicit length of 8 is needed: built from the literal alone, the string would end at
    // the zero byte and hold only "{a}x".
    const std::string text = std::string("{a}x\0{b}", 8);
    headless::TSourceEditor* editor = OpenUnit(text);
    striper_->StripSourceEditor(rtl::IPtr<ota::IOTASourceEditor>(editor));
    EXPECT_EQ(editor->Text(), text);
    // Equal text is not enough; the buffer must not have been edited at all, or the IDE would
    // treat the file as changed.
    EXPECT_FALSE(editor->Modified());
}

TEST_F(Striper, ShiftFollowingCommentsMovesTheLaterOnes) {
    headless::TSourceEditor* editor = OpenUnit("{a}x{bb}y{ccc}");
    striper_->StripSourceEditor(rtl::IPtr<ota::IOTASourceEditor>(editor));
    ASSERT_EQ(striper_->CommentCount(), 3);
    // Called once more after the run, this moves the later comments back by the three bytes of {a}
    // and leaves {a} itself alone. No lower bound applies, so {bb} goes from 1 to -2, while {ccc}
    // goes from 3..8 to 0..5.
    striper_->ShiftFollowingComments(0);
    EXPECT_EQ(striper_->Comments(0).BeginPos(), 0);
    // After the run each stands where it went: {bb} at 1 (it left a blank), {ccc} at 3.
    EXPECT_EQ(striper_->Comments(1).BeginPos(), 1 - 3);
    EXPECT_EQ(striper_->Comments(2).BeginPos(), 3 - 3);
    EXPECT_EQ(striper_->Comments(2).EndPos(), 8 - 3);
    // With three comments the valid indexes are 0 to 2, so these are the nearest values outside on
    // either side.
    for (int index : {-1, 3}) {
        try {
            striper_->ShiftFollowingComments(index);
            // Reached only when no assertion was raised.
            ADD_FAILURE() << index;
        } catch (const rtl::EAssertionFailed& e) {
            EXPECT_EQ(e.AssertMessage(), "Comment Index out of range");
            EXPECT_EQ(e.Unit(), "FHCommentStriper");
        }
    }
}

TEST_F(Striper, ExpertTextsAndSettings) {
    vcl::TAction* action = striper_->GetAction();
    EXPECT_EQ(action->Caption(), "Comment Striper");
    EXPECT_EQ(action->Name(), "CommentAction");
    EXPECT_EQ(action->Hint(), "Comment Striper Expert");
    EXPECT_EQ(striper_->GetIDString(), "Fernhold.CommentStriper");
    EXPECT_EQ(striper_->GetIconName(), "IDI_Comment");
    // A scope of 0 is the current file, the same numbering AnswerDialog uses for its radio
    // buttons.
    striper_->LoadSettings();
    EXPECT_TRUE(striper_->RemoveTodo());
    EXPECT_TRUE(striper_->PromptOnStripe());
    EXPECT_EQ(striper_->Where(), 0);
    std::vector<std::string> names;
    // The property list is compared by name and order, so adding, renaming or reordering a
    // published property of TComment shows up here. KeepBlank can be read in code but is not among
    // them.
    for (const rtl::TPropInfo* p : rtl::GetPropList(fh::TComment::StaticClass())) names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "IsTodo", "BeginPos", "EndPos"}));
}

TEST_F(Striper, TheMenuCommandAsksSavesThenStrips) {
    headless::TSourceEditor* editor = OpenUnit("x := 1; { a } // TODO b\r\n");
    // With to-do removal off only { a } goes, and the blanks on both its sides stay, hence the two
    // blanks before the to-do in the result.
    AnswerDialog(0, false);
    striper_->GetAction()->Execute();
    EXPECT_EQ(editor->Text(), "x := 1;  // TODO b\r\n");
    // ASSERT, because the next line reads the first record.
    ASSERT_EQ(ModalForms(), 1);
    EXPECT_EQ(ui_.Records()[0].Caption, "Comment Striper");
    EXPECT_EQ(Setting("Where"), 0);
    EXPECT_EQ(Setting("RemoveTodo"), 0);
    EXPECT_FALSE(striper_->RemoveTodo());
    // The progress window goes with the run.
    for (int i = 0; i < vcl::Screen->FormCount(); ++i) EXPECT_NE(vcl::Screen->Forms(i)->Caption(), "Processing Files");

    // Cancel: nothing stripped, the settings as they were.
    editor->Undo();
    ui_.Answer(vcl::mrCancel);
    striper_->GetAction()->Execute();
    EXPECT_EQ(editor->Text(), "x := 1; { a } // TODO b\r\n");
    EXPECT_EQ(Setting("RemoveTodo"), 0);
}

TEST_F(Striper, TheDialogsModeIsTheRunsAndIsNotKept) {
    headless::TSourceEditor* editor = OpenUnit("x { a { b } c } y\r\n");
    AnswerDialog(0, true);  // no mode: the file is left as it is
    striper_->GetAction()->Execute();
    EXPECT_EQ(editor->Text(), "x { a { b } c } y\r\n");
    // The same text is run again with a mode chosen: the inner pair nests, so the comment now ends
    // at the second closing brace and goes whole.
    AnswerDialog(0, true, "ObjFPC");
    striper_->GetAction()->Execute();
    EXPECT_EQ(editor->Text(), "x  y\r\n");
    EXPECT_EQ(striper_->Mode(), "ObjFPC");
    // The next run's dialog starts from each file's own directive again.
    std::string shown = "?";
    // The combo box has to be read from inside the answer, while the form is showing. The text
    // starts as "?", so the check also notices when no dialog came up.
    ui_.AnswerModal([&](vcl::TCustomForm& form) {
        shown = dynamic_cast<vcl::TComboBox&>(*form.FindComponent("cbMode")).Text();
        return vcl::mrCancel;
    });
    striper_->GetAction()->Execute();
    EXPECT_EQ(shown, "From each file's {$mode} directive");
}

TEST_F(Striper, AClickWhileAStripRunsDoesNothing) {
    headless::TSourceEditor* editor = OpenUnit("a { x } b { y } c\r\n");
    // Two answers are queued for one expected dialog. The one left over at the end shows that the
    // second click never got as far as asking.
    AnswerDialog(0, true);
    AnswerDialog(0, true);  // would be taken by a second run
    std::string fileShown;
    // The progress window lets the host process messages: a shortcut pressed then.
    vcl::Application->Post([&] {
        // The progress window is found by its label, and the name it shows is kept for a check
        // after the run, when the window is gone.
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (auto* label = dynamic_cast<vcl::TControl*>(vcl::Screen->Forms(i)->FindComponent("lblFile")))
                fileShown = label->Caption();
        EXPECT_TRUE(striper_->Running());
        // Called from within the running strip. It has to return at once; a second pass would edit
        // the buffer while the first still holds offsets into it.
        striper_->GetAction()->Execute();
    });
    striper_->GetAction()->Execute();
    EXPECT_EQ(fileShown, editor->GetFileName());
    EXPECT_EQ(ModalForms(), 1);
    EXPECT_EQ(ui_.PendingAnswers(), 1);
    EXPECT_EQ(editor->Text(), "a  b  c\r\n");
    // One step for each of the two comments, so the buffer was stripped once.
    EXPECT_EQ(editor->Buffer().UndoCount(), 2);
    EXPECT_FALSE(striper_->Running());
}

// The scope takes in the project source itself and the files its uses clause names, then chooses
// by extension regardless of letter case: Inc.INC is stripped, while notes.txt keeps its braces
// although the project lists it.
TEST_F(Striper, ProjectScopeStripsOnlyObjectPascalSources) {
    WriteFile("A.pas", "unit A; { a }\ninterface\nimplementation\nend.\n");
    WriteFile("Inc.INC", "{ included }x\n");
    WriteFile("notes.txt", "keep { this }\n");
    rtl::IPtr<headless::TModule> project = ide_->Modules().Open(
        WriteFile("P.dpr", "program P; { p }\nuses A in 'A.pas', I in 'Inc.INC', N in 'notes.txt';\nbegin\nend.\n"));
    AnswerDialog(1, true);
    striper_->GetAction()->Execute();
    // A file without an open module yields a marker text, not a null access, so the checks below
    // also require each file to be open after the run, notes.txt included.
    auto text = [&](const std::string& name) {
        headless::TModule* m = ide_->Modules().Find((dir_ / name).string());
        return m ? m->SourceEditor()->Text() : "<not open>";
    };
    EXPECT_EQ(text("P.dpr"), "program P; \nuses A in 'A.pas', I in 'Inc.INC', N in 'notes.txt';\nbegin\nend.\n");
    EXPECT_EQ(text("A.pas"), "unit A; \ninterface\nimplementation\nend.\n");
    EXPECT_EQ(text("Inc.INC"), "x\n");
    EXPECT_EQ(text("notes.txt"), "keep { this }\n");
    EXPECT_EQ(Setting("Where"), 1);
}

}  // namespace
