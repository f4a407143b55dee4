// The command line's UI driver: message boxes and dialogs on the terminal.
#pragma once

#include "platform/Dialogs.h"

namespace headless {

// Shows message boxes on standard error (the framework's code-page-936 messages
// converted for the terminal) and answers them with their default button; a modal form
// is answered with Cancel. Installs itself for its lifetime.
class TConsoleUIDriver : public vcl::TUIDriver {
public:
    TConsoleUIDriver();
    ~TConsoleUIDriver() override;

    vcl::TModalResult ShowModal(vcl::TCustomForm& form) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    vcl::TModalResult MessageDlg(const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons,
                                 int helpContext) override;
    bool ExecuteFileDialog(vcl::TOpenDialog& dialog) override;

private:
    vcl::TUIDriver* previous_;
};

}  // namespace headless
