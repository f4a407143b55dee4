// fernhold ide: an interactive session of the headless IDE with the add-in loaded, a
// line-oriented shell over the IDE's windows, menus, dialogs and designer. Dialogs and
// message boxes show through the terminal driver and take their answers from the next
// lines; pop-up menus show as they pop up.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/ui/MenuDriver.h"
#include "headless/ui/TerminalUI.h"

namespace headless {
class THeadlessIDE;
class TEditView;
class TModule;
class TFormEditor;
}  // namespace headless

namespace app {

class TLineInput;

struct TIdeSessionOptions {
    std::optional<std::string> Project;   // a project group, project or file to open first
    std::optional<std::string> Registry;  // the settings store (nothing: the user's own)
    std::optional<std::string> Script;    // commands from this file (nothing: standard input)
    std::string AddIn;                    // the add-in library to load
};

// Runs a session as the options say. Its status: 0, or 2 when the project cannot be
// opened or, with commands not typed on a terminal, a command failed.
int RunIde(const TIdeSessionOptions& options);

class TIdeSession {
public:
    // Shows dialogs and pop-up menus while it exists; reads from `input`.
    TIdeSession(headless::THeadlessIDE& ide, TLineInput& input, std::ostream& out, std::ostream& err);
    ~TIdeSession();
    TIdeSession(const TIdeSession&) = delete;
    TIdeSession& operator=(const TIdeSession&) = delete;

    // Runs one command line; false once the session is to end.
    bool Execute(const std::string& line);
    // Reads and runs commands until quit or the end of input, then asks about changed
    // files and closes everything; answers the session's status.
    int Run();
    bool Failed() const { return failed_; }

    struct TCommand;

private:
    using TArgs = std::vector<std::string>;
    static const std::vector<TCommand>& Commands();

    void Open(const TArgs& args, const std::string& rest);
    void Close(const TArgs& args, const std::string& rest);
    void Files(const TArgs& args, const std::string& rest);
    void Show(const TArgs& args, const std::string& rest);
    void Goto(const TArgs& args, const std::string& rest);
    void Mark(const TArgs& args, const std::string& rest);
    void Type(const TArgs& args, const std::string& rest);
    void Bookmark(const TArgs& args, const std::string& rest);
    void Bookmarks(const TArgs& args, const std::string& rest);
    void Breakpoint(const TArgs& args, const std::string& rest);
    void Menu(const TArgs& args, const std::string& rest);
    void Popup(const TArgs& args, const std::string& rest);
    void Do(const TArgs& args, const std::string& rest);
    void Action(const TArgs& args, const std::string& rest);
    void Components(const TArgs& args, const std::string& rest);
    void Select(const TArgs& args, const std::string& rest);
    void Drop(const TArgs& args, const std::string& rest);
    void Rename(const TArgs& args, const std::string& rest);
    void Delete(const TArgs& args, const std::string& rest);
    void Clipboard(const TArgs& args, const std::string& rest);
    void Save(const TArgs& args, const std::string& rest);
    void Quit(const TArgs& args, const std::string& rest);
    void Help(const TArgs& args, const std::string& rest);

    // The page in front; with `activate`, its unit comes forward when its form is in front.
    headless::TEditView& FrontView(bool activate = false) const;
    // A line of the session or of a dialog, read after the IDE's clock moved on.
    bool ReadLine(const std::string& prompt, std::string& line);
    headless::TModule& FrontModule() const;
    headless::TFormEditor& FrontForm() const;
    // The file name as the user gives it back: relative to the working folder inside it.
    std::string Shown(const std::string& fileName) const;
    void PopupShown(vcl::TPopupMenu& menu);
    // Asks about every changed file (Yes saves it, No leaves it, Cancel keeps the session);
    // false when the user cancelled.
    bool SaveChanges();
    // Saves the module's changed files, naming each; false when one could not be saved.
    bool SaveModule(headless::TModule& module);

    headless::THeadlessIDE& ide_;
    TLineInput& input_;
    std::ostream& out_;
    std::ostream& err_;
    headless::TTerminalUIDriver ui_;
    headless::TMenuDriver menus_;
    bool failed_ = false;
    bool quit_ = false;
};

}  // namespace app
