// The standard controls where dialogs rely on their behaviour: typing into edits,
// radio buttons switching each other off, buttons ending modal runs, check boxes
// reporting changes, list selections, pages, progress bars and hot-key rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ActnList.h"
#include "platform/Clipbrd.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

using namespace vcl;

namespace {

// Counts the events a control reports.
struct TCounter {
    int Clicks = 0;
    // Keeps the text as it was at each report, so a test can check the values in between and not
    // just their number.
    std::vector<std::string> Texts;
    void Click(rtl::TObject*) { ++Clicks; }
    // The cast is unchecked, so this may be bound only to events whose sender is a TControl.
    void Change(rtl::TObject* sender) { Texts.push_back(static_cast<TControl*>(sender)->Text()); }
};

// ---- typing ----------------------------------------------------------------------------

struct TypingCase {
    const char* Name;
    const char* Text;
    // Offsets count from 0, and with no selection SelStart is the caret.
    int SelStart, SelLength;
    char Key;
    // 0 means no limit.
    int MaxLength;
    bool ReadOnly;
    const char* Expected;
    int ExpectedCaret;
};

class EditTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(EditTyping, ReplacesTheSelectionAtTheCaret) {
    const TypingCase& c = GetParam();
    TEdit edit(nullptr);
    // The text comes first because the selection is given in offsets into it.
    edit.SetText(c.Text);
    edit.SetMaxLength(c.MaxLength);
    edit.SetReadOnly(c.ReadOnly);
    edit.SetSelStart(c.SelStart);
    edit.SetSelLength(c.SelLength);
    edit.KeyPress(c.Key);
    EXPECT_EQ(edit.Text(), c.Expected);
    EXPECT_EQ(edit.SelStart(), c.ExpectedCaret);
    EXPECT_EQ(edit.SelLength(), 0);
}

// Typing over "bcd" in "abcdef" gives "aXef" with the caret behind the new letter, at 2. The limit
// applies to the resulting text, so a full edit refuses another letter but lets one be replaced.
// Backspace removes the selection if there is one, otherwise the character before the caret.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTyping,
    ::testing::Values(TypingCase{"AtCaret", "abcd", 2, 0, 'X', 0, false, "abXcd", 3},
                      TypingCase{"OverSelection", "abcdef", 1, 3, 'X', 0, false, "aXef", 2},
                      TypingCase{"AtEnd", "ab", 2, 0, 'c', 0, false, "abc", 3},
                      TypingCase{"BackspaceDeletesBeforeCaret", "abcd", 2, 0, '\b', 0, false, "acd", 1},
                      TypingCase{"BackspaceDeletesSelection", "abcd", 1, 2, '\b', 0, false, "ad", 1},
                      TypingCase{"BackspaceAtStartDoesNothing", "abcd", 0, 0, '\b', 0, false, "abcd", 0},
                      TypingCase{"MaxLengthRefuses", "abc", 3, 0, 'd', 3, false, "abc", 3},
                      TypingCase{"MaxLengthAllowsReplacing", "abc", 0, 1, 'z', 3, false, "zbc", 1},
                      TypingCase{"ReadOnlyRefuses", "abc", 1, 0, 'z', 0, true, "abc", 1},
                      TypingCase{"ControlCharacterIgnored", "abc", 1, 0, '\x01', 0, false, "abc", 1},
                      TypingCase{"EnterIgnoredInAnEdit", "abc", 1, 0, '\r', 0, false, "abc", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(EditKeyPress, TheHandlerMayChangeOrCancelTheKey) {
    TEdit edit(nullptr);
    struct THandler {
        void Key(rtl::TObject*, char& key) {
            // The key comes by reference, and 0 cancels it. The next test leaves 0 alone because
            // it lies outside a to z.
            if (key == 'x') key = 0;
            if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
        }
    } handler;
    edit.OnKeyPress = TKeyPressEvent::Bind<&THandler::Key>(&handler);
    for (char c : std::string("axb")) edit.KeyPress(c);
    EXPECT_EQ(edit.Text(), "AB");
    EXPECT_TRUE(edit.Modified());
}

TEST(EditKeyPress, TypingAndSettingTextReportChanges) {
    TEdit edit(nullptr);
    TCounter counter;
    edit.OnChange = rtl::TNotifyEvent::Bind<&TCounter::Change>(&counter);
    // Setting the text from code reports a change as typing does, but only if the text differs.
    edit.SetText("ab");
    edit.SetText("ab");  // unchanged: no report
    edit.SetSelStart(2);
    edit.KeyPress('c');
    edit.KeyPress('\b');
    EXPECT_EQ(counter.Texts, (std::vector<std::string>{"ab", "abc", "ab"}));
    EXPECT_EQ(edit.SelStart(), 2);
}

TEST(EditKeyPress, ClipboardKeysCutAndPasteWithinMaxLength) {
    TEdit edit(nullptr);
    edit.SetText("hello world");
    edit.SetSelStart(0);
    edit.SetSelLength(6);
    // The cut takes the first six characters, the blank included, and puts them on the clipboard,
    // from which the paste below reads.
    edit.KeyPress('\x18');  // Ctrl+X
    EXPECT_EQ(edit.Text(), "world");
    EXPECT_EQ(Clipboard().AsText(), "hello ");
    // "world" has 5 characters, so a limit of 8 leaves room for "hel". A paste that is too long is
    // cut short, not refused.
    edit.SetMaxLength(8);
    edit.SetSelStart(5);
    edit.KeyPress('\x16');  // Ctrl+V: only three characters fit
    EXPECT_EQ(edit.Text(), "worldhel");
}

TEST(Memo, EmptyLinesSurviveEveryWayOfFillingTheLines) {
    const std::vector<std::string> lines = {"a", "", "b", ""};
    TMemo added(nullptr);
    for (const std::string& l : lines) added.Lines().Add(l);
    TMemo assigned(nullptr);
    rtl::TStringList list;
    for (const std::string& l : lines) list.Add(l);
    assigned.SetLines(list);
    TMemo text(nullptr);
    // The first break after "b" ends that line and the second ends an empty one, which makes four
    // lines.
    text.Lines().SetText("a\r\n\r\nb\r\n\r\n");
    for (TMemo* memo : {&added, &assigned, &text}) {
        ASSERT_EQ(memo->Lines().Count(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(memo->Lines().Strings(i), lines[static_cast<size_t>(i)]) << i;
    }
    // A memo with one empty line must not be taken for a memo without lines.
    TMemo single(nullptr);
    single.Lines().Add("");
    EXPECT_EQ(single.Lines().Count(), 1);
}

TEST(Memo, LinesAndTextAreOneValue) {
    TMemo memo(nullptr);
    memo.Lines().Add("one");
    memo.Lines().Add("two");
    // Here no break follows the last line, unlike TStringList's Text, which ends with one.
    EXPECT_EQ(memo.Text(), "one\r\ntwo");
    // Offset 3 is just behind "one", so Enter puts an empty line between "one" and "two".
    memo.SetSelStart(3);
    memo.KeyPress('\r');
    EXPECT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines().Strings(1), "");
    memo.Lines().Delete(0);
    EXPECT_EQ(memo.Text(), "\r\ntwo");
    // A plain LF is accepted and reads back as CR LF, and the final break adds no line.
    memo.Lines().SetText("a\nb\n");
    EXPECT_EQ(memo.Text(), "a\r\nb");
    EXPECT_THROW(memo.Lines().Strings(2), rtl::EListError);
}

// ---- radio buttons and check boxes ----------------------------------------------------

TEST(RadioButton, CheckingOneUnchecksItsSiblingsOnly) {
    // The parent forms the group: a, b and c exclude each other, while the button in the other box
    // and the check box in the same one must keep their state.
    TWinControl box(nullptr), other(nullptr);
    TRadioButton a(nullptr), b(nullptr), c(nullptr), elsewhere(nullptr);
    for (auto* r : {&a, &b, &c}) r->SetParent(&box);
    elsewhere.SetParent(&other);
    TCheckBox check(nullptr);
    check.SetParent(&box);
    check.SetChecked(true);
    elsewhere.SetChecked(true);
    a.SetChecked(true);
    b.SetChecked(true);
    EXPECT_FALSE(a.Checked());
    EXPECT_TRUE(b.Checked());
    EXPECT_FALSE(c.Checked());
    EXPECT_TRUE(elsewhere.Checked());
    EXPECT_TRUE(check.Checked());
    // The tab stop moves with the check, so the Tab key enters the group at the checked button.
    EXPECT_TRUE(b.TabStop());
    EXPECT_FALSE(a.TabStop());
}

TEST(RadioButton, ClickRunsOnlyWhenItBecomesChecked) {
    TWinControl box(nullptr);
    TRadioButton a(nullptr), b(nullptr);
    a.SetParent(&box);
    b.SetParent(&box);
    TCounter ca, cb;
    a.OnClick = rtl::TNotifyEvent::Bind<&TCounter::Click>(&ca);
    b.OnClick = rtl::TNotifyEvent::Bind<&TCounter::Click>(&cb);
    a.SetChecked(true);
    // Already checked, so this is no change and brings no second click.
    a.SetChecked(true);
    b.SetChecked(true);  // unchecks a without a click of a
    EXPECT_EQ(ca.Clicks, 1);
    EXPECT_EQ(cb.Clicks, 1);
}

TEST(CheckBox, EveryChangeOfStateRunsOnClick) {
    TCheckBox check(nullptr);
    TCounter counter;
    check.OnClick = rtl::TNotifyEvent::Bind<&TCounter::Click>(&counter);
    check.SetChecked(true);
    check.SetChecked(true);
    // Grayed is a third state: it counts as a change, but Checked answers false for it.
    check.SetState(cbGrayed);
    EXPECT_EQ(counter.Clicks, 2);
    EXPECT_FALSE(check.Checked());
    check.Toggle();  // grayed -> unchecked
    EXPECT_EQ(check.State(), cbUnchecked);
    check.SetAllowGrayed(true);
    // With graying allowed two toggles go from unchecked over checked to grayed. Both are changes,
    // which takes the clicks from 3 to 5.
    check.Toggle();
    check.Toggle();
    EXPECT_EQ(check.State(), cbGrayed);
    EXPECT_EQ(counter.Clicks, 5);
}

// ---- buttons -----------------------------------------------------------------------------

TEST(Button, ClickSetsTheParentFormsModalResult) {
    TForm form(nullptr);
    TGroupBox group(&form);
    group.SetParent(&form);
    auto* ok = new TButton(&form);
    // The button sits in the group box, so the form must be found by going up through the parents,
    // not just by looking at the nearest one.
    ok->SetParent(&group);
    ok->SetModalResult(mrOk);
    TCounter counter;
    ok->OnClick = rtl::TNotifyEvent::Bind<&TCounter::Click>(&counter);
    ok->Click();
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(counter.Clicks, 1);

    auto* plain = new TButton(&form);
    plain->SetParent(&form);
    // A button without a modal result of its own still writes mrNone, which replaces the mrOk from
    // the click before.
    plain->Click();
    EXPECT_EQ(form.ModalResult(), mrNone);

    TButton loose(nullptr);  // no form: nothing to set, no failure
    loose.SetModalResult(mrCancel);
    EXPECT_NO_THROW(loose.Click());
}

TEST(Button, ShowsItsActionAndExecutesItWithoutAHandlerOfItsOwn) {
    TAction action(nullptr);
    action.SetCaption("Config");
    TCounter executed, own;
    action.OnExecute = rtl::TNotifyEvent::Bind<&TCounter::Click>(&executed);
    TButton button(nullptr);
    button.SetAction(&action);
    EXPECT_EQ(button.Caption(), "Config");
    // The link stays live: later changes of the action reach the button, not only the values
    // copied by SetAction.
    action.SetEnabled(false);
    EXPECT_FALSE(button.Enabled());
    action.SetEnabled(true);
    button.Click();
    EXPECT_EQ(executed.Clicks, 1);
    // The button's own handler takes the action's place, so the action's count stays at 1.
    button.OnClick = rtl::TNotifyEvent::Bind<&TCounter::Click>(&own);
    button.Click();
    EXPECT_EQ(executed.Clicks, 1);
    EXPECT_EQ(own.Clicks, 1);
}

TEST(Button, AFreedActionLeavesTheButtonItsValues) {
    auto* action = new TAction(nullptr);
    action->SetCaption("Help");
    TButton button(nullptr);
    button.SetAction(action);
    // The button must learn of the deletion and drop its pointer, or Click would reach a freed
    // action. The caption was copied and stays.
    delete action;
    EXPECT_EQ(button.Action(), nullptr);
    EXPECT_EQ(button.Caption(), "Help");
    EXPECT_NO_THROW(button.Click());
}

// ---- lists ---------------------------------------------------------------------------------

TEST(ComboBox, TextAndItemIndexFollowTheStyle) {
    TComboBox combo(nullptr);
    combo.Items().SetCommaText("alpha,beta,gamma");
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.Text(), "beta");
    // Setting the text looks for an equal item without regard to letter case and selects it.
    // Without a match the index becomes -1 and the free text stays.
    combo.SetText("GAMMA");
    EXPECT_EQ(combo.ItemIndex(), 2);
    combo.SetText("free text");
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "free text");
    // This style can show only an item, so the free text is lost with the change.
    combo.SetStyle(csDropDownList);
    EXPECT_EQ(combo.Text(), "");
    combo.SetText("alpha");
    EXPECT_EQ(combo.ItemIndex(), 0);
    // An index past the three items clears the selection. It is neither clamped, as in the radio
    // group, nor an error.
    combo.SetItemIndex(7);
    EXPECT_EQ(combo.ItemIndex(), -1);

    TCounter counter;
    combo.OnClick = rtl::TNotifyEvent::Bind<&TCounter::Click>(&counter);
    combo.OnChange = rtl::TNotifyEvent::Bind<&TCounter::Change>(&counter);
    // Acts as a choice by the user and runs both events once, with the new text already in place.
    combo.Select(2);
    EXPECT_EQ(counter.Clicks, 1);
    EXPECT_EQ(counter.Texts, (std::vector<std::string>{"gamma"}));
    combo.Items().Clear();
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(ListBox, SelectionFollowsItsLine) {
    TListBox list(nullptr);
    list.Items().SetCommaText("a,b,c");
    list.SetItemIndex(1);
    // The selection belongs to the line "b", so its index moves from 1 to 2.
    list.Items().Insert(0, "z");
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_TRUE(list.Selected(2));
    // Deleting the selected line leaves nothing selected, and no neighbour takes over.
    list.Items().Delete(2);
    EXPECT_EQ(list.ItemIndex(), -1);
    // Without multiple selection the count is -1, not 0 or 1.
    EXPECT_EQ(list.SelCount(), -1);

    list.SetMultiSelect(true);
    list.SetSelected(0, true);
    list.SetSelected(2, true);
    list.SetItemIndex(1);  // moves the caret only
    EXPECT_EQ(list.SelCount(), 2);
    EXPECT_FALSE(list.Selected(1));
    // Back in single selection the line at the caret becomes the selected one, and the marks on 0
    // and 2 are dropped.
    list.SetMultiSelect(false);
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_TRUE(list.Selected(1));
    EXPECT_FALSE(list.Selected(0));
    EXPECT_THROW(list.Selected(3), rtl::EListError);
}

TEST(RadioGroup, ItemIndexIsClampedAndAChangeClicks) {
    TRadioGroup group(nullptr);
    TCounter counter;
    group.OnClick = rtl::TNotifyEvent::Bind<&TCounter::Click>(&counter);
    group.Items().SetCommaText("one,two");
    // Too large an index selects the last item, and one below -1 clears the choice. Only the moves
    // from -1 to 1 and back to -1 are changes, hence two clicks.
    group.SetItemIndex(5);
    EXPECT_EQ(group.ItemIndex(), 1);
    group.SetItemIndex(1);
    group.SetItemIndex(-3);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(counter.Clicks, 2);
}

TEST(ListView, RowsCarryCaptionSubItemsAndChecks) {
    TListView view(nullptr);
    // The order ignores letter case, as "comment" comes before "Prefix". Rows get their caption
    // after they are added, so they must be sorted again then, and the row pointer has to stay
    // valid for the sub-item.
    view.SetSortType(stText);
    for (const char* name : {"Prefix", "comment", "Quoted"}) {
        TListItem* row = view.Items().Add();
        row->SetCaption(name);
        row->SubItems().Add(std::string("sc-") + name);
    }
    EXPECT_EQ(view.Items()[0]->Caption(), "comment");
    EXPECT_EQ(view.Items()[2]->SubItems().Strings(0), "sc-Quoted");
    view.Items()[1]->SetSelected(true);
    // Only one row can be selected here, so this takes the selection from row 1.
    view.Items()[2]->SetSelected(true);
    EXPECT_EQ(view.SelCount(), 1);
    EXPECT_EQ(view.Selected(), view.Items()[2]);
    // The selection follows its row, whose index falls from 2 to 1.
    view.Items()[0]->Delete();
    EXPECT_EQ(view.Items().Count(), 2);
    EXPECT_EQ(view.Selected()->Index(), 1);
}

// ---- pages, progress, hot keys -------------------------------------------------------------

TEST(PageControl, PagesActivePageAndItsLeaving) {
    TPageControl pages(nullptr);
    // The sheets are made with new and owned by the page control, which frees those the test does
    // not delete.
    auto* one = new TTabSheet(&pages);
    auto* two = new TTabSheet(&pages);
    auto* three = new TTabSheet(&pages);
    one->SetParent(&pages);  // nesting, as a design does
    two->SetPageControl(&pages);
    three->SetPageControl(&pages);
    EXPECT_EQ(pages.PageCount(), 3);
    // Adding pages activates none of them.
    EXPECT_EQ(pages.ActivePage(), nullptr);
    pages.SetActivePageIndex(1);
    EXPECT_EQ(pages.ActivePage(), two);
    EXPECT_TRUE(two->Visible());
    // The order becomes three, one, two, which makes the active page the last and lets the
    // deletion below wrap round to the first.
    three->SetPageIndex(0);
    EXPECT_EQ(pages.Pages(0), three);
    EXPECT_EQ(two->PageIndex(), 2);
    delete two;  // the active page goes: the next one (wrapping) takes over
    EXPECT_EQ(pages.ActivePage(), three);
    EXPECT_EQ(pages.PageCount(), 2);

    TPageControl foreign(nullptr);
    TTabSheet stranger(nullptr);
    stranger.SetPageControl(&foreign);
    // A page of another control is ignored and the active page stays.
    pages.SetActivePage(&stranger);
    EXPECT_EQ(pages.ActivePage(), three);

    struct TGate {
        bool Allow = false;
        int Changes = 0;
        // The answer goes back through the reference: false keeps the current page and makes
        // SelectPage return false.
        void Changing(rtl::TObject*, bool& allow) { allow = Allow; }
        void Change(rtl::TObject*) { ++Changes; }
    } gate;
    pages.OnChanging = TTabChangingEvent::Bind<&TGate::Changing>(&gate);
    pages.OnChange = rtl::TNotifyEvent::Bind<&TGate::Change>(&gate);
    EXPECT_FALSE(pages.SelectPage(one));
    gate.Allow = true;
    EXPECT_TRUE(pages.SelectPage(one));
    EXPECT_EQ(pages.ActivePage(), one);
    // The refused attempt ran no OnChange, so only the second one counts.
    EXPECT_EQ(gate.Changes, 1);
}

TEST(ProgressBar, PositionStaysInRangeAndStepItStartsOver) {
    TProgressBar bar(nullptr);
    bar.SetMax(25);
    bar.SetPosition(40);
    EXPECT_EQ(bar.Position(), 25);
    bar.SetPosition(20);
    // The step is 10 by default. From 20 it would reach 30, past 25, so the bar starts again at 0.
    bar.StepIt();  // 30 would pass the end
    EXPECT_EQ(bar.Position(), 0);
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 10);
    // StepBy stops at the end and does not start over as StepIt does.
    bar.StepBy(100);
    EXPECT_EQ(bar.Position(), 25);
    // Lowering the maximum pulls the position down with it.
    bar.SetMax(5);
    EXPECT_EQ(bar.Position(), 5);
}

TEST(HotKey, RefusedCombinationsGetTheReplacementModifiers) {
    THotKey field(nullptr);
    // 32768 for Alt plus 65 for "A" gives 32833.
    EXPECT_EQ(field.HotKey(), 32833);  // Alt+A
    field.PressKeys('B', 0);
    EXPECT_EQ(field.HotKey(), scAlt | 'B');
    // Shift alone is refused as no modifier is, and Alt takes its place without being added to it.
    // Ctrl+Shift is accepted as pressed.
    field.PressKeys('C', ssShift);
    EXPECT_EQ(field.HotKey(), scAlt | 'C');
    field.PressKeys('D', ssCtrl | ssShift);
    EXPECT_EQ(field.HotKey(), scCtrl | scShift | 'D');
    field.SetHotKey('E');  // set in code: kept as it is
    EXPECT_EQ(field.HotKey(), 'E');
    // Backspace alone clears the field; with a modifier it is a key as others.
    field.PressKeys(VK_BACK, ssCtrl);
    EXPECT_EQ(field.HotKey(), scCtrl | VK_BACK);
    field.PressKeys(VK_BACK, 0);
    EXPECT_EQ(field.HotKey(), 0);
}

TEST(Picture, DataIsTheClassNameThenTheBytes) {
    TPicture picture;
    // The length is given because the first byte is zero and would end the string at once.
    picture.SetGraphic("TIcon", std::string("\0\1\2", 3));
    const std::string data = picture.Data();
    // One byte with the length of the name, five for "TIcon" and three of data make 9.
    EXPECT_EQ(data, std::string("\x05TIcon\0\1\2", 9));
    TPicture copy;
    copy.SetData(data);
    EXPECT_EQ(copy.GraphicClassName(), "TIcon");
    EXPECT_EQ(copy.Bytes(), std::string("\0\1\2", 3));
    // The length byte promises nine characters but three follow. The old graphic is still there
    // after the exception, so the data has to be read in full before anything is replaced.
    EXPECT_THROW(copy.SetData("\x09TIc"), rtl::EReadError);
    EXPECT_EQ(copy.GraphicClassName(), "TIcon");
}

}  // namespace
