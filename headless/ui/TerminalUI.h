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
// At the prompt, which lists the answers it takes: a control's name clicks it (a button
// presses, a check box toggles, a radio button is chosen), a button's caption in any
// letter case presses it ("ok", "Cancel"), "y" and "n" press Yes and No (OK and Cancel in
// a dialog without them) where one button answers each, "NAME=TEXT" sets an edit's text
// or a combo box's line, an empty line presses the default button, "?" shows the form
// again. The end of input cancels (InputEnded then tells). The dialog's own logic runs
// exactly as it does for a click in the IDE: the driver only sets controls and clicks them.
#pragma once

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
    // Reads answers from `in`, shows dialogs on `out`. Installs itself for its lifetime.
    TTerminalUIDriver(std::istream& in, std::ostream& out);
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

    std::istream& in_;
    std::ostream& out_;
    vcl::TUIDriver* previous_;
    bool inputEnded_ = false;
};

}  // namespace headless
