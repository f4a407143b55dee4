/*
 * Runs forms, message boxes and file dialogs as a conversation in text: the dialog is printed, a
 * line is read, and the line is turned into a click, a text or an answer. ShowModal repeats this
 * for a form, with Show printing it and Act carrying out one line, until the form has a modal
 * result. The message boxes share Pick for a typed word and CancelAnswer for ended input. Every
 * prompt reads through ReadLine, which records the end of input in inputEnded_. What ShowControls
 * prints, such as LIST[2] or GROUP=0, is also what Act accepts, so the two must change together.
 */
#include "headless/ui/TerminalUI.h"

#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "headless/ui/Cp936.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace headless {

namespace {

// For captions, where "&" only marks the hot key. Quoted leaves "&" alone because it shows the
// contents of a field.
std::string Shown(const std::string& text) { return ToTerminal(vcl::StripHotkey(text)); }

std::string Quoted(const std::string& text) { return "'" + ToTerminal(text) + "'"; }

// The words a message box or dialog offers, with the answer each gives.
using TChoices = std::vector<std::pair<std::string, int>>;

TChoices BoxChoices(unsigned flags) {
    // The mask drops the icon and default-button bits, which share the same flags word. A plain OK
    // box and any unlisted type get the single choice OK, which lets MessageBox return without
    // asking.
    switch (flags & win::MB_TYPEMASK) {
        case win::MB_OKCANCEL: return {{"OK", win::IDOK}, {"Cancel", win::IDCANCEL}};
        case win::MB_ABORTRETRYIGNORE:
            return {{"Abort", win::IDABORT}, {"Retry", win::IDRETRY}, {"Ignore", win::IDIGNORE}};
        case win::MB_YESNOCANCEL: return {{"Yes", win::IDYES}, {"No", win::IDNO}, {"Cancel", win::IDCANCEL}};
        case win::MB_YESNO: return {{"Yes", win::IDYES}, {"No", win::IDNO}};
        case win::MB_RETRYCANCEL: return {{"Retry", win::IDRETRY}, {"Cancel", win::IDCANCEL}};
        default: return {{"OK", win::IDOK}};
    }
}

TChoices DialogChoices(vcl::TMsgDlgButtons buttons) {
    // The order here is the order shown to the user, and Pick depends on it: "Yes" must stand
    // before "YesToAll" and "No" before "NoToAll", so that the full short word is met before the
    // longer one it begins.
    static const std::pair<vcl::TMsgDlgButtons, std::pair<const char*, vcl::TModalResult>> all[] = {
        {vcl::mbYes, {"Yes", vcl::mrYes}},
        {vcl::mbNo, {"No", vcl::mrNo}},
        {vcl::mbOK, {"OK", vcl::mrOk}},
        {vcl::mbCancel, {"Cancel", vcl::mrCancel}},
        {vcl::mbAbort, {"Abort", vcl::mrAbort}},
        {vcl::mbRetry, {"Retry", vcl::mrRetry}},
        {vcl::mbIgnore, {"Ignore", vcl::mrIgnore}},
        {vcl::mbAll, {"All", vcl::mrAll}},
        {vcl::mbNoToAll, {"NoToAll", vcl::mrNoToAll}},
        {vcl::mbYesToAll, {"YesToAll", vcl::mrYesToAll}},
    };
    TChoices choices;
    for (const auto& [bit, choice] : all)
        if (buttons & bit) choices.emplace_back(choice.first, choice.second);
    // A set with none of the listed buttons still needs one answer, so the list is never empty.
    if (choices.empty()) choices.emplace_back("OK", vcl::mrOk);
    return choices;
}

// The answer of the word typed (letter case ignored, a unique beginning is enough);
// `fallback` for an empty line, nothing for a word that fits no choice or several.
std::optional<int> Pick(const TChoices& choices, const std::string& typed, int fallback) {
    std::string word = rtl::Trim(typed);
    if (word.empty()) return fallback;
    std::optional<int> found;
    for (const auto& [name, value] : choices) {
        // A whole word wins at once: "No" gives No even when NoToAll is offered too.
        if (rtl::SameText(name, word)) return value;
        if (name.size() > word.size() && rtl::SameText(name.substr(0, word.size()), word)) {
            // A second choice with the same beginning makes the word ambiguous. With Yes, No and
            // Cancel, "c" gives Cancel; with Yes and YesToAll, "ye" gives nothing and the prompt
            // is repeated.
            if (found) return std::nullopt;
            found = value;
        }
    }
    return found;
}

std::string ChoiceList(const TChoices& choices) {
    std::string s;
    for (const auto& [name, value] : choices) s += (s.empty() ? "" : " / ") + name;
    return s;
}

// The caption's own check box or radio button of a group box that carries one.
vcl::TButtonControl* CaptionControl(vcl::TWinControl& box) {
    for (int i = 0; i < box.ControlCount(); ++i) {
        vcl::TControl* c = box.Controls(i);
        // The empty name is what tells the caption's control from an ordinary check box or radio
        // button placed in the box.
        if (c->Name().empty() && (dynamic_cast<vcl::TCustomCheckBox*>(c) || dynamic_cast<vcl::TRadioButton*>(c)))
            return static_cast<vcl::TButtonControl*>(c);
    }
    return nullptr;
}

// The answer a prompt gives when its input has ended: Cancel, else No, else the box's
// default.
int CancelAnswer(const TChoices& choices, int cancel, int no, int fallback) {
    // The order of the two wanted values sets the preference. A Yes/No box has no Cancel and gives
    // No; Abort/Retry/Ignore has neither and gives the fallback.
    for (int wanted : {cancel, no})
        for (const auto& [name, value] : choices)
            if (value == wanted) return value;
    return fallback;
}

// The visible buttons of the form, in creation order.
std::vector<vcl::TButton*> Buttons(vcl::TCustomForm& form) {
    std::vector<vcl::TButton*> buttons;
    // Goes through the components the form owns, not its child controls, so buttons inside panels
    // are found, while those owned by another form shown in a page are not. Disabled buttons stay
    // in the list; Act reports them when they are chosen.
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* b = dynamic_cast<vcl::TButton*>(form.Components(i)); b && b->Visible()) buttons.push_back(b);
    return buttons;
}

// The one button whose caption is `caption` (letter case ignored), else the one whose
// caption is `instead`; nil when none or several fit.
vcl::TButton* ButtonCaptioned(const std::vector<vcl::TButton*>& buttons, const std::string& caption,
                              const std::string& instead = {}) {
    for (const std::string& wanted : {caption, instead}) {
        if (wanted.empty()) continue;
        vcl::TButton* found = nullptr;
        int count = 0;
        for (vcl::TButton* b : buttons)
            if (rtl::SameText(rtl::Trim(vcl::StripHotkey(b->Caption())), wanted)) {
                found = b;
                ++count;
            }
        if (count == 1) return found;
        // Two buttons with the wanted caption end the search: `instead` is tried only when the
        // first caption fits no button, so an unclear answer presses nothing.
        if (count > 1) return nullptr;
    }
    return nullptr;
}

// The button "y" presses (Yes, else OK) and the one "n" presses (No, else Cancel).
vcl::TButton* YesButton(const std::vector<vcl::TButton*>& buttons) { return ButtonCaptioned(buttons, "Yes", "OK"); }
vcl::TButton* NoButton(const std::vector<vcl::TButton*>& buttons) { return ButtonCaptioned(buttons, "No", "Cancel"); }

bool HasList(vcl::TCustomForm& form) {
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (dynamic_cast<vcl::TCustomListView*>(form.Components(i))) return true;
    return false;
}

// The row a typed number (from 1) or caption (letter case ignored) names; nil for none.
vcl::TListItem* RowOf(vcl::TCustomListView& list, const std::string& typed) {
    std::string text = rtl::Trim(typed);
    int number = 0;
    // A number within range is taken as a position before captions are compared. In a list of
    // three rows "2" is the second row, while "7" can still find a row whose caption is "7".
    if (rtl::TryStrToInt(text, number) && number >= 1 && number <= list.Items().Count())
        return list.Items().Item(number - 1);
    for (int i = 0; i < list.Items().Count(); ++i)
        if (rtl::SameText(list.Items().Item(i)->Caption(), text)) return list.Items().Item(i);
    return nullptr;
}

// The controls as they are shown: each visible control, inside a page control only its
// active page.
template <class F>
bool ForEachShown(vcl::TWinControl& parent, F&& visit) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        vcl::TControl* c = parent.Controls(i);
        // Skipping a hidden control skips everything inside it as well.
        if (!c->Visible()) continue;
        // A visitor that returns true stops the whole walk, through all levels of the recursion.
        // It sees a control before the controls inside it.
        if (visit(c)) return true;
        if (auto* pages = dynamic_cast<vcl::TPageControl*>(c)) {
            // The active page is walked as a parent and is not itself handed to the visitor, so
            // tabs have to be looked up through their page control, as PageCaptioned does.
            if (pages->ActivePage() && ForEachShown(*pages->ActivePage(), visit)) return true;
        } else if (auto* box = dynamic_cast<vcl::TWinControl*>(c); box && ForEachShown(*box, visit)) {
            return true;
        }
    }
    return false;
}

// A control of the form by name: one the form owns, else one shown in it (the controls of
// a settings form shown in a page belong to that form).
vcl::TControl* NamedControl(vcl::TCustomForm& form, const std::string& name) {
    // An owned control is found even on a tab that is not active. Only the second search, for
    // controls of other owners, is limited to what is shown.
    if (auto* c = dynamic_cast<vcl::TControl*>(form.FindComponent(name))) return c;
    vcl::TControl* found = nullptr;
    ForEachShown(form, [&](vcl::TControl* c) { return rtl::SameText(c->Name(), name) ? (found = c, true) : false; });
    return found;
}

// The tab shown with that caption (letter case and "&" ignored), nil for none.
vcl::TTabSheet* PageCaptioned(vcl::TCustomForm& form, const std::string& caption) {
    vcl::TTabSheet* found = nullptr;
    ForEachShown(form, [&](vcl::TControl* c) {
        // Looks at all tabs of a shown page control, not just the active one; otherwise there
        // would be no way to switch to another tab by its caption.
        if (auto* pages = dynamic_cast<vcl::TPageControl*>(c))
            for (int k = 0; k < pages->PageCount(); ++k)
                if (rtl::SameText(vcl::StripHotkey(pages->Pages(k)->Caption()), caption))
                    return (found = pages->Pages(k), true);
        return false;
    });
    return found;
}

// What the prompt of a form takes, as one line.
std::string FormAnswers(vcl::TCustomForm& form) {
    const std::vector<vcl::TButton*> buttons = Buttons(form);
    std::string captions, fallback;
    for (vcl::TButton* b : buttons) {
        captions += (captions.empty() ? "" : ", ") + Shown(b->Caption());
        // A disabled default button is not offered for the empty line, since Act would pass over
        // it too.
        if (b->Default() && b->Enabled()) fallback = Shown(b->Caption());
    }
    std::string line = "Answer with a button";
    if (!captions.empty()) line += " (" + captions + ")";
    std::string yn;
    if (vcl::TButton* y = YesButton(buttons)) yn += "y = " + Shown(y->Caption());
    if (vcl::TButton* n = NoButton(buttons)) yn += (yn.empty() ? "" : ", ") + std::string("n = ") + Shown(n->Caption());
    if (!yn.empty()) line += " or " + yn;
    line += ", a control's name to click it, NAME=TEXT to type into it";
    // The row forms are mentioned only when the form owns a list view, to keep the line short for
    // plain dialogs.
    if (HasList(form)) line += ", LIST=ROW to click a row, LIST[ROW] to check it";
    if (!fallback.empty()) line += ", an empty line for " + fallback;
    return line + ", ? to see the dialog again; the end of input cancels.";
}

}  // namespace

// Wraps the two streams in a line reader. Both are captured by reference and must outlive the
// driver.
TTerminalUIDriver::TTerminalUIDriver(std::istream& in, std::ostream& out)
    : TTerminalUIDriver(
          [&in, &out](const std::string& prompt, std::string& line) {
              // The prompt has no line end, so it is flushed by hand to be visible before the read
              // blocks.
              out << prompt << std::flush;
              if (!std::getline(in, line)) return false;
              // Input with CR LF line ends leaves a CR behind, which would become part of the text
              // typed into a field.
              if (!line.empty() && line.back() == '\r') line.pop_back();
              return true;
          },
          out) {}

TTerminalUIDriver::TTerminalUIDriver(TLineReader reader, std::ostream& out)
    : reader_(std::move(reader)), out_(out), previous_(nullptr) {
    // From here on the platform's dialogs come to this object, so the reader and the output stream
    // are set up before it.
    vcl::SetUIDriver(this);
}

TTerminalUIDriver::~TTerminalUIDriver() { vcl::SetUIDriver(previous_); }

bool TTerminalUIDriver::ReadLine(std::string& line) {
    // False from the reader means the input has ended. Each caller then gives its own cancelling
    // answer, and inputEnded_ is not set back here.
    if (!reader_("> ", line)) {
        out_ << "(end of input: cancelled)\n";
        inputEnded_ = true;
        return false;
    }
    return true;
}

void TTerminalUIDriver::Show(vcl::TCustomForm& form) {
    out_ << "== " << Shown(form.Caption()) << " ==\n";
    ShowControls(form, 1);
    out_ << FormAnswers(form) << "\n";
}

// Prints the visible children of `parent`, two blanks of indent for each level, and calls itself
// for containers. The branches are tried from the particular to the general: a form is also a
// TWinControl, so the TWinControl branch must stay last or it would take controls that have a
// branch of their own.
void TTerminalUIDriver::ShowControls(vcl::TWinControl& parent, int depth) {
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    std::string buttons;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        vcl::TControl* c = parent.Controls(i);
        if (!c->Visible()) continue;
        std::string off = c->Enabled() ? "" : "  (disabled)";
        const std::string& name = c->Name();
        if (auto* b = dynamic_cast<vcl::TButton*>(c)) {
            // Buttons are gathered and printed as one line after the other controls of the same
            // parent, wherever they stand among them.
            buttons += (buttons.empty() ? "" : "   ") + std::string("<") + name + "> " + Shown(b->Caption()) +
                       (b->Default() ? " (default)" : "") + off;
        } else if (auto* cb = dynamic_cast<vcl::TCustomCheckBox*>(c)) {
            if (name.empty()) continue;  // a group box's caption: shown with its box
            const char* mark = cb->State() == vcl::cbChecked ? "[x]" : cb->State() == vcl::cbGrayed ? "[-]" : "[ ]";
            out_ << indent << mark << " " << name << "  " << Shown(cb->Caption()) << off << "\n";
        } else if (auto* rb = dynamic_cast<vcl::TRadioButton*>(c)) {
            // As with the nameless check box, this one is drawn in the line of its group box.
            if (name.empty()) continue;
            out_ << indent << (rb->Checked() ? "(*) " : "( ) ") << name << "  " << Shown(rb->Caption()) << off << "\n";
        } else if (auto* memo = dynamic_cast<vcl::TCustomMemo*>(c)) {
            // Tested before the plain edit, so that a memo is listed by its number of lines and
            // its text does not flood the terminal.
            out_ << indent << name << ": " << memo->Lines().Count() << " lines" << off << "\n";
        } else if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(c)) {
            out_ << indent << name << " = " << Quoted(edit->Text()) << off << "\n";
        } else if (auto* combo = dynamic_cast<vcl::TCustomComboBox*>(c)) {
            std::string items;
            for (int k = 0; k < combo->Items().Count(); ++k)
                items += (k ? " | " : "") + ToTerminal(combo->Items().Strings(k));
            out_ << indent << name << " = " << Quoted(combo->Text()) << "  (" << items << ")" << off << "\n";
        } else if (auto* group = dynamic_cast<vcl::TRadioGroup*>(c)) {
            out_ << indent << Shown(group->Caption()) << " [" << name << "]" << off << "\n";
            // Each choice is printed as the line that selects it, "GROUP=0" for the first. These
            // numbers start at 0, unlike the rows of a list, which start at 1.
            for (int k = 0; k < group->Items().Count(); ++k)
                out_ << indent << "  " << (group->ItemIndex() == k ? "(*) " : "( ) ") << name << "=" << k << "  "
                     << Shown(group->Items().Strings(k)) << "\n";
        } else if (auto* hotKey = dynamic_cast<vcl::THotKey*>(c)) {
            std::string text = vcl::ShortCutToText(hotKey->HotKey());
            out_ << indent << name << " = " << (text.empty() ? std::string("None") : text) << off << "\n";
        } else if (auto* pages = dynamic_cast<vcl::TPageControl*>(c)) {
            std::string tabs;
            for (int k = 0; k < pages->PageCount(); ++k) {
                vcl::TTabSheet* page = pages->Pages(k);
                // The star marks the active page, the only one whose controls are printed below.
                // The name comes before the caption because Act takes either.
                tabs += (k ? "  " : "") + std::string(page == pages->ActivePage() ? "*" : "") +
                        (page->Name().empty() ? "" : page->Name() + " ") + Shown(page->Caption());
            }
            out_ << indent << "pages: " << (tabs.empty() ? std::string("(none)") : tabs) << off << "\n";
            if (pages->ActivePage()) ShowControls(*pages->ActivePage(), depth + 1);
        } else if (auto* list = dynamic_cast<vcl::TCustomListView*>(c)) {
            std::string columns;
            for (int k = 0; k < list->Columns().Count(); ++k)
                columns += (k ? " | " : "") + Shown(list->Columns().Items(k)->Caption());
            out_ << indent << name << ":" << (columns.empty() ? "" : " " + columns) << off << "\n";
            for (int k = 0; k < list->Items().Count(); ++k) {
                vcl::TListItem* row = list->Items().Item(k);
                std::string cells = ToTerminal(row->Caption());
                for (int j = 0; j < row->SubItems().Count(); ++j)
                    cells += " | " + ToTerminal(row->SubItems().Strings(j));
                out_ << indent << "  " << (list->Checkboxes() ? (row->Checked() ? "[x] " : "[ ] ") : "") << name << "["
                     << k + 1 << "]  " << cells << (row->Selected() ? "  (selected)" : "") << "\n";
            }
        } else if (auto* inner = dynamic_cast<vcl::TCustomForm*>(c)) {
            ShowControls(*inner, depth);  // a form shown in a page: its controls are the page's
        } else if (auto* label = dynamic_cast<vcl::TCustomLabel*>(c)) {
            if (!label->Caption().empty()) out_ << indent << Shown(label->Caption()) << "\n";
        } else if (auto* box = dynamic_cast<vcl::TWinControl*>(c)) {
            // A group box with a check box or radio button in its caption is printed as one line
            // with the box's own name and caption; typing that name works the inner control, which
            // has no name to type.
            vcl::TButtonControl* caption = CaptionControl(*box);
            if (auto* check = dynamic_cast<vcl::TCustomCheckBox*>(caption))
                out_ << indent << (check->Checked() ? "[x] " : "[ ] ") << name << "  " << Shown(box->Caption()) << off
                     << "\n";
            else if (auto* radio = dynamic_cast<vcl::TRadioButton*>(caption))
                out_ << indent << (radio->Checked() ? "(*) " : "( ) ") << name << "  " << Shown(box->Caption()) << off
                     << "\n";
            else if (!box->Caption().empty())
                out_ << indent << Shown(box->Caption()) << ":" << off << "\n";
            ShowControls(*box, depth + 1);
        }
    }
    if (!buttons.empty()) out_ << indent << buttons << "\n";
}

// Carries out one typed line on the form. False means only that nothing has the typed name, and
// ShowModal then prints the hint; a refusal reported here, such as a disabled control or a missing
// row, counts as handled and returns true.
bool TTerminalUIDriver::Act(vcl::TCustomForm& form, const std::string& typed) {
    std::string answer = rtl::Trim(typed);
    if (answer == "?") {
        Show(form);
        return true;
    }
    if (answer.empty()) {
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* b = dynamic_cast<vcl::TButton*>(form.Components(i)); b && b->Default() && b->Enabled()) {
                b->Click();
                return true;
            }
        out_ << "This dialog has no default button; type a button's name.\n";
        return true;
    }
    std::string name = answer, value;
    bool assign = false, row = false;
    // "=" is looked for before "[", so "Edit1=a[0]" types "a[0]" into Edit1 and is not read as a
    // row.
    if (auto eq = answer.find('='); eq != std::string::npos) {
        name = rtl::Trim(answer.substr(0, eq));
        value = answer.substr(eq + 1);
        // "NAME = TEXT": the blank after the sign goes with the one before it.
        if (eq > 0 && answer[eq - 1] == ' ' && !value.empty() && value[0] == ' ') value.erase(0, 1);
        assign = true;
    } else if (auto open = answer.find('['); open != std::string::npos && answer.back() == ']') {
        name = rtl::Trim(answer.substr(0, open));
        // Takes what stands between the first "[" and the closing "]": in "List[12]" the bracket
        // is at 4 and the size is 8, so 8 - 4 - 2 = 2 characters, "12". The "]" at the end lies
        // behind the "[" whenever both are present here or the length would wrap, so the result of
        // "List[]" is an empty text.
        value = answer.substr(open + 1, answer.size() - open - 2);
        row = true;
    }
    // Names come before captions, so a control named "y" is taken before the Yes button.
    vcl::TControl* control = NamedControl(form, name);
    if (!control && !assign && !row) {
        // A button by its caption, or "y" and "n" for the buttons that say yes and no; a tab
        // by its caption.
        const std::vector<vcl::TButton*> buttons = Buttons(form);
        // Captions are tried from the narrowest meaning to the widest: a button's own caption,
        // then the short answers, then a tab.
        control = ButtonCaptioned(buttons, answer);
        if (!control && rtl::SameText(answer, "y")) control = YesButton(buttons);
        if (!control && rtl::SameText(answer, "n")) control = NoButton(buttons);
        if (!control) control = PageCaptioned(form, answer);
    }
    if (!control) return false;
    // A click or a text set from code could reach a disabled control, which a user could not, so
    // it is refused for all three forms of input at once.
    if (!control->Enabled()) {
        out_ << control->Name() << " is disabled.\n";
        return true;
    }
    if (row) {
        auto* list = dynamic_cast<vcl::TCustomListView*>(control);
        vcl::TListItem* item = list ? RowOf(*list, value) : nullptr;
        if (!list)
            out_ << name << " has no rows.\n";
        else if (!item)
            out_ << name << " has no row " << rtl::Trim(value) << ".\n";
        else if (list->Checkboxes())
            item->SetChecked(!item->Checked());
        else
            list->Select(item);
        return true;
    }
    if (assign) {
        if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(control)) {
            edit->SetText(value);
        } else if (auto* combo = dynamic_cast<vcl::TCustomComboBox*>(control)) {
            // A text among the items is selected as an item; any other is put in as free text.
            int index = combo->Items().IndexOf(value);
            if (index >= 0)
                combo->Select(index);
            else
                combo->SetText(value);
        } else if (auto* group = dynamic_cast<vcl::TRadioGroup*>(control)) {
            int index = group->Items().IndexOf(value);
            // The choice's text is tried first, then its number from 0. A failed conversion may
            // have changed index, so it is set to -1 again for the range check below.
            if (index < 0 && !rtl::TryStrToInt(value, index)) index = -1;
            if (index < 0 || index >= group->Items().Count()) {
                out_ << "'" << value << "' is not one of " << name << "'s choices.\n";
                return true;
            }
            group->SetItemIndex(index);
        } else if (auto* hotKey = dynamic_cast<vcl::THotKey*>(control)) {
            value = rtl::Trim(value);
            vcl::TShortCut code = vcl::TextToShortCut(value);
            // A code of 0 stands both for no shortcut and for text that was not understood; "None"
            // and an empty text are the two inputs that may clear the field.
            if (code == 0 && !rtl::SameText(value, "None") && !value.empty()) {
                out_ << "'" << value << "' is not a shortcut.\n";
                return true;
            }
            // Typed as its keys, so the field's rules apply; Backspace clears it.
            uint16_t key = vcl::VK_BACK;
            vcl::TShiftState shift = 0;
            // With code 0 the key stays Backspace without shift keys, which is the clearing key
            // press.
            if (code) vcl::ShortCutToKey(code, key, shift);
            hotKey->PressKeys(key, shift);
        } else if (auto* list = dynamic_cast<vcl::TCustomListView*>(control)) {
            vcl::TListItem* item = RowOf(*list, value);
            if (!item)
                out_ << name << " has no row " << rtl::Trim(value) << ".\n";
            else
                list->Select(item);
        } else {
            out_ << name << " takes no text; type its name to click it.\n";
        }
        return true;
    }
    if (auto* check = dynamic_cast<vcl::TCustomCheckBox*>(control)) {
        check->Toggle();
    } else if (auto* radio = dynamic_cast<vcl::TRadioButton*>(control)) {
        // Set, not toggled: choosing a radio button again leaves it chosen.
        radio->SetChecked(true);
    } else if (auto* page = dynamic_cast<vcl::TTabSheet*>(control)) {
        if (page->PageControl()) page->PageControl()->SelectPage(page);
        // The controls of the new page have not been printed yet, so the whole form is shown
        // again.
        Show(form);
    } else if (auto* list = dynamic_cast<vcl::TCustomListView*>(control)) {
        // The bare name of a list is a double click. A user picks the row first with LIST=ROW,
        // then types LIST to open it.
        list->DblClick();
    } else if (auto* box = dynamic_cast<vcl::TWinControl*>(control); box && CaptionControl(*box)) {
        vcl::TButtonControl* caption = CaptionControl(*box);
        if (auto* check = dynamic_cast<vcl::TCustomCheckBox*>(caption))
            check->Toggle();
        else
            static_cast<vcl::TRadioButton*>(caption)->SetChecked(true);
    } else {
        control->Click();
    }
    return true;
}

vcl::TModalResult TTerminalUIDriver::ShowModal(vcl::TCustomForm& form) {
    // The modal loop idles before it waits: the dialog's actions bring their state up to date.
    if (vcl::Application) vcl::Application->Idle();
    Show(form);
    std::string line;
    // Act does not return the result; a click sets it on the form. The form must arrive with
    // mrNone, for with another value the loop is skipped and that value is returned.
    while (form.ModalResult() == vcl::mrNone) {
        // Ended input leaves the loop directly, without setting the form's own ModalResult.
        if (!ReadLine(line)) return vcl::mrCancel;
        try {
            if (!Act(form, line))
                out_ << "No control or button is named '" << rtl::Trim(line) << "'. " << FormAnswers(form) << "\n";
        } catch (...) {
            // As the IDE's loop does: the error is shown and the dialog goes on.
            if (!vcl::Application) throw;
            vcl::Application->HandleException(&form);
        }
        // Messages posted by the click are handled first, then the actions are updated, so both
        // the loop's test and the next line see the settled state. The form is not printed again;
        // "?" does that.
        if (vcl::Application) {
            vcl::Application->ProcessMessages();
            vcl::Application->Idle();
        }
    }
    return form.ModalResult();
}

int TTerminalUIDriver::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    out_ << ToTerminal(caption.empty() ? std::string("Fernhold") : caption) << ": " << ToTerminal(text) << "\n";
    TChoices choices = BoxChoices(flags);
    int fallback = vcl::MessageBoxDefaultAnswer(flags);
    // With one choice there is nothing to decide, so no line is read and scripted input stays in
    // step with the real questions.
    if (choices.size() == 1) return fallback;
    out_ << "(" << ChoiceList(choices) << "; a unique beginning is enough, an empty line for the default)\n";
    std::string line;
    while (ReadLine(line))
        if (auto answer = Pick(choices, line, fallback)) return *answer;
    // Reached only when the input has ended, since an accepted answer returns from inside the
    // loop.
    return CancelAnswer(choices, win::IDCANCEL, win::IDNO, fallback);
}

vcl::TModalResult TTerminalUIDriver::MessageDlg(const std::string& text, vcl::TMsgDlgType type,
                                                vcl::TMsgDlgButtons buttons, int) {
    out_ << ToTerminal(vcl::MsgDlgCaption(type)) << ": " << ToTerminal(text) << "\n";
    TChoices choices = DialogChoices(buttons);
    vcl::TModalResult fallback = vcl::MsgDlgDefaultResult(buttons);
    // As in MessageBox, a lone button is answered without using up a line of input.
    if (choices.size() == 1) return fallback;
    out_ << "(" << ChoiceList(choices) << "; a unique beginning is enough, an empty line for the default)\n";
    std::string line;
    while (ReadLine(line))
        if (auto answer = Pick(choices, line, fallback)) return static_cast<vcl::TModalResult>(*answer);
    // For Yes and No without Cancel, ended input gives mrNo, even if the default is Yes.
    return static_cast<vcl::TModalResult>(CancelAnswer(choices, vcl::mrCancel, vcl::mrNo, fallback));
}

bool TTerminalUIDriver::ExecuteFileDialog(vcl::TOpenDialog& dialog) {
    out_ << (dialog.Title().empty() ? std::string(dialog.IsSaveDialog() ? "Save as" : "Open") : dialog.Title());
    if (!dialog.Filter().empty()) out_ << " (" << dialog.Filter() << ")";
    out_ << ": file name, empty to cancel\n";
    std::string line;
    // Ended input and a blank line both cancel, and the dialog keeps the file name it had.
    if (!ReadLine(line) || rtl::Trim(line).empty()) return false;
    // Blanks around the name are dropped, and the name is handed over without looking whether the
    // file exists.
    dialog.SetFileName(rtl::Trim(line));
    return true;
}

}  // namespace headless
