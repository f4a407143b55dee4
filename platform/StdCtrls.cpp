/*
 * Keeps the standard edit, memo, label, button, group, combo and list box controls as plain state
 * in memory and raises their events. An edit's text lives in the window control base, and typing,
 * cutting and pasting pass through one replace-the-selection step that ends in OnChange; a memo's
 * lines are worked out from that same text on demand. Button controls mirror an action through a
 * link, and their clicks run either their own handler or the action. Combo and list boxes store an
 * item index as given while a design is loading and apply it once loading ends. The tables at the
 * end publish each class's properties and events.
 */
#include "StdCtrls.h"
#include "TypInfo.h"

#include <algorithm>

#include "ActnList.h"
#include "Clipbrd.h"
#include "Forms.h"

namespace vcl {

// ---- TCustomEdit ----------------------------------------------------------------------

TCustomEdit::TCustomEdit(rtl::TComponent* owner) : TWinControl(owner) { SetTabStop(true); }
TCustomEdit::~TCustomEdit() = default;
TEdit::~TEdit() = default;

// Setting the text from code puts the caret at the start and counts as unmodified. Setting the
// text it already has does nothing, so the selection and the modified flag stay and OnChange is
// not raised. Change comes last, so that a handler sees the finished state.
void TCustomEdit::SetText(const std::string& text) {
    if (text == Text()) return;
    TWinControl::SetText(text);
    selStart_ = 0;
    selLength_ = 0;
    modified_ = false;
    Change();
}

// Moving the start drops the selection, so a caller that wants a range sets the start first and
// the length after it.
void TCustomEdit::SetSelStart(int start) {
    const int n = static_cast<int>(Text().size());
    selStart_ = std::clamp(start, 0, n);
    selLength_ = 0;
}

void TCustomEdit::SetSelLength(int length) {
    const int n = static_cast<int>(Text().size());
    // The length is cut to what is left after the caret: in a text of 10 characters with the start
    // at 7, asking for 5 gives 3. The upper limit is below zero if selStart_ ever lies past the
    // end of the text, so code that shortens the text must move the caret too.
    selLength_ = std::clamp(length, 0, n - selStart_);
}

std::string TCustomEdit::SelText() const {
    return Text().substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
}

// Puts the text in place of the selection and leaves the caret behind it. With "abcdef", start 2
// and length 3, inserting "X" gives "abXf" and caret 3. With nothing selected it is a plain insert
// at the caret.
void TCustomEdit::SetSelText(const std::string& text) {
    std::string t = Text();
    t.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), text);
    const int caret = selStart_ + static_cast<int>(text.size());
    // The base setter is called by name because the edit's own SetText would send the caret to 0
    // and clear modified_, which ReplaceSelection has set just before.
    TWinControl::SetText(t);
    selStart_ = caret;
    selLength_ = 0;
    Change();
}

void TCustomEdit::SelectAll() {
    selStart_ = 0;
    selLength_ = static_cast<int>(Text().size());
}

// With nothing selected the clipboard keeps what it had, rather than being overwritten with an
// empty text.
void TCustomEdit::CopyToClipboard() const {
    if (selLength_ > 0) Clipboard().SetAsText(SelText());
}

// A read-only edit refuses the whole cut, the copy included. The copy must come before the
// replacement, which clears the selection it reads.
void TCustomEdit::CutToClipboard() {
    if (readOnly_ || selLength_ == 0) return;
    CopyToClipboard();
    ReplaceSelection("");
}

// The paste replaces the selection and is shortened to fit MaxLength; a MaxLength of 0 means no
// limit.
void TCustomEdit::PasteFromClipboard() {
    if (readOnly_ || !Clipboard().HasText()) return;
    std::string s = Clipboard().AsText();
    if (maxLength_ > 0) {
        // The selected characters are about to go, so they count as free room: with a limit of 10,
        // a text of 8 and 3 selected, there is room for 5.
        const int room = maxLength_ - (static_cast<int>(Text().size()) - selLength_);
        // The lower limit covers a text that is already over MaxLength, where the room is
        // negative; the upper one keeps resize from padding a short paste with zero characters.
        s.resize(static_cast<size_t>(std::clamp(room, 0, static_cast<int>(s.size()))));
    }
    ReplaceSelection(s);
}

// The common path of typing, backspace, cut and paste. It sets modified_ before the text changes,
// so an OnChange handler already sees the edit as modified. With nothing to insert and nothing
// selected there is no change and no event.
void TCustomEdit::ReplaceSelection(const std::string& text) {
    if (text.empty() && selLength_ == 0) return;
    modified_ = true;
    SetSelText(text);
}

void TCustomEdit::KeyPress(char key) { WMChar(key); }

// DoKeyPress takes the key by reference, so an OnKeyPress handler can swap it for another or set
// it to 0 to swallow it. The default handling then sees the handler's key, not the one typed.
void TCustomEdit::WMChar(char key) {
    DoKeyPress(key);
    if (key != 0) DefaultCharHandling(key);
}

void TCustomEdit::DoKeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TCustomEdit::DefaultCharHandling(char key) {
    // Where char is signed, characters above 127 would be negative and fall under the test for
    // control codes below; the unsigned value keeps them typeable.
    const auto code = static_cast<unsigned char>(key);
    switch (code) {
        // Codes 3, 22 and 24 are what Ctrl+C, Ctrl+V and Ctrl+X send as characters. Copy works in
        // a read-only edit too, while the other two check for it themselves.
        case 3: CopyToClipboard(); return;
        case 22: PasteFromClipboard(); return;
        case 24: CutToClipboard(); return;
        case 8:
            if (readOnly_) return;
            // Backspace with no selection first selects the character before the caret and then
            // deletes it like any selection: from caret 5 it selects start 4, length 1. At the
            // very start there is nothing to delete.
            if (selLength_ == 0) {
                if (selStart_ == 0) return;
                --selStart_;
                selLength_ = 1;
            }
            ReplaceSelection("");
            return;
        default: break;
    }
    // The remaining control codes enter nothing. Enter and Tab are among them, which is why a memo
    // deals with both before it calls this method.
    if (code < 32 || readOnly_) return;
    // This is the length the text would have after the key. With a limit of 10 and 10 characters
    // present, one selected character makes it 10 and the key is taken; with none selected it is
    // 11 and the key is dropped.
    if (maxLength_ > 0 && static_cast<int>(Text().size()) - selLength_ + 1 > maxLength_) return;
    ReplaceSelection(std::string(1, key));
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// ---- TCustomMemo ----------------------------------------------------------------------

TMemoStrings::~TMemoStrings() = default;

// The lines are not stored anywhere: each call cuts the memo's current text anew, so they cannot
// drift from it. A CR LF pair, a lone CR and a lone LF each end one line, so "a\r\n\r\nb" gives
// "a", "" and "b".
std::vector<std::string> TMemoStrings::Split() const {
    std::vector<std::string> lines;
    const std::string& t = memo_->Text();
    // An empty text has no lines at all, not one empty line.
    if (t.empty()) return lines;
    size_t at = 0;
    for (;;) {
        size_t brk = t.find_first_of("\r\n", at);
        if (brk == std::string::npos) {
            lines.push_back(t.substr(at));
            break;
        }
        lines.push_back(t.substr(at, brk - at));
        // A CR directly followed by LF is skipped as one break of two characters; taking them
        // singly would add an empty line after each line.
        at = brk + ((t[brk] == '\r' && brk + 1 < t.size() && t[brk + 1] == '\n') ? 2 : 1);
        if (at == t.size()) break;  // a final line break makes no empty last line
    }
    return lines;
}

// The reverse of Split: what it writes must be read back as the same lines. For "a" and "" it
// writes "a\r\n\r\n", which Split cuts into "a" and "" again. Breaks are written as CR LF whatever
// the text used before.
void TMemoStrings::Join(const std::vector<std::string>& lines) {
    std::string t;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) t += "\r\n";
        t += lines[i];
    }
    // A final line break makes no line of its own (see Split), so an empty last line
    // needs one more: without it, adding "" and then "b" to "a" would lose the blank line.
    if (!lines.empty() && lines.back().empty()) t += "\r\n";
    // Each line operation sets the whole text again, so adding many lines one by one costs more
    // with each line; SetText writes them in a single step.
    memo_->SetText(t);
}

// Counting cuts up the whole text, and so does reading one line. A loop over Count and Strings
// does both on each round, so it is dear on a long memo.
int TMemoStrings::Count() const { return static_cast<int>(Split().size()); }

std::string TMemoStrings::Strings(int index) const {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) throw rtl::EListError::IndexOutOfBounds(index);
    return lines[static_cast<size_t>(index)];
}

// The replaced line goes back into the text as it is, so a string with a line break in it counts
// as two or more lines from then on.
void TMemoStrings::Put(int index, const std::string& s) {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) throw rtl::EListError::IndexOutOfBounds(index);
    lines[static_cast<size_t>(index)] = s;
    Join(lines);
}

// An index equal to the number of lines is allowed and appends. The object is ignored, since the
// memo keeps nothing but text.
void TMemoStrings::InsertObject(int index, const std::string& s, rtl::TObject*) {
    auto lines = Split();
    if (index < 0 || index > static_cast<int>(lines.size())) throw rtl::EListError::IndexOutOfBounds(index);
    lines.insert(lines.begin() + index, s);
    Join(lines);
}

void TMemoStrings::Delete(int index) {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) throw rtl::EListError::IndexOutOfBounds(index);
    lines.erase(lines.begin() + index);
    Join(lines);
}

void TMemoStrings::Clear() { memo_->SetText(""); }

void TMemoStrings::SetText(const std::string& text) {
    // The lines a string list makes of the text, joined as the memo keeps them.
    rtl::TStringList list;
    list.SetText(text);
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
    Join(lines);
}

// The line list is given this memo to work on and reads and writes its text, so the two live and
// die together.
TCustomMemo::TCustomMemo(rtl::TComponent* owner) : TCustomEdit(owner), lines_(this) {}
TCustomMemo::~TCustomMemo() = default;
TMemo::~TMemo() = default;

// Enter and Tab are settled here whether or not the memo takes them, and other keys go on to the
// edit.
void TCustomMemo::DefaultCharHandling(char key) {
    if (key == '\r' || key == '\n') {
        // Either character of a line break enters the full CR LF pair, the form in which Join
        // writes breaks too.
        if (wantReturns_ && !ReadOnly()) ReplaceSelection("\r\n");
        return;
    }
    if (key == '\t') {
        if (wantTabs_ && !ReadOnly()) ReplaceSelection("\t");
        return;
    }
    TCustomEdit::DefaultCharHandling(key);
}

// ---- TCustomLabel ---------------------------------------------------------------------

TCustomLabel::TCustomLabel(rtl::TComponent* owner) : TControl(owner) {}
TCustomLabel::~TCustomLabel() = default;
TLabel::~TLabel() = default;

// The label does not own the control it points to. It asks to be told when that control is freed,
// and first withdraws the request made to the former one, so that only the current control is
// watched.
void TCustomLabel::SetFocusControl(TWinControl* control) {
    if (control == focusControl_) return;
    if (focusControl_) RemoveFreeNotification(focusControl_);
    focusControl_ = control;
    if (focusControl_) FreeNotification(focusControl_);
}

void TCustomLabel::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TControl::Notification(component, operation);
    // Without this the label would keep a pointer to a control that no longer exists.
    if (operation == rtl::TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

// ---- buttons --------------------------------------------------------------------------

// The link of a button control to its action: a property the control still shows as
// the action has it follows the action's change.
class TButtonActionLink : public TActionLink {
public:
    explicit TButtonActionLink(TButtonControl* client) : client_(client) {}
    ~TButtonActionLink() override = default;

    // The comparison needs the action to hold its old caption still, so the link has to be told
    // before the action stores the new one. A button showing "Save" for an action "Save" follows a
    // change to "Store"; a button renamed "Save all" stays as it is.
    void SetCaption(const std::string& v) override {
        if (auto* a = Custom(); a && client_->Caption() == a->Caption()) client_->SetCaption(v);
    }
    void SetChecked(bool v) override {
        if (auto* a = Custom(); a && client_->ActionCheckedMatches(a->Checked())) client_->ActionSetChecked(v);
    }
    void SetEnabled(bool v) override {
        if (auto* a = Custom(); a && client_->Enabled() == a->Enabled()) client_->SetEnabled(v);
    }
    void SetHint(const std::string& v) override {
        if (auto* a = Custom(); a && client_->Hint() == a->Hint()) client_->SetHint(v);
    }
    void SetVisible(bool v) override {
        if (auto* a = Custom(); a && client_->Visible() == a->Visible()) client_->SetVisible(v);
    }

private:
    // Gives null when the action is not a TCustomAction, or there is none; the setters above then
    // leave the control alone.
    TCustomAction* Custom() const { return dynamic_cast<TCustomAction*>(Action()); }
    // Not owned. The control owns the link through actionLink_, so the pointer holds for as long
    // as the link exists.
    TButtonControl* client_;
};

TButtonControl::TButtonControl(rtl::TComponent* owner) : TWinControl(owner) { SetTabStop(true); }
TButtonControl::~TButtonControl() = default;

TBasicAction* TButtonControl::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

// Taking the action away drops the link but leaves the control with the caption and state it last
// took. The link is made once and reused when another action follows, and ActionChange then copies
// that action's state.
void TButtonControl::SetAction(TBasicAction* action) {
    if (!action) {
        actionLink_.reset();
        return;
    }
    if (!actionLink_) actionLink_ = std::make_unique<TButtonActionLink>(this);
    actionLink_->SetAction(action);
    ActionChange();
}

// Copies the action's properties to the control in one go. An action that is not a TCustomAction
// has none of them to give and is only executed on a click.
void TButtonControl::ActionChange() {
    auto* action = dynamic_cast<TCustomAction*>(Action());
    if (!action) return;
    // Linked while a design is read, the control keeps what the design gave it and takes
    // only what it left at the default (a caption that is empty or its name).
    const bool loading = (ComponentState() & rtl::csLoading) != 0;
    if (!loading || Caption().empty() || Caption() == Name()) SetCaption(action->Caption());
    // The former value is kept and put back, rather than simply setting false, so that a caller
    // that had already turned clicks off finds them still off.
    const bool disabled = clicksDisabled_;
    clicksDisabled_ = true;  // taking the action's state is no click
    // While loading, a control the design has checked stays checked, and an unchecked one takes
    // the action's state. The same idea holds for Enabled and Visible below: a control the design
    // turned off is not turned on by its action.
    if (!loading || !ActionCheckedMatches(true)) ActionSetChecked(action->Checked());
    clicksDisabled_ = disabled;
    if (!loading || Enabled()) SetEnabled(action->Enabled());
    if (!loading || Hint().empty()) SetHint(action->Hint());
    if (!loading || Visible()) SetVisible(action->Visible());
}

// A handler of the control's own is run instead of the action. When OnClick is the very handler
// the action has as OnExecute, the action is executed through the link, so the handler is not
// called here as well.
void TButtonControl::Click() {
    TBasicAction* action = Action();
    if (OnClick && (!action || OnClick != action->OnExecute))
        OnClick(this);
    else if (action)
        actionLink_->Execute();
}

TButton::TButton(rtl::TComponent* owner) : TButtonControl(owner) {}
TButton::~TButton() = default;

void TButton::Click() {
    // The result is set before the handlers run, so an OnClick handler can still change it, for
    // example to keep a dialog open. A button with no form above it just clicks.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

TCustomCheckBox::TCustomCheckBox(rtl::TComponent* owner) : TButtonControl(owner) {}
TCustomCheckBox::~TCustomCheckBox() = default;
TCheckBox::~TCheckBox() = default;

// A change of state counts as a click, whether it comes from the user or from code, unless clicks
// are turned off as ActionChange does. The new state is stored first so that the handler reads it,
// and setting the same state again raises nothing.
void TCustomCheckBox::SetState(TCheckBoxState state) {
    if (state == state_) return;
    state_ = state;
    if (!ClicksDisabled()) Click();
}

// With AllowGrayed the order is unchecked, checked, grayed and round again; without it grayed is
// skipped. A box that is already grayed goes to unchecked either way.
void TCustomCheckBox::Toggle() {
    switch (state_) {
        case cbUnchecked: SetState(cbChecked); break;
        case cbChecked: SetState(allowGrayed_ ? cbGrayed : cbUnchecked); break;
        case cbGrayed: SetState(cbUnchecked); break;
    }
}

// A radio button starts unchecked and so outside the tab order; ApplyChecked makes the tab stop
// follow the checked state, so that Tab lands on the chosen button of a group.
TRadioButton::TRadioButton(rtl::TComponent* owner) : TButtonControl(owner) { SetTabStop(false); }
TRadioButton::~TRadioButton() = default;

// Only turning a button on raises a click and touches the others. Turning it off returns early, so
// switching siblings off does not set off another round through the group.
void TRadioButton::ApplyChecked(bool checked, bool turnSiblingsOff) {
    if (checked == checked_) return;
    checked_ = checked;
    SetTabStop(checked);
    if (!checked) return;
    if (turnSiblingsOff && Parent()) {
        TWinControl* parent = Parent();
        for (int i = 0; i < parent->ControlCount(); ++i) {
            // The group is the set of radio buttons directly on the same parent, so buttons on
            // different group boxes do not affect each other. Other kinds of control fail the cast
            // and are passed over.
            auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (sibling && sibling != this) sibling->SetChecked(false);
        }
    }
    // The click comes after the siblings are off, so a handler finds this button as the checked
    // one of its group.
    if (!ClicksDisabled()) Click();
}

// ---- group boxes ----------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(rtl::TComponent* owner) : TCustomControl(owner) {}
TCustomGroupBox::~TCustomGroupBox() = default;
TGroupBox::~TGroupBox() = default;

// ---- TCustomComboBox ------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(rtl::TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    // Changes to the lines come back to the combo through this event, which lets it correct its
    // index and text.
    items_.OnChange = rtl::TNotifyEvent::Bind<&TCustomComboBox::ItemsChanged>(this);
}
// The event is unhooked before the members are destroyed, so that nothing the list raises while it
// goes away can call into a half-destroyed combo.
TCustomComboBox::~TCustomComboBox() { items_.OnChange = nullptr; }
TComboBox::~TComboBox() = default;

// The stored index can be past the end while a design is loading, as it may arrive before the
// lines. With 3 stored and only 2 lines present this reports -1.
int TCustomComboBox::ItemIndex() const { return itemIndex_ < items_.Count() ? itemIndex_ : -1; }

void TCustomComboBox::SetItemIndex(int index) {
    if (ComponentState() & rtl::csLoading) {  // the lines may come later: Loaded applies it
        itemIndex_ = index;
        return;
    }
    itemIndex_ = index >= 0 && index < items_.Count() ? index : -1;
    // The base setter is used because the combo's own SetText looks the index up again by text:
    // with lines "a", "b", "a" index 2 would turn into 0, and in the drop-down list style the two
    // methods would call each other without end. No selection gives an empty text.
    TWinControl::SetText(itemIndex_ >= 0 ? items_.Strings(itemIndex_) : std::string());
}

// The base call comes first because SetItemIndex merely stores the index while csLoading is set.
// An index of -1 is not applied again, since that would wipe a text the design gave.
void TCustomComboBox::Loaded() {
    TWinControl::Loaded();
    if (itemIndex_ >= 0) SetItemIndex(itemIndex_);
}

// In the drop-down list style only a text that is among the lines can be shown; another one clears
// the selection and the text. In the other styles any text is kept, and the index is that of the
// matching line or -1.
void TCustomComboBox::SetText(const std::string& text) {
    const int found = items_.IndexOf(text);
    if (style_ == csDropDownList) {
        SetItemIndex(found);
        return;
    }
    itemIndex_ = found;
    TWinControl::SetText(text);
}

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    // Changing to the drop-down list style replaces a text typed by hand with the selected line,
    // or with nothing when no line is selected.
    if (style_ == csDropDownList) SetItemIndex(ItemIndex());
}

void TCustomComboBox::ItemsChanged(rtl::TObject*) {
    if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
    if (style_ == csDropDownList) SetItemIndex(itemIndex_);
}

// Acts as the user's choice of a line: the index and text are set first, then OnClick and OnChange
// follow in that order. SetItemIndex on its own calls neither Click nor Change.
void TCustomComboBox::Select(int index) {
    SetItemIndex(index);
    Click();
    Change();
}

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

// ---- list boxes -----------------------------------------------------------------------

TListBoxStrings::~TListBoxStrings() = default;

// Guards the unchecked vector access in the methods below; it raises EListError for a negative
// index or one at or past the count.
void TListBoxStrings::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EListError::IndexOutOfBounds(index);
}

std::string TListBoxStrings::Strings(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].Text;
}

// Only the text changes; the line keeps its object and whether it is selected.
void TListBoxStrings::Put(int index, const std::string& s) {
    CheckIndex(index);
    items_[static_cast<size_t>(index)].Text = s;
}

rtl::TObject* TListBoxStrings::Objects(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].Object;
}

void TListBoxStrings::PutObject(int index, rtl::TObject* object) {
    CheckIndex(index);
    items_[static_cast<size_t>(index)].Object = object;
}

// An index equal to the count appends, which CheckIndex would refuse, hence the separate test. The
// new line starts unselected, and the box is told afterwards so that its index can move along.
void TListBoxStrings::InsertObject(int index, const std::string& s, rtl::TObject* object) {
    if (index < 0 || index > Count()) throw rtl::EListError::IndexOutOfBounds(index);
    items_.insert(items_.begin() + index, TItem{s, object, false});
    box_->LineInserted(index);
}

// The line's selected flag goes with it and the box corrects its index. The attached object is not
// freed.
void TListBoxStrings::Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
    box_->LineDeleted(index);
}

void TListBoxStrings::Clear() {
    items_.clear();
    box_->itemIndex_ = -1;
}

// Both indexes are checked before anything moves, so a bad one leaves the list unchanged. Text,
// object and selected flag change places together.
void TListBoxStrings::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

TCustomListBox::TCustomListBox(rtl::TComponent* owner) : TWinControl(owner), items_(this) { SetTabStop(true); }
TCustomListBox::~TCustomListBox() = default;
TListBox::~TListBox() = default;

// The selection follows its line, as the native list keeps it.
void TCustomListBox::LineInserted(int index) {
    if (itemIndex_ >= index) ++itemIndex_;
}

void TCustomListBox::LineDeleted(int index) {
    // Deleting the selected line leaves none selected rather than passing the selection to its
    // neighbour. Deleting an earlier one moves the index down, from 3 to 2.
    if (itemIndex_ == index)
        itemIndex_ = -1;
    else if (itemIndex_ > index)
        --itemIndex_;
}

int TCustomListBox::ItemIndex() const { return itemIndex_; }

void TCustomListBox::Loaded() {
    TWinControl::Loaded();
    if (itemIndex_ >= 0) SetItemIndex(itemIndex_);
}

// An index outside the lines means no selection and raises nothing, unlike SetSelected and Select,
// which check it.
void TCustomListBox::SetItemIndex(int index) {
    if (ComponentState() & rtl::csLoading) {  // the lines may come later: Loaded applies it
        itemIndex_ = index;
        return;
    }
    if (index < 0 || index >= items_.Count()) index = -1;
    // In single selection the flags are rewritten to agree with the index, so at most one is set.
    // In multiple selection the index and the flags are independent, and moving the index selects
    // nothing.
    if (!multiSelect_) {
        for (auto& item : items_.items_) item.Selected = false;
        if (index >= 0) items_.items_[static_cast<size_t>(index)].Selected = true;
    }
    itemIndex_ = index;
}

void TCustomListBox::SetMultiSelect(bool v) {
    if (v == multiSelect_) return;
    multiSelect_ = v;
    SetItemIndex(itemIndex_);  // one selected line at most when it goes single
}

bool TCustomListBox::Selected(int index) const {
    items_.CheckIndex(index);
    return items_.items_[static_cast<size_t>(index)].Selected;
}

// In single selection this works through the index, so selecting one line deselects the former.
// Deselecting a line that is not the current one changes nothing.
void TCustomListBox::SetSelected(int index, bool selected) {
    items_.CheckIndex(index);
    if (multiSelect_) {
        items_.items_[static_cast<size_t>(index)].Selected = selected;
    } else if (selected) {
        SetItemIndex(index);
    } else if (index == itemIndex_) {
        SetItemIndex(-1);
    }
}

int TCustomListBox::SelCount() const {
    // In single selection the answer is -1, not 0 or 1, so callers must not use it as a number of
    // lines without checking for it.
    if (!multiSelect_) return -1;
    return static_cast<int>(
        std::count_if(items_.items_.begin(), items_.items_.end(), [](const auto& item) { return item.Selected; }));
}

void TCustomListBox::ClearSelection() {
    for (auto& item : items_.items_) item.Selected = false;
    // In multiple selection the index stays where it is, because there it does not depend on which
    // lines are selected.
    if (!multiSelect_) itemIndex_ = -1;
}

void TCustomListBox::SelectAll() {
    if (!multiSelect_) return;
    for (auto& item : items_.items_) item.Selected = true;
}

// Acts as a click on a line: it becomes the only selected one, even in multiple selection, and
// OnClick follows once index and flags agree. A bad index raises before anything is changed.
void TCustomListBox::Select(int index) {
    items_.CheckIndex(index);
    for (auto& item : items_.items_) item.Selected = false;
    items_.items_[static_cast<size_t>(index)].Selected = true;
    itemIndex_ = index;
    Click();
}

// ---- published properties ----------------------------------------------------------------

// What the class library's controls publish besides their own properties (ExtCtrls and
// ComCtrls use the same lists).
#define FH_CONTROL_PROPS "Anchors", "Color", "Enabled", "Font", "Hint", "ParentFont", "ShowHint", "Visible"
#define FH_WINCONTROL_PROPS FH_CONTROL_PROPS, "TabOrder", "TabStop"

// One shared record that the memo, label, check box and radio button tables refer to; being
// static, it outlives the tables that hold on to it.
const rtl::TTypeInfo& AlignmentTypeInfo() {
    static const rtl::TTypeInfo t = rtl::MakeEnumType("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    return t;
}

// The table is built on the first call, from the class passed then, and later calls return the
// same one, so the pointer stays good for the whole run. Entries made with DeclareValue name no
// getter or setter of the edit, so its methods above do not act on them. TEdit then republishes by
// name what is declared here.
const rtl::TTypeData* TCustomEdit::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo charCaseType =
        rtl::MakeEnumType("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
    using C = TCustomEdit;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("AutoSelect", rtl::BooleanTypeInfo(), &C::AutoSelect, &C::SetAutoSelect, 1)
            .DeclareValue("AutoSize", rtl::BooleanTypeInfo(), 1)
            .DeclareValue("BorderStyle", BorderStyleTypeInfo(), 1)
            .DeclareValue("CharCase", charCaseType, 0)
            .DeclareValue("HideSelection", rtl::BooleanTypeInfo(), 1)
            .Declare("MaxLength", rtl::IntegerTypeInfo(), &C::MaxLength, &C::SetMaxLength, 0)
            .DeclareValue("OEMConvert", rtl::BooleanTypeInfo(), 0)
            .DeclareValue("ParentColor", rtl::BooleanTypeInfo(), 0)
            .Declare("PasswordChar", rtl::CharTypeInfo(), &C::PasswordChar, &C::SetPasswordChar, 0)
            .Declare("ReadOnly", rtl::BooleanTypeInfo(), &C::ReadOnly, &C::SetReadOnly, 0)
            .DeclareEvent("OnChange", &C::OnChange, "TNotifyEvent")
            .DeclareEvent("OnKeyPress", &C::OnKeyPress, "TKeyPressEvent")
            .Build();
    return &data;
}

const rtl::TTypeData* TEdit::PublishedData(const rtl::TClassInfo& cls) {
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TEdit>(cls)
            .Republish({FH_WINCONTROL_PROPS, FH_WINCONTROL_VALUES, "AutoSelect", "AutoSize", "BorderStyle", "CharCase",
                        "HideSelection", "ImeMode", "ImeName", "MaxLength", "OEMConvert", "ParentColor", "PasswordChar",
                        "ReadOnly", "Text", "OnChange", "OnClick", "OnDblClick", FH_WINCONTROL_EVENTS})
            .DefaultOf({"TabStop"}, 1)
            .Sorted()
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

const rtl::TTypeData* TCustomMemo::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo scrollType =
        rtl::MakeEnumType("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    using C = TCustomMemo;
    // Lines is an object property: reading gives the memo's live line list, and writing hands the
    // strings to SetLines instead of replacing the list itself.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("Alignment", AlignmentTypeInfo(), &C::Alignment, &C::SetAlignment, taLeftJustify)
            .DeclareObject(
                "Lines", rtl::TStrings::StaticClass(), [](C& c) -> rtl::TStrings& { return c.Lines(); },
                [](C& c, const rtl::TStrings& s) { c.SetLines(s); })
            .Declare("ScrollBars", scrollType, &C::ScrollBars, &C::SetScrollBars, ssNone)
            .Declare("WantReturns", rtl::BooleanTypeInfo(), &C::WantReturns, &C::SetWantReturns, 1)
            .Declare("WantTabs", rtl::BooleanTypeInfo(), &C::WantTabs, &C::SetWantTabs, 0)
            .Declare("WordWrap", rtl::BooleanTypeInfo(), &C::WordWrap, &C::SetWordWrap, 1)
            .Build();
    return &data;
}

const rtl::TTypeData* TMemo::PublishedData(const rtl::TClassInfo& cls) {
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TMemo>(cls)
            .Republish({"Align", "Alignment", FH_WINCONTROL_PROPS, FH_WINCONTROL_VALUES, "BorderStyle", "HideSelection",
                        "ImeMode", "ImeName", "Lines", "MaxLength", "OEMConvert", "ParentColor", "ReadOnly", "ScrollBars",
                        "WantReturns", "WantTabs", "WordWrap", "OnChange", "OnClick", "OnDblClick", FH_WINCONTROL_EVENTS})
            .DefaultOf({"TabStop"}, 1)
            .Sorted()
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

// FocusControl goes through SetFocusControl, so a control assigned through this property is also
// watched for being freed.
const rtl::TTypeData* TCustomLabel::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo layoutType = rtl::MakeEnumType("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
    using C = TCustomLabel;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("Alignment", AlignmentTypeInfo(), &C::Alignment, &C::SetAlignment, taLeftJustify)
            .Declare("AutoSize", rtl::BooleanTypeInfo(), &C::AutoSize, &C::SetAutoSize, 1)
            .DeclareObject("FocusControl", TWinControl::StaticClass(), &C::FocusControl, &C::SetFocusControl)
            .Declare("Layout", layoutType, &C::Layout, &C::SetLayout, tlTop)
            .Declare("ShowAccelChar", rtl::BooleanTypeInfo(), &C::ShowAccelChar, &C::SetShowAccelChar, 1)
            .Declare("Transparent", rtl::BooleanTypeInfo(), &C::Transparent, &C::SetTransparent, 0)
            .Declare("WordWrap", rtl::BooleanTypeInfo(), &C::WordWrap, &C::SetWordWrap, 0)
            .Build();
    return &data;
}

const rtl::TTypeData* TLabel::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        rtl::TPublisher<TLabel>(cls)
            .Republish({"Align", "Alignment", FH_CONTROL_PROPS, FH_CONTROL_VALUES, "AutoSize", "Caption",
                        "FocusControl", "Layout", "ParentColor", "ShowAccelChar", "Transparent", "WordWrap", "OnClick",
                        "OnDblClick", FH_CONTROL_EVENTS})
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

// Action is declared once here, and the button, check box and radio button tables republish it.
const rtl::TTypeData* TButtonControl::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        rtl::TPublisher<TButtonControl>(cls)
            .DeclareObject("Action", TBasicAction::StaticClass(), &TButtonControl::Action, &TButtonControl::SetAction)
            .Build();
    return &data;
}

// A button with an action does not store its caption, hint, enabled and visible state, because
// ActionChange takes them from the action. Without an action they are stored as usual.
const rtl::TTypeData* TButton::PublishedData(const rtl::TClassInfo& cls) {
    using C = TButton;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Republish({"Action", FH_WINCONTROL_PROPS, FH_WINCONTROL_VALUES, FH_WINCONTROL_EVENTS})
            .Property("Cancel", rtl::BooleanTypeInfo(), &C::Cancel, &C::SetCancel, 0)
            .Republish({"Caption"})
            .Property("Default", rtl::BooleanTypeInfo(), &C::Default, &C::SetDefault, 0)
            .Property("ModalResult", rtl::IntegerTypeInfo(), &C::ModalResult, &C::SetModalResult, 0)
            .Republish({"OnClick"})
            .DefaultOf({"TabStop"}, 1)
            .StoredIf({"Caption", "Enabled", "Hint", "Visible"}, [](C& c) { return !c.Action(); })
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

// Checked and State are two views of one state; Checked is a plain Boolean, so grayed can only be
// named through State.
const rtl::TTypeData* TCustomCheckBox::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo stateType =
        rtl::MakeEnumType("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
    using C = TCustomCheckBox;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("Alignment", AlignmentTypeInfo(), &C::Alignment, &C::SetAlignment, taRightJustify)
            .Declare("AllowGrayed", rtl::BooleanTypeInfo(), &C::AllowGrayed, &C::SetAllowGrayed, 0)
            .Declare("Checked", rtl::BooleanTypeInfo(), &C::Checked, &C::SetChecked, 0)
            .Declare("State", stateType, &C::State, &C::SetState, cbUnchecked)
            .Build();
    return &data;
}

// Checked joins the values that are not stored while an action is set, since a check box takes
// that from its action as well.
const rtl::TTypeData* TCheckBox::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        rtl::TPublisher<TCheckBox>(cls)
            .Republish({"Action", "Alignment", "AllowGrayed", FH_WINCONTROL_PROPS, FH_WINCONTROL_VALUES, "Caption",
                        "Checked", "ParentColor", "State", "OnClick", FH_WINCONTROL_EVENTS})
            .DefaultOf({"TabStop"}, 1)
            .StoredIf({"Caption", "Checked", "Enabled", "Hint", "Visible"}, [](TCheckBox& c) { return !c.Action(); })
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

// There is no TabStop default of 1 here, unlike the button and check box tables, because the
// constructor turns the tab stop off and it then follows the checked state.
const rtl::TTypeData* TRadioButton::PublishedData(const rtl::TClassInfo& cls) {
    using C = TRadioButton;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Republish({"Action"})
            .Property("Alignment", AlignmentTypeInfo(), &C::Alignment, &C::SetAlignment, taRightJustify)
            .Republish({FH_WINCONTROL_PROPS, FH_WINCONTROL_VALUES, "Caption", "ParentColor"})
            .Property("Checked", rtl::BooleanTypeInfo(), &C::Checked, &C::SetChecked, 0)
            .Republish({"OnClick", "OnDblClick", FH_WINCONTROL_EVENTS})
            .StoredIf({"Caption", "Checked", "Enabled", "Hint", "Visible"}, [](C& c) { return !c.Action(); })
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

// The class adds no properties of its own; the empty table still gives it type data between its
// base class and TGroupBox.
const rtl::TTypeData* TCustomGroupBox::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data = rtl::TPublisher<TCustomGroupBox>(cls).Build();
    return &data;
}

const rtl::TTypeData* TGroupBox::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        rtl::TPublisher<TGroupBox>(cls)
            .Republish({"Align", FH_WINCONTROL_PROPS, FH_WINCONTROL_VALUES, "Caption", "DockSite", "ParentColor",
                        "OnClick", "OnDblClick", "OnEnter", "OnExit", FH_CONTROL_EVENTS, FH_DOCK_EVENTS})
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

// Style has to be known early because SetText acts on it: in the drop-down list style a text is
// looked up among the lines, in the others it is taken as it is.
const rtl::TTypeData* TCustomComboBox::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo styleType = rtl::MakeEnumType(
        "TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
    using C = TCustomComboBox;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("Style", styleType, &C::Style, &C::SetStyle, csDropDown)  // before Items and Text
            .Declare("DropDownCount", rtl::IntegerTypeInfo(), &C::DropDownCount, &C::SetDropDownCount, 8)
            .DeclareObject(
                "Items", rtl::TStrings::StaticClass(), [](C& c) -> rtl::TStrings& { return c.Items(); },
                [](C& c, const rtl::TStrings& s) { c.SetItems(s); })
            .Declare("ItemIndex", rtl::IntegerTypeInfo(), &C::ItemIndex, &C::SetItemIndex, -1)
            .Declare("MaxLength", rtl::IntegerTypeInfo(), &C::MaxLength, &C::SetMaxLength, 0)
            .Declare("Sorted", rtl::BooleanTypeInfo(), &C::Sorted, &C::SetSorted, 0)
            .DeclareValue("ItemHeight", rtl::IntegerTypeInfo(), 16)
            .DeclareValue("ParentColor", rtl::BooleanTypeInfo(), 0)
            .DeclareEvent("OnChange", &C::OnChange, "TNotifyEvent")
            .DeclareValueEvent<TDrawItemEvent>("OnDrawItem", "TDrawItemEvent")
            .DeclareValueEvent<rtl::TNotifyEvent>("OnDropDown", "TNotifyEvent")
            .DeclareValueEvent<TMeasureItemEvent>("OnMeasureItem", "TMeasureItemEvent")
            .Build();
    return &data;
}

// Text is not stored for the drop-down list style, where it follows from Items and ItemIndex.
// Style is named to Sorted in keeping with the rule above that it comes before Items and Text.
const rtl::TTypeData* TComboBox::PublishedData(const rtl::TClassInfo& cls) {
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TComboBox>(cls)
            .Republish({"Style", FH_WINCONTROL_PROPS, FH_WINCONTROL_VALUES, "DropDownCount", "ImeMode", "ImeName",
                        "ItemHeight", "Items", "ItemIndex", "MaxLength", "ParentColor", "Sorted", "Text", "OnChange",
                        "OnClick", "OnDblClick", "OnDrawItem", "OnDropDown", "OnMeasureItem", FH_WINCONTROL_EVENTS})
            .DefaultOf({"TabStop"}, 1)
            .StoredIf({"Text"}, [](TComboBox& c) { return c.Style() != csDropDownList; })
            .Sorted({"Style"})
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

// Items, ItemIndex, MultiSelect and ExtendedSelect go through the box's own methods. Entries such
// as Columns, TabWidth and Style are bare values with a default, and the list box code above does
// not read them.
const rtl::TTypeData* TCustomListBox::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo listStyleType =
        rtl::MakeEnumType("TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"});
    using C = TCustomListBox;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("ExtendedSelect", rtl::BooleanTypeInfo(), &C::ExtendedSelect, &C::SetExtendedSelect, 1)
            .DeclareObject(
                "Items", rtl::TStrings::StaticClass(), [](C& c) -> rtl::TStrings& { return c.Items(); },
                [](C& c, const rtl::TStrings& s) { c.SetItems(s); })
            .Declare("ItemIndex", rtl::IntegerTypeInfo(), &C::ItemIndex, &C::SetItemIndex, -1)
            .Declare("MultiSelect", rtl::BooleanTypeInfo(), &C::MultiSelect, &C::SetMultiSelect, 0)
            .DeclareValue("BorderStyle", BorderStyleTypeInfo(), 1)
            .DeclareValue("Columns", rtl::IntegerTypeInfo(), 0)
            .DeclareValue("IntegralHeight", rtl::BooleanTypeInfo(), 0)
            .DeclareValue("ItemHeight", rtl::IntegerTypeInfo(), 16)
            .DeclareValue("ParentColor", rtl::BooleanTypeInfo(), 0)
            .DeclareValue("Sorted", rtl::BooleanTypeInfo(), 0)
            .DeclareValue("Style", listStyleType, 0)
            .DeclareValue("TabWidth", rtl::IntegerTypeInfo(), 0)
            .DeclareEvent("OnDblClick", &C::OnDblClick, "TNotifyEvent")
            .DeclareValueEvent<TDrawItemEvent>("OnDrawItem", "TDrawItemEvent")
            .DeclareValueEvent<TMeasureItemEvent>("OnMeasureItem", "TMeasureItemEvent")
            .Build();
    return &data;
}

// Chooses by name which of the declared properties a TListBox shows, and gives TabStop the default
// 1 to match the constructor, which turns it on.
const rtl::TTypeData* TListBox::PublishedData(const rtl::TClassInfo& cls) {
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TListBox>(cls)
            .Republish({"Align", FH_WINCONTROL_PROPS, FH_WINCONTROL_VALUES, "BorderStyle", "Columns", "ExtendedSelect",
                        "ImeMode", "ImeName", "IntegralHeight", "ItemHeight", "Items", "ItemIndex", "MultiSelect",
                        "ParentColor", "Sorted", "Style", "TabWidth", "OnClick", "OnDblClick", "OnDrawItem",
                        "OnMeasureItem", FH_WINCONTROL_EVENTS})
            .DefaultOf({"TabStop"}, 1)
            .Sorted()
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

#undef FH_CONTROL_PROPS
#undef FH_WINCONTROL_PROPS

}  // namespace vcl
