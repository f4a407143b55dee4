/*
 * Prints what message boxes and dialogs say to standard error and answers at once without reading
 * input, so a command never waits for a person. Construction installs the driver; destruction
 * passes previous_, which stays null, so the platform's default driver answers afterwards.
 */
#include "headless/ui/ConsoleUI.h"

#include <iostream>

#include "headless/ui/Cp936.h"

namespace headless {

TConsoleUIDriver::TConsoleUIDriver() : previous_(nullptr) {
    // The platform answers with its default driver when none is installed.
    vcl::SetUIDriver(this);
}

TConsoleUIDriver::~TConsoleUIDriver() { vcl::SetUIDriver(previous_); }

vcl::TModalResult TConsoleUIDriver::ShowModal(vcl::TCustomForm&) { return vcl::mrCancel; }

int TConsoleUIDriver::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    std::cerr << ToTerminal(caption.empty() ? std::string("Fernhold") : caption) << ": " << ToTerminal(text) << "\n";
    return vcl::MessageBoxDefaultAnswer(flags);
}

vcl::TModalResult TConsoleUIDriver::MessageDlg(const std::string& text, vcl::TMsgDlgType type,
                                               vcl::TMsgDlgButtons buttons, int) {
    std::cerr << ToTerminal(vcl::MsgDlgCaption(type)) << ": " << ToTerminal(text) << "\n";
    return vcl::MsgDlgDefaultResult(buttons);
}

// The dialog is left untouched and false is returned, as for a cancelled one.
bool TConsoleUIDriver::ExecuteFileDialog(vcl::TOpenDialog&) { return false; }

}  // namespace headless
