// StdCtrls: the standard controls of dialogs — edits, memos, labels, buttons, check
// boxes, radio buttons, group boxes, combo boxes and list boxes.
//
// There are no native controls: each class keeps the state its native control would
// hold and behaves as the class library's wrapper does where dialogs rely on it. Hosts
// and tests act as the user through the entries named so: KeyPress types a character
// into an edit, Click presses a button, Toggle clicks a check box, Select picks an item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Events.h"

namespace rtl {
struct TTypeInfo;
}

namespace vcl {

class TBasicAction;
class TActionLink;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// The handlers of owner-drawn lists (nothing draws here).
using TOwnerDrawState = unsigned;
using TDrawItemEvent = rtl::Event<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;
using TMeasureItemEvent = rtl::Event<void(TWinControl* control, int index, int& height)>;
// The type of published Alignment properties.
const rtl::TTypeInfo& AlignmentTypeInfo();

// ---- edits ---------------------------------------------------------------------------

// A single-line edit. The caret sits at SelStart; SelLength characters after it are
// selected. Setting Text puts the caret at the start and runs Change when the text
// differs; typing (KeyPress) replaces the selection at the caret.
class TCustomEdit : public TWinControl {
    FH_PUBLISHED(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(rtl::TComponent* owner);
    ~TCustomEdit() override;

    void SetText(const std::string& text) override;

    // The most characters the user may type (0: no limit). Setting Text is not limited.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength) { maxLength_ = maxLength < 0 ? 0 : maxLength; }
    // A read-only edit takes no typing; Text can still be set.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Set when the user changes the text; cleared by setting Text.
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c) { passwordChar_ = c; }

    // Selection: positions are clamped to the text.
    int SelStart() const { return selStart_; }
    void SetSelStart(int start);  // also empties the selection
    int SelLength() const { return selLength_; }
    void SetSelLength(int length);
    std::string SelText() const;
    // Replaces the selection by `text` and puts the caret after it.
    void SetSelText(const std::string& text);
    void SelectAll();
    void ClearSelection() { SetSelText(""); }
    void Clear() { SetText(""); }
    void CopyToClipboard() const;
    void CutToClipboard();
    void PasteFromClipboard();

    // Types one character as the user would: the character message (WMChar) runs
    // OnKeyPress, which may change the key or cancel it with 0; then the edit takes it.
    // Backspace (8) deletes the selection or the character before the caret; the
    // clipboard keys Ctrl+C (3), Ctrl+X (24) and Ctrl+V (22) copy, cut and paste; other
    // control characters do nothing. Any other character replaces the selection unless
    // the edit is read-only or MaxLength would be exceeded.
    void KeyPress(char key);

    TKeyPressEvent OnKeyPress;
    rtl::TNotifyEvent OnChange;

protected:
    // The character message: controls that filter typing override it and call the
    // inherited handler for the characters they let through.
    virtual void WMChar(char key);
    // Runs OnKeyPress.
    virtual void DoKeyPress(char& key);
    // What the native edit does with a character that reached it.
    virtual void DefaultCharHandling(char key);
    // The text changed (by the user or by setting Text): runs OnChange.
    virtual void Change();
    // Replaces the selection by `text` as typing does (Modified, Change).
    void ReplaceSelection(const std::string& text);

private:
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool modified_ = false;
    bool autoSelect_ = true;
    char passwordChar_ = 0;
    int selStart_ = 0;
    int selLength_ = 0;
};

class TEdit : public TCustomEdit {
    FH_PUBLISHED(TEdit, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;
    ~TEdit() override;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomMemo;

// The lines of a memo: a view of its text, lines separated by CR LF.
class TMemoStrings : public rtl::TStrings {
    FH_CLASSINFO(TMemoStrings, rtl::TStrings)
public:
    explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
    ~TMemoStrings() override;

    int Count() const override;
    std::string Strings(int index) const override;  // EListError outside the lines
    void Put(int index, const std::string& s) override;
    void InsertObject(int index, const std::string& s, rtl::TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    void SetText(const std::string& text) override;

private:
    std::vector<std::string> Split() const;
    void Join(const std::vector<std::string>& lines);
    TCustomMemo* memo_;
};

// A multi-line edit. Its text holds the lines separated by CR LF (without a final
// line break); Enter types a line break when WantReturns is set, Tab a tab when
// WantTabs is set.
class TCustomMemo : public TCustomEdit {
    FH_PUBLISHED(TCustomMemo, TCustomEdit)
public:
    explicit TCustomMemo(rtl::TComponent* owner);
    ~TCustomMemo() override;

    rtl::TStrings& Lines() { return lines_; }
    const rtl::TStrings& Lines() const { return lines_; }
    void SetLines(const rtl::TStrings& lines) { lines_.Assign(lines); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap) { wordWrap_ = wordWrap; }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v) { wantReturns_ = v; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v) { scrollBars_ = v; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }

protected:
    void DefaultCharHandling(char key) override;

private:
    TMemoStrings lines_;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    TScrollStyle scrollBars_ = ssNone;
    TAlignment alignment_ = taLeftJustify;
};

class TMemo : public TCustomMemo {
    FH_PUBLISHED(TMemo, TCustomMemo)
public:
    using TCustomMemo::TCustomMemo;
    ~TMemo() override;
};

// ---- labels --------------------------------------------------------------------------

enum TTextLayout { tlTop, tlCenter, tlBottom };

class TCustomLabel : public TControl {
    FH_PUBLISHED(TCustomLabel, TControl)
public:
    explicit TCustomLabel(rtl::TComponent* owner);
    ~TCustomLabel() override;

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v) { showAccelChar_ = v; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v) { layout_ = v; }
    // The control that a click on the label's accelerator focuses; forgotten when freed.
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    bool transparent_ = false;
    TTextLayout layout_ = tlTop;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
    FH_PUBLISHED(TLabel, TCustomLabel)
public:
    using TCustomLabel::TCustomLabel;
    ~TLabel() override;
};

// ---- buttons -------------------------------------------------------------------------

// A control that may show an action: its caption, enabled, visible, hint (and, for
// check boxes, checked state) follow the action, and a click without a handler of its
// own executes it. Clicks that come from setting a state are suppressed while
// ClicksDisabled is set.
class TButtonControl : public TWinControl {
    FH_PUBLISHED(TButtonControl, TWinControl)
public:
    explicit TButtonControl(rtl::TComponent* owner);
    ~TButtonControl() override;

    TBasicAction* Action() const;
    // Links the control to an action (nullptr unlinks; the control keeps its values).
    void SetAction(TBasicAction* action);
    // Runs OnClick, or executes the action when the control has no handler of its own.
    void Click() override;

protected:
    bool ClicksDisabled() const { return clicksDisabled_; }
    void SetClicksDisabled(bool v) { clicksDisabled_ = v; }
    // The action changed a property the control shows, or was just linked.
    virtual void ActionChange();
    // The checked state an action gives; check boxes take it.
    virtual void ActionSetChecked(bool checked) {}
    virtual bool ActionCheckedMatches(bool actionChecked) const { return false; }

private:
    friend class TButtonActionLink;
    std::unique_ptr<TActionLink> actionLink_;
    bool clicksDisabled_ = false;
};

// A push button. A click sets the modal result of the form it lies in to its own
// ModalResult (mrNone too, as the class library does), then runs the click.
class TButton : public TButtonControl {
    FH_PUBLISHED(TButton, TButtonControl)
public:
    explicit TButton(rtl::TComponent* owner);
    ~TButton() override;

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // The button Enter presses in its form, and the one Esc presses.
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }

    void Click() override;

private:
    int modalResult_ = 0;
    bool default_ = false;
    bool cancel_ = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box: every change of its state runs Click (OnClick), as the native control
// reports it. Toggle is the user's click: unchecked, checked, then grayed when
// AllowGrayed, then unchecked again.
class TCustomCheckBox : public TButtonControl {
    FH_PUBLISHED(TCustomCheckBox, TButtonControl)
public:
    explicit TCustomCheckBox(rtl::TComponent* owner);
    ~TCustomCheckBox() override;

    TCheckBoxState State() const { return state_; }
    virtual void SetState(TCheckBoxState state);
    bool Checked() const { return state_ == cbChecked; }
    virtual void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }

    virtual void Toggle();

protected:
    void ActionSetChecked(bool checked) override { SetChecked(checked); }
    bool ActionCheckedMatches(bool actionChecked) const override { return Checked() == actionChecked; }

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
    FH_PUBLISHED(TCheckBox, TCustomCheckBox)
public:
    using TCustomCheckBox::TCustomCheckBox;
    ~TCheckBox() override;
};

// A radio button. Checking it unchecks the other radio buttons of its parent, sets its
// TabStop and runs Click; unchecking only clears it (and TabStop). A user's click is
// SetChecked(true).
class TRadioButton : public TButtonControl {
    FH_PUBLISHED(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(rtl::TComponent* owner);
    ~TRadioButton() override;

    bool Checked() const { return checked_; }
    virtual void SetChecked(bool checked) { ApplyChecked(checked, true); }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }

protected:
    // The state routine: nothing when unchanged; otherwise store the state and TabStop
    // and, when checking, uncheck the sibling radio buttons (if asked), then run Click
    // unless clicks are disabled.
    void ApplyChecked(bool checked, bool turnSiblingsOff);
    void ActionSetChecked(bool checked) override { SetChecked(checked); }
    bool ActionCheckedMatches(bool actionChecked) const override { return checked_ == actionChecked; }

private:
    bool checked_ = false;
    TAlignment alignment_ = taRightJustify;
};

// ---- group boxes ---------------------------------------------------------------------

class TCustomGroupBox : public TCustomControl {
    FH_PUBLISHED(TCustomGroupBox, TCustomControl)
public:
    explicit TCustomGroupBox(rtl::TComponent* owner);
    ~TCustomGroupBox() override;
};

class TGroupBox : public TCustomGroupBox {
    FH_PUBLISHED(TGroupBox, TCustomGroupBox)
public:
    using TCustomGroupBox::TCustomGroupBox;
    ~TGroupBox() override;
};

// ---- lists ---------------------------------------------------------------------------

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A combo box. ItemIndex is the selected line (-1 for none); setting it shows that line
// as the text. In the styles with an edit part (csDropDown, csSimple) the text is free
// and setting it selects the line equal to it (letter case ignored), if any; in
// csDropDownList the text is always the selected line, and setting a text that is no
// line selects nothing. Select is the user's choice of a line: Click, then Change.
class TCustomComboBox : public TWinControl {
    FH_PUBLISHED(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(rtl::TComponent* owner);
    ~TCustomComboBox() override;

    rtl::TStrings& Items() { return items_; }
    const rtl::TStrings& Items() const { return items_; }
    void SetItems(const rtl::TStrings& items) { items_.Assign(items); }
    int ItemIndex() const;
    void SetItemIndex(int index);  // outside the lines: -1
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    void SetText(const std::string& text) override;
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v) { dropDownCount_ = v; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = v; }
    bool Sorted() const { return items_.Sorted(); }
    void SetSorted(bool v) { items_.SetSorted(v); }

    void Select(int index);

    rtl::TNotifyEvent OnChange;

protected:
    virtual void Change();
    void Loaded() override;

private:
    void ItemsChanged(rtl::TObject*);
    rtl::TStringList items_;
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
};

class TComboBox : public TCustomComboBox {
    FH_PUBLISHED(TComboBox, TCustomComboBox)
public:
    using TCustomComboBox::TCustomComboBox;
    ~TComboBox() override;
};

class TCustomListBox;

// The lines of a list box, each with its selection mark.
class TListBoxStrings : public rtl::TStrings {
    FH_CLASSINFO(TListBoxStrings, rtl::TStrings)
public:
    explicit TListBoxStrings(TCustomListBox* box) : box_(box) {}
    ~TListBoxStrings() override;

    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Strings(int index) const override;  // EListError outside the lines
    void Put(int index, const std::string& s) override;
    rtl::TObject* Objects(int index) const override;
    void PutObject(int index, rtl::TObject* object) override;
    void InsertObject(int index, const std::string& s, rtl::TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;

private:
    friend class TCustomListBox;
    struct TItem {
        std::string Text;
        rtl::TObject* Object;
        bool Selected;
    };
    void CheckIndex(int index) const;
    TCustomListBox* box_;
    std::vector<TItem> items_;
};

// A list box. Without MultiSelect one line at most is selected: ItemIndex. With it,
// each line has its own selection mark (Selected) and ItemIndex is the line with the
// caret; setting it moves the caret without selecting.
class TCustomListBox : public TWinControl {
    FH_PUBLISHED(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(rtl::TComponent* owner);
    ~TCustomListBox() override;

    rtl::TStrings& Items() { return items_; }
    const rtl::TStrings& Items() const { return items_; }
    void SetItems(const rtl::TStrings& items) { items_.Assign(items); }
    int ItemIndex() const;
    void SetItemIndex(int index);  // outside the lines: -1
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool v) { extendedSelect_ = v; }
    bool Selected(int index) const;  // EListError outside the lines
    void SetSelected(int index, bool selected);
    int SelCount() const;  // -1 without MultiSelect, as the native list answers
    void ClearSelection();
    void SelectAll();  // MultiSelect only

    // The user clicks a line: it becomes the caret line and the (only) selected one,
    // then OnClick runs.
    void Select(int index);

    rtl::TNotifyEvent OnDblClick;

protected:
    void Loaded() override;

private:
    friend class TListBoxStrings;
    void LineInserted(int index);
    void LineDeleted(int index);
    TListBoxStrings items_;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
};

class TListBox : public TCustomListBox {
    FH_PUBLISHED(TListBox, TCustomListBox)
public:
    using TCustomListBox::TCustomListBox;
    ~TListBox() override;
};

}  // namespace vcl
