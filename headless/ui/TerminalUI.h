// The interactive UI driver: dialogs and message boxes on a terminal.
//
// A modal form is shown as its caption and its controls, one line each, named so the
// user can act on them:
//
//   == Comment Striper ==
//     ( ) rbCurrentFile      Current file
//     (*) rbProject          Current project
//     [x] cbRemoveTodo       Remove TODO comments
//     edFilter = '*.pas'
//     <btnOK> OK   <btnCancel> Cancel
//   > _
//
// A list view shows one line per row, its check box, its number and its columns; a page
// control its tabs and the active page's controls; a form shown inside a page its
// controls as the page's.
//
// At the prompt, which lists the answers it takes: a control's name clicks it (a button
// presses, a check box toggles, a radio button is chosen, a tab is selected, a list is
// double-clicked on its selected row), a button's caption in any letter case presses it
// ("ok", "Cancel") and a tab's caption selects it, "y" and "n" press Yes and No (OK and
// Cancel in a dialog without them) where one button answers each, "NAME=TEXT" sets an
// edit's text or a combo box's line, types a key combination into a hot-key field as its
// keys ("NAME=Ctrl+Q", "NAME=None" clears it) or clicks a list's row (by its number or
// caption), "NAME[ROW]" toggles a row's check box, an empty line presses the default
// button, "?" shows the form again. Controls of pages and of forms shown in them are
// named as well. The end of input cancels (InputEnded then tells). The dialog's own logic
// runs exactly as it does for a click in the IDE: the driver only sets controls and clicks
// them, and lets the application idle (its actions update) after each answer; an
// exception of the dialog's code is reported as the IDE's loop reports it, and the
// dialog stays.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "platform/Dialogs.h"

namespace vcl {
class TWinControl;
class TControl;
}  // namespace vcl

namespace headless {

class TTerminalUIDriver : public vcl::TUIDriver {
public:
    // Reads one line after showing the prompt; false at the end of input.
    using TLineReader = std::function<bool(const std::string& prompt, std::string& line)>;

    // Reads answers from `in`, shows dialogs on `out`. Installs itself for its lifetime.
    TTerminalUIDriver(std::istream& in, std::ostream& out);
    // Reads answers through `reader` (which shows the prompt: a line editor's, say).
    TTerminalUIDriver(TLineReader reader, std::ostream& out);
    ~TTerminalUIDriver() override;

    vcl::TModalResult ShowModal(vcl::TCustomForm& form) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    vcl::TModalResult MessageDlg(const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons,
                                 int helpContext) override;
    bool ExecuteFileDialog(vcl::TOpenDialog& dialog) override;

    // A prompt got no answer: the input ended, and the prompt was cancelled.
    bool InputEnded() const { return inputEnded_; }

private:
    void Show(vcl::TCustomForm& form);
    void ShowControls(vcl::TWinControl& parent, int depth);
    // Acts on one answer; false when the answer names nothing on the form.
    bool Act(vcl::TCustomForm& form, const std::string& answer);
    bool ReadLine(std::string& line);

    TLineReader reader_;
    std::ostream& out_;
    vcl::TUIDriver* previous_;
    bool inputEnded_ = false;
};

}  // namespace headless
