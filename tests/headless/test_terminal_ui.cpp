// The interactive driver: a dialog shown on a terminal and answered by typing.
#include <gtest/gtest.h>

#include <sstream>

#include "headless/ui/TerminalUI.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

using namespace vcl;

// The tests here share one small demo form: two radio buttons, a check box, an edit field and the
// buttons OK and Cancel. Each test types lines at it through a terminal driver, then checks three
// things: the modal result, the state the controls were left in, and the text printed. The form
// and the output stream last for a whole test, so what one run clicks or prints is still there in
// the next.
class TerminalUI : public ::testing::Test {
protected:
    void SetUp() override {
        // The application comes first because it is the owner passed to the form, and the form is
        // the owner passed to the controls. The fixture therefore keeps plain pointers to them and
        // deletes none itself.
        app_ = std::make_unique<TApplication>();
        form_ = new TForm(app_.get());
        form_->SetName("FormDemo");
        form_->SetCaption("Comment Striper");
        file_ = Radio("rbFile", "&Current file");
        project_ = Radio("rbProject", "Current project");
        // One radio button starts checked so that a test can see choosing the other one clear it.
        file_->SetChecked(true);
        todo_ = new TCheckBox(form_);
        todo_->SetName("cbTodo");
        todo_->SetCaption("Remove TODO");
        todo_->SetParent(form_);
        filter_ = new TEdit(form_);
        filter_->SetName("edFilter");
        filter_->SetParent(form_);
        ok_ = Button("btnOK", "OK", mrOk);
        // The default button is the one an empty line presses.
        ok_->SetDefault(true);
        Button("btnCancel", "Cancel", mrCancel);
    }

    TRadioButton* Radio(const char* name, const char* caption) {
        auto* r = new TRadioButton(form_);
        r->SetName(name);
        r->SetCaption(caption);
        r->SetParent(form_);
        return r;
    }
    TButton* Button(const char* name, const char* caption, TModalResult result) {
        auto* b = new TButton(form_);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetModalResult(result);
        b->SetParent(form_);
        return b;
    }
    // Shows the form once, with `typed` as everything the user will enter. The driver is not
    // handed to the form: constructing it is enough for ShowModal to be answered by it, so it has
    // to exist before that call. Input and driver are new for each run, while the output goes on
    // collecting in out_.
    TModalResult Run(const std::string& typed, bool* inputEnded = nullptr) {
        std::istringstream in(typed);
        headless::TTerminalUIDriver driver(in, out_);
        // The same form is shown many times, so the result of an earlier run is cleared before the
        // next.
        form_->SetModalResult(mrNone);
        TModalResult result = form_->ShowModal();
        // Must be asked here, as the driver is gone once this method returns.
        if (inputEnded) *inputEnded = driver.InputEnded();
        return result;
    }

    std::unique_ptr<TApplication> app_;
    TForm* form_ = nullptr;
    TRadioButton *file_ = nullptr, *project_ = nullptr;
    TCheckBox* todo_ = nullptr;
    TEdit* filter_ = nullptr;
    TButton* ok_ = nullptr;
    // Grows over all runs of a test. A test that needs to know which run printed a text empties it
    // first with str("").
    std::ostringstream out_;
};

TEST_F(TerminalUI, ShowsTheControlsAndActsOnTheAnswers) {
    // In order: click the radio button, tick the box, type "*.pas" into the field, get an unknown
    // name refused, and press the default OK with the empty line. The refused line does not end
    // the dialog or undo earlier answers.
    EXPECT_EQ(Run("rbProject\ncbTodo\nedFilter=*.pas\nnoSuchThing\n\n"), mrOk);
    EXPECT_TRUE(project_->Checked());
    EXPECT_FALSE(file_->Checked());
    EXPECT_TRUE(todo_->Checked());
    EXPECT_EQ(filter_->Text(), "*.pas");
    std::string shown = out_.str();
    // rfind with position 0 can match only at the very start, so this checks that the dialog is
    // printed first, in its state before any answer. The "&" of "&Current file" is dropped, and an
    // empty field shows as ''.
    EXPECT_EQ(shown.rfind("== Comment Striper ==\n"
                          "  (*) rbFile  Current file\n"
                          "  ( ) rbProject  Current project\n"
                          "  [ ] cbTodo  Remove TODO\n"
                          "  edFilter = ''\n"
                          "  <btnOK> OK (default)   <btnCancel> Cancel\n",
                          0),
              0u)
        << shown;
    // Starting the pattern at the button row proves that the help follows the dialog directly.
    // With no Yes or No button on the form, y and n stand for OK and Cancel.
    EXPECT_NE(shown.find("  <btnOK> OK (default)   <btnCancel> Cancel\n"
                         "Answer with a button (OK, Cancel) or y = OK, n = Cancel, a control's name to click it, "
                         "NAME=TEXT to type into it, an empty line for OK, ? to see the dialog again; the end of "
                         "input cancels.\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("No control or button is named 'noSuchThing'. Answer with a button"), std::string::npos);
}

TEST_F(TerminalUI, ButtonsAnswerToTheirCaptionsInAnyCaseAndToYAndN) {
    const struct {
        const char* Typed;
        TModalResult Result;
    } cases[] = {{"ok\n", mrOk},    {"CANCEL\n", mrCancel}, {"  Ok \n", mrOk}, {"y\n", mrOk},
                 {"N\n", mrCancel}, {"yes\nbtnOK\n", mrOk}};  // "yes" is no caption here: asked again
    // Blanks around the word and its case make no difference: "  Ok " and "CANCEL" both press
    // their buttons.
    for (const auto& c : cases) EXPECT_EQ(Run(c.Typed), c.Result) << c.Typed;
    // A disabled button is not pressed by its caption either.
    ok_->SetEnabled(false);
    // The first line is refused and the dialog stays open, so it is the second line that gives
    // mrCancel.
    EXPECT_EQ(Run("ok\nCancel\n"), mrCancel);
    // The refusal gives the control's name, although its caption was typed.
    EXPECT_NE(out_.str().find("btnOK is disabled."), std::string::npos);
    // Needed again by the runs below, which use the same form.
    ok_->SetEnabled(true);

    // With Yes and No buttons, y and n are theirs; a caption two buttons share presses neither.
    Button("btnYes", "&Yes", mrYes);
    Button("btnNo", "No", mrNo);
    // From here two buttons read "OK", so only their names tell them apart.
    Button("btnOK2", "OK", mrOk);
    EXPECT_EQ(Run("y\n"), mrYes);
    EXPECT_EQ(Run("n\n"), mrNo);
    // Emptied so that the texts searched for below can only come from the next run.
    out_.str("");
    EXPECT_EQ(Run("ok\nbtnOK2\n"), mrOk);
    EXPECT_NE(out_.str().find("No control or button is named 'ok'"), std::string::npos) << out_.str();
    // The list of captions keeps both OK entries, even though that word now presses neither.
    EXPECT_NE(out_.str().find("(OK, Cancel, Yes, No, OK) or y = Yes, n = No,"), std::string::npos) << out_.str();
}

TEST_F(TerminalUI, TheEndOfInputCancelsAndIsKnown) {
    bool ended = false;
    EXPECT_EQ(Run("rbProject\n", &ended), mrCancel);
    EXPECT_TRUE(ended);
    EXPECT_NE(out_.str().find("(end of input: cancelled)"), std::string::npos);
    // The typed text is used up here too, but OK closes the dialog before more is asked for.
    // InputEnded tells that an answer was needed and none was left, not merely that nothing
    // remains.
    EXPECT_EQ(Run("btnOK\n", &ended), mrOk);
    EXPECT_FALSE(ended);
}

TEST_F(TerminalUI, EndOfInputCancelsAndDisabledControlsRefuse) {
    todo_->SetEnabled(false);
    // The click is refused and then the input runs out, which is what cancels. The run below gets
    // the same result from the Cancel button itself.
    EXPECT_EQ(Run("cbTodo\n"), mrCancel);
    EXPECT_FALSE(todo_->Checked());
    EXPECT_NE(out_.str().find("cbTodo is disabled."), std::string::npos);
    EXPECT_EQ(Run("btnCancel\n"), mrCancel);
}

TEST_F(TerminalUI, MessageBoxesTakeAWordOrItsBeginning) {
    struct Case {
        unsigned Flags;
        const char* Typed;
        int Answer;
    };
    // An empty line takes the default button: Yes for plain MB_YESNO, but the third button,
    // Cancel, with MB_DEFBUTTON3. "n" is enough for No, and "maybe" fits no button, so the box
    // asks again. A box with only OK answers IDOK even without input.
    for (Case c : {Case{win::MB_YESNO, "n\n", win::IDNO}, Case{win::MB_YESNO, "\n", win::IDYES},
                   Case{win::MB_YESNOCANCEL | win::MB_DEFBUTTON3, "\n", win::IDCANCEL},
                   Case{win::MB_YESNOCANCEL, "maybe\ncancel\n", win::IDCANCEL},
                   Case{win::MB_YESNO, "YES\n", win::IDYES}, Case{win::MB_OK, "", win::IDOK},
                   // The end of input cancels: Cancel, else No.
                   Case{win::MB_OKCANCEL, "", win::IDCANCEL}, Case{win::MB_YESNO, "", win::IDNO},
                   Case{win::MB_YESNOCANCEL, "maybe\n", win::IDCANCEL}}) {
        std::istringstream in(c.Typed);
        std::ostringstream out;
        headless::TTerminalUIDriver driver(in, out);
        EXPECT_EQ(app_->MessageBox("Save changes?", "Fernhold", c.Flags), c.Answer) << c.Typed;
        // A line that ends in a newline can be read without reaching eof, so eof is set only when
        // a further read found nothing, as after "maybe". The box with only OK is expected to
        // report false although its input is empty.
        EXPECT_EQ(driver.InputEnded(), c.Flags != win::MB_OK && in.eof()) << c.Typed;
    }
    std::istringstream in("");
    std::ostringstream out;
    headless::TTerminalUIDriver driver(in, out);
    // MessageDlg answers with mr values where MessageBox gives ID values; running out of input
    // picks Cancel here as well.
    EXPECT_EQ(MessageDlg("Replace?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, 0), mrCancel);
    EXPECT_TRUE(driver.InputEnded());
}

// A dialog of pages, a checked list, a hot-key field and a form shown in a page, as the
// configuration dialog has them; a handler that fails is reported and the dialog stays.
TEST_F(TerminalUI, ListsPagesHotKeysAndFormsInPagesAndAFailingHandler) {
    auto* pages = new TPageControl(form_);
    pages->SetName("pgcMain");
    pages->SetParent(form_);
    auto* first = new TTabSheet(form_);
    first->SetName("TabSheet1");
    first->SetCaption("&Experts");
    first->SetPageControl(pages);
    // The list sits on this page, so the page has to be the active one for the rows to be shown
    // and answered first.
    pages->SetActivePage(first);
    auto* list = new TListView(form_);
    list->SetName("lvRows");
    list->SetParent(first);
    list->SetCheckboxes(true);
    list->Columns().Add()->SetCaption("Name");
    list->Columns().Add()->SetCaption("Key");
    for (const char* caption : {"Alpha", "Beta"}) {
        TListItem* row = list->Items().Add();
        row->SetCaption(caption);
        row->SubItems().Add("None");
    }
    // Holds the handlers for the list and the failing button. They are bound to its address, so it
    // must stay alive while the dialog runs. DblClick reads the selected row, which means a row
    // has to be selected before the double click.
    struct TRecorder {
        std::vector<std::string> Seen;
        TListView* List;
        void DblClick(rtl::TObject*) { Seen.push_back("double click " + List->Selected()->Caption()); }
        void Fail(rtl::TObject*) { throw rtl::Exception("that went wrong"); }
    } recorder{{}, list};
    list->OnDblClick = rtl::TNotifyEvent::Bind<&TRecorder::DblClick>(&recorder);
    // A second tab without a name holds a form of its own, as an expert's settings page.
    auto* second = new TTabSheet(pages);
    // Without a name, the tab can be reached only by its caption, typed below as "settings".
    second->SetCaption("Settings");
    second->SetPageControl(pages);
    auto* page = new TForm(second);
    page->SetCaption("PageForm");
    page->SetParent(second);
    auto* setting = new TCheckBox(page);
    setting->SetName("ckbSetting");
    setting->SetCaption("A setting");
    setting->SetParent(page);
    page->SetVisible(true);
    auto* key = new THotKey(form_);
    key->SetName("hkKey");
    key->SetParent(form_);
    // The title is what stands before the message when a handler's exception is reported.
    app_->SetTitle("Delphi");
    // With mrNone the button does not close the dialog by itself, so the lines typed after it are
    // still read.
    auto* fail = Button("btnFail", "Fail", mrNone);
    fail->OnClick = rtl::TNotifyEvent::Bind<&TRecorder::Fail>(&recorder);
    // An action whose update runs whenever the loop idles.
    auto* actions = new TActionList(form_);
    auto* needsRow = new TAction(form_);
    needsRow->SetCaption("Use row");
    needsRow->SetActionList(actions);
    // Keeps the action enabled only while the list has a selected row. None is selected at first,
    // so the button starts out disabled.
    struct TUpdate {
        TListView* List;
        TAction* Action;
        void Run(rtl::TObject*) { Action->SetEnabled(List->Selected() != nullptr); }
    } update{list, needsRow};
    needsRow->OnUpdate = rtl::TNotifyEvent::Bind<&TUpdate::Run>(&update);
    // The caption is left empty because the button takes "Use row" from its action.
    auto* use = Button("btnUse", "", mrNone);
    use->SetAction(needsRow);

    // Checks row 2, selects Beta, and double-clicks it with the bare list name. Then Q is entered
    // as hot key, the failing button is pressed, and the second tab is opened and its box ticked.
    // Last, the key is changed, the dialog shown again with "?", the key cleared, and OK pressed.
    EXPECT_EQ(Run("lvRows[2]\nlvRows = beta\nlvRows\nhkKey = Q\nbtnFail\nsettings\nckbSetting\n"
                  "hkKey=Shift+Ctrl+F5\n?\nhkKey = none\nok\n"),
              mrOk);
    // Typed row numbers start at 1 and Item at 0, so lvRows[2] is Item(1).
    EXPECT_FALSE(list->Items().Item(0)->Checked());
    EXPECT_TRUE(list->Items().Item(1)->Checked());
    EXPECT_EQ(recorder.Seen, std::vector<std::string>{"double click Beta"});
    EXPECT_TRUE(setting->Checked());
    EXPECT_EQ(key->HotKey(), 0);
    const std::string shown = out_.str();
    // The list with its columns, and the button of the action disabled until a row is selected.
    EXPECT_NE(shown.find("  pages: *TabSheet1 Experts  Settings\n"
                         "    lvRows: Name | Key\n"
                         "      [ ] lvRows[1]  Alpha | None\n"
                         "      [ ] lvRows[2]  Beta | None\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("<btnUse> Use row  (disabled)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("LIST=ROW to click a row, LIST[ROW] to check it"), std::string::npos);
    // A bare key gets Alt, as the field's rules say; the failing handler is shown and the dialog goes on.
    EXPECT_NE(shown.find("Delphi: that went wrong\n"), std::string::npos) << shown;
    // The second tab shows the form inside it as its own controls, under their names.
    EXPECT_NE(shown.find("  pages: TabSheet1 Experts  *Settings\n"
                         "    [x] ckbSetting  A setting\n"),
              std::string::npos)
        << shown;
    // This value is replaced by "none" before the dialog closes, so only the printed text can show
    // that it was accepted.
    EXPECT_NE(shown.find("  hkKey = Shift+Ctrl+F5\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  hkKey = Alt+Q\n"), std::string::npos) << shown;
}

}  // namespace
