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
// At the prompt: a control's name clicks it (a button presses, a check box toggles, a
// radio button is chosen), "NAME=TEXT" sets an edit's text or a combo box's line, an
// empty line presses the default button, "?" shows the form again; the end of input
// cancels. The dialog's own logic runs exactly as it does for a click in the IDE: the
// driver only sets controls and clicks them.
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

private:
    void Show(vcl::TCustomForm& form);
    void ShowControls(vcl::TWinControl& parent, int depth);
    // Acts on one answer; false when the answer names nothing on the form.
    bool Act(vcl::TCustomForm& form, const std::string& answer);
    bool ReadLine(std::string& line);
    // Asks until the answer is one of `choices` (letters, matched ignoring case); the
    // index of the choice, or -1 at the end of input.
    int Choose(const std::string& prompt, const std::string& choices);

    std::istream& in_;
    std::ostream& out_;
    vcl::TUIDriver* previous_;
};

}  // namespace headless
