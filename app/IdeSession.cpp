/*
 * Runs a line-driven session on a headless IDE. RunIde sets up the registry store, the input, the
 * IDE and the session, then Run reads line after line and hands each to Execute, which finds the
 * first word in the command table and calls the member listed there. Commands report misuse by
 * throwing through Fail; Execute prints the message and the session goes on. Questions asked
 * through the dialogs read their answers from the same input, by way of ReadLine. The flags
 * failed_ and quit_ carry the outcome back to Run.
 */
#include "app/IdeSession.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "app/Cli.h"
#include "app/LineInput.h"
#include "headless/HeadlessIDE.h"
#include "headless/designer/FormEditor.h"
#include "headless/modules/EditView.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/Debugger.h"
#include "headless/projects/Projects.h"
#include "platform/ActnList.h"
#include "platform/Clipbrd.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Registry.h"

namespace app {

// One row of the command table. A handler gets its arguments twice: args split at blanks, and rest
// as typed, for commands whose argument is a path or text that may hold blanks itself.
struct TIdeSession::TCommand {
    const char* Name;
    const char* Arguments;
    const char* Summary;
    void (TIdeSession::*Run)(const TArgs& args, const std::string& rest);
};

namespace {

constexpr const char* Prompt = "fernhold> ";
// The time that passes on the IDE's clock while a line is typed: its timers (the add-in's
// shortcut timer, an installer's) fire between two lines, the same in every run of a script.
constexpr uint64_t TypingTime = 500;
// Taken from the view, so the range check in Bookmark and the loop in Bookmarks follow it.
constexpr int BookmarkCount = headless::TEditView::BookmarkCount;

// A command's wrong use or a state it cannot work in: the message, the session goes on.
struct TSessionError {
    std::string Message;
};

// Being noreturn, it can also close a function that has to return a value, as in ComponentNamed.
// TSessionError is no std::exception, so Execute catches it separately.
[[noreturn]] void Fail(const std::string& message) { throw TSessionError{message}; }

// Runs of blanks count as one separator and quotes mean nothing, so a name with a blank in it
// comes out as two words. Empty text gives no words.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The parameter what only completes the message: Number("x", "line number") fails with "'x' is not
// a line number".
int Number(const std::string& text, const std::string& what) {
    int value = 0;
    if (!rtl::TryStrToInt(text, value)) Fail("'" + text + "' is not a " + what);
    return value;
}

// LINE or LINE:COL, both from 1.
ota::TOTAEditPos Position(const std::string& text) {
    const size_t colon = text.find(':');
    const int line = Number(text.substr(0, colon), "line number");
    const int col = colon == std::string::npos ? 1 : Number(text.substr(colon + 1), "column");
    if (line < 1 || col < 1) Fail("Lines and columns count from 1: " + text);
    // The structure holds the column first, the reverse of the order typed.
    return {ota::ClampColumn(col), line};
}

std::string PositionText(int32_t line, int32_t col) { return std::to_string(line) + ":" + std::to_string(col); }

// Typed text: \n is a line break (CR LF, as the IDE's files have it), \t a tab, \\ a backslash.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays as it is; the same test
        // keeps the ++i below inside the text.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 'n' ? std::string("\r\n") : c == 't' ? std::string("\t") : std::string(1, c);
    }
    return out;
}

std::string WithoutCR(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace

// Built on the first call and shared afterwards. Execute takes the first row whose name matches
// and Help prints the rows in this order, so a new command needs a row here besides its member.
const std::vector<TIdeSession::TCommand>& TIdeSession::Commands() {
    static const std::vector<TCommand> commands = {
        {"open", "PATH",
         "open a unit, form, project or project group (a project's desktop is loaded as the IDE loads it)",
         &TIdeSession::Open},
        {"close", "[PATH]", "close the file in front, or PATH (a changed file is offered for saving)",
         &TIdeSession::Close},
        {"files", "", "the edit windows and their tabs, the file in front marked", &TIdeSession::Files},
        {"show", "[N]", "N lines of the file in front around the cursor (default 10)", &TIdeSession::Show},
        {"goto", "LINE[:COL]", "move the cursor (1-based)", &TIdeSession::Goto},
        {"mark", "[FROM TO | off]", "mark the block from LINE:COL to LINE:COL (the cursor goes to TO); off: unmark",
         &TIdeSession::Mark},
        {"type", "TEXT", "type TEXT at the cursor (\\n: a line break, \\t: a tab)", &TIdeSession::Type},
        {"bookmark", "N", "toggle bookmark N (0 to 19) at the cursor, as the IDE's bookmark keys do",
         &TIdeSession::Bookmark},
        {"bookmarks", "", "the bookmarks of the file in front, one a line: N LINE COL (1-based, as goto takes them)",
         &TIdeSession::Bookmarks},
        {"breakpoint", "[LINE]", "toggle a source breakpoint on LINE (default: the cursor's) of the file in front",
         &TIdeSession::Breakpoint},
        {"menu", "", "the main menu, as `fernhold menu` prints it", &TIdeSession::Menu},
        {"popup", "editor|tab|inspector|designer", "that local menu, popped up as a right click would",
         &TIdeSession::Popup},
        {"do", "PATH",
         "run an item of the local menu popped up last, or of the main menu, by its caption path or names, "
         "e.g. do Fernhold/Configuration...",
         &TIdeSession::Do},
        {"action", "NAME", "run an IDE action by name (EditSelectAllCommand, ecNewEditWindow, FHCONFIG, ...)",
         &TIdeSession::Action},
        {"components", "", "the components of the form in front, the selected ones marked", &TIdeSession::Components},
        {"select", "NAME...", "select components of the form in front in the designer", &TIdeSession::Select},
        {"drop", "CLASS [PARENT]", "drop a component of the class on the form in front (or on PARENT)",
         &TIdeSession::Drop},
        {"rename", "NAME NEWNAME", "rename a component of the form in front", &TIdeSession::Rename},
        {"delete", "NAME...", "delete components of the form in front", &TIdeSession::Delete},
        {"clipboard", "", "print the clipboard's text", &TIdeSession::Clipboard},
        {"save", "[all]", "save the file in front; all: every changed file and the project desktop",
         &TIdeSession::Save},
        {"quit", "", "end the session (the IDE saves the desktop when its auto-save option is on)", &TIdeSession::Quit},
        {"help", "[COMMAND]", "the commands, or one command", &TIdeSession::Help},
    };
    return commands;
}

// Both callbacks capture this, so the session must stay at one address for as long as ui_ and
// menus_ may call back.
TIdeSession::TIdeSession(headless::THeadlessIDE& ide, TLineInput& input, std::ostream& out, std::ostream& err)
    : ide_(ide), input_(input), out_(out), err_(err),
      ui_([this](const std::string& prompt, std::string& line) { return ReadLine(prompt, line); }, out),
      menus_([this](vcl::TPopupMenu& menu) { PopupShown(menu); }) {}

TIdeSession::~TIdeSession() = default;

// Commands and dialog answers both come through here. The clock moves before the read, so timers
// that fall due act on the state the previous line left, not on that of the line about to be read.
bool TIdeSession::ReadLine(const std::string& prompt, std::string& line) {
    ide_.Application().AdvanceClock(TypingTime);
    return input_.ReadLine(prompt, line);
}

bool TIdeSession::Execute(const std::string& line) {
    // Blank lines and comments count as success: they leave failed_ alone and let the session go
    // on.
    const std::string text = rtl::Trim(line);
    if (text.empty() || text[0] == '#') return true;
    // For "open  My Forms/a.pas" the name is "open" and rest is "My Forms/a.pas", while
    // Words(rest) would give two pieces.
    const size_t end = text.find_first_of(" \t");
    std::string name = text.substr(0, end);
    const std::string rest = end == std::string::npos ? std::string() : rtl::Trim(text.substr(end));
    // An alias handled before the lookup; it has no row in the table, so help does not list it.
    if (rtl::SameText(name, "exit")) name = "quit";
    const auto& commands = Commands();
    auto it =
        std::find_if(commands.begin(), commands.end(), [&](const TCommand& c) { return rtl::SameText(c.Name, name); });
    // Whatever a handler throws as a session error or a standard exception ends that command only.
    // The message goes to err_, and failed_ is never reset, so one failure is remembered to the
    // end.
    try {
        if (it == commands.end()) Fail("Unknown command '" + name + "'; help lists the commands");
        (this->*it->Run)(Words(rest), rest);
    } catch (const TSessionError& e) {
        err_ << "error: " << ForTerminal(e.Message) << "\n";
        failed_ = true;
    } catch (const std::exception& e) {
        err_ << "error: " << ForTerminal(e.what()) << "\n";
        failed_ = true;
    }
    // A dialog that met the end of input ends the session with it, as a command that failed.
    if (ui_.InputEnded()) failed_ = true;
    // False means stop reading, for quit or for exhausted input. Run tells the two apart by asking
    // ui_.InputEnded() again.
    return !quit_ && !ui_.InputEnded();
}

int TIdeSession::Run() {
    std::string line;
    // Becomes true only when SaveChanges has gone through all changed files or met the end of
    // input; it decides whether unsaved files still have to be named.
    bool asked = false;
    for (;;) {
        // At the end of input nobody is left to ask: what is not saved is named below.
        if (!ReadLine(Prompt, line)) break;
        if (Execute(line)) continue;
        // quit: each changed file is offered for saving; Cancel goes back to the prompt.
        if (ui_.InputEnded()) break;
        // The assignment is meant: the result is needed after the loop as well.
        if ((asked = SaveChanges())) break;
        // Without this reset Execute would return false after the next command too, and the save
        // questions would come up again.
        quit_ = false;
    }
    // After a completed quit the user has answered for each file, so a declined one is not listed.
    // If input ran out, even in the middle of those questions, the files still modified are named.
    if (!asked || ui_.InputEnded())
        for (const auto& m : ide_.Modules().Modules())
            if (m->Modified()) err_ << "not saved: " << Shown(m->GetFileName()) << "\n";
    // Comes after the list above, which needs the modules still open.
    ide_.Modules().CloseAll();
    // Someone at a terminal has seen each error, so only a script or piped input turns a failed
    // command into a failing exit status.
    return failed_ && !input_.Interactive() ? ExitUsage : ExitOk;
}

// Returns true when the session may end: each changed file was saved or declined, or no input is
// left. Cancel or a failed save returns false and keeps the session alive, so no change is lost by
// a save that did not work.
bool TIdeSession::SaveChanges() {
    // Walks a copy that holds its own references, so the loop stays valid if a dialog or a save
    // changes the IDE's list of modules.
    for (const auto& m : std::vector<rtl::IPtr<headless::TModule>>(ide_.Modules().Modules())) {
        if (!m->Modified()) continue;
        const int answer = vcl::UIDriver().MessageBox("Save changes to " + Shown(m->GetFileName()) + "?", "Confirm",
                                                      win::MB_YESNOCANCEL | win::MB_ICONQUESTION);
        // Tested before the answer, because an answer given at the end of input was not the
        // user's.
        if (ui_.InputEnded()) return true;
        if (answer == win::IDCANCEL) return false;
        if (answer == win::IDYES && !SaveModule(*m)) return false;
    }
    return true;
}

// One module can write several files, and each is reported. An error is printed and recorded here
// instead of being thrown, so a caller with more modules to save can go on to the next one.
bool TIdeSession::SaveModule(headless::TModule& module) {
    try {
        for (const std::string& file : ide_.Modules().SaveModule(module)) out_ << "saved " << Shown(file) << "\n";
        return true;
    } catch (const std::exception& e) {
        err_ << "error: " << ForTerminal(e.what()) << "\n";
        failed_ = true;
        return false;
    }
}

// ---- what is in front ---------------------------------------------------------------------

std::string TIdeSession::Shown(const std::string& fileName) const {
    namespace fs = std::filesystem;
    // Under /work, /work/src/a.pas is shown as src/a.pas, while a file outside the directory would
    // start with ".." and keeps its full name. The error-code overload avoids a throw when the
    // current directory cannot be read.
    std::error_code ec;
    fs::path relative = fs::path(fileName).lexically_relative(fs::current_path(ec));
    if (ec || relative.empty() || *relative.begin() == "..") return fileName;
    return relative.string();
}

// Commands that act in the editor pass activate; show and bookmarks only read and leave the form
// in front. A view without an editor is treated as no view, so callers may use Editor() on the
// result without a check.
headless::TEditView& TIdeSession::FrontView(bool activate) const {
    headless::TModuleServices& modules = ide_.Modules();
    auto* view = dynamic_cast<headless::TEditView*>(modules.GetTopView().get());
    if (!view || !view->Editor()) Fail("No file is open in an edit window");
    // Working in the editor brings the unit forward from its form, as a click into it does.
    if (activate && modules.FormInFront())
        if (auto* module = dynamic_cast<headless::TModule*>(modules.CurrentModule().get())) modules.ShowModule(*module);
    return *view;
}

// The cast gives null both for no module and for one of another kind; either way Fail leaves, so
// the reference returned is good.
headless::TModule& TIdeSession::FrontModule() const {
    auto* module = dynamic_cast<headless::TModule*>(ide_.Modules().CurrentModule().get());
    if (!module) Fail("No file is in front");
    return *module;
}

// Tells a module without a form from one whose form did not load, and gives the load error for the
// latter. Past both checks Root() is not null, and the designer commands rely on that.
headless::TFormEditor& TIdeSession::FrontForm() const {
    headless::TModule& module = FrontModule();
    auto* form = dynamic_cast<headless::TFormEditor*>(module.FormEditor().get());
    if (!form) Fail(Shown(module.GetFileName()) + " has no form");
    if (!form->Root()) Fail("The form of " + Shown(module.GetFileName()) + " cannot be read: " + form->LoadError());
    return *form;
}

// ---- files and the editor -----------------------------------------------------------------

void TIdeSession::Open(const TArgs&, const std::string& rest) {
    // Uses rest and not args, so a path with blanks needs no quotes.
    if (rest.empty()) Fail("open needs a file: open PATH");
    rtl::IPtr<headless::TModule> module = ide_.Modules().Open(rest);
    if (!module) Fail("Opening " + rest + " was cancelled");
    out_ << "opened " << Shown(module->GetFileName()) << "\n";
    // Opening a file need not bring that same file to the front, so the one in front is named on a
    // line of its own, if there is one.
    if (std::string front = ide_.Modules().GetCurrentFile(); !front.empty())
        out_ << "in front: " << Shown(front) << "\n";
}

void TIdeSession::Close(const TArgs&, const std::string& rest) {
    headless::TModuleServices& modules = ide_.Modules();
    // Without a path FrontModule reports a missing module itself; with one, Find may come back
    // empty, which the next line catches.
    headless::TModule* module = rest.empty() ? &FrontModule() : modules.Find(rest);
    if (!module) Fail(rest + " is not open");
    // Copied now, because the module may be gone by the time its name is printed.
    const std::string name = module->GetFileName();
    headless::TSourceEditor* source = module->SourceEditor();
    bool closed;
    // A unit with an open view closes by its page, which brings its own question about changes.
    // Projects and modules without a view take the other branch, where the question has to be
    // asked here.
    if (source && !source->Views().empty() && !dynamic_cast<headless::TProject*>(module)) {
        closed = modules.ClosePage(*source->Views().front());  // asks about changes, as the IDE does
    } else {
        if (module->Modified()) {
            int answer = vcl::UIDriver().MessageBox("Save changes to " + Shown(name) + "?", "Confirm",
                                                    win::MB_YESNOCANCEL | win::MB_ICONQUESTION);
            // Cancel leaves the module open and is no error. No falls through and closes it
            // unsaved.
            if (answer == win::IDCANCEL) return;
            if (answer == win::IDYES && !SaveModule(*module)) return;
        }
        closed = modules.Close(rtl::IPtr<ota::IOTAModule>(module));
    }
    // A close that was turned down prints nothing, so the line appears only for a module that is
    // really closed.
    if (closed) out_ << "closed " << Shown(name) << "\n";
}

void TIdeSession::Files(const TArgs&, const std::string&) {
    headless::TModuleServices& modules = ide_.Modules();
    // FrontEditWindow is asked for only once at least one window is known to exist.
    if (modules.EditWindows().empty()) {
        out_ << "no edit window\n";
    } else {
        const headless::TEditWindow* front = &modules.FrontEditWindow();
        for (const auto& window : modules.EditWindows()) {
            // Windows are numbered from 0 inside and shown from 1.
            out_ << "edit window " << window->Number() + 1 << (window.get() == front ? " (front)" : "") << ":\n";
            const auto& tabs = window->TabControl()->Tabs();
            for (size_t i = 0; i < window->Pages().size(); ++i) {
                headless::TEditView* page = window->Pages()[i];
                // Captions and pages are separate lists matched by index; a page without a caption
                // gets an empty one instead of reading past the end.
                std::string tab = i < tabs.size() ? tabs[i] : std::string();
                std::string file = page->Editor() ? page->Editor()->GetFileName() : std::string();
                // The module is asked only through an editor that is there and not closed, so the
                // order of these tests matters.
                bool changed = page->Editor() && !page->Editor()->Closed() && page->Editor()->Module()->Modified();
                // Captions are padded to 14 characters: one of 9 gets 5 blanks, one of 14 or more
                // gets a single blank.
                out_ << (page == window->FrontPage() ? "  > " : "    ") << tab
                     << std::string(tab.size() < 14 ? 14 - tab.size() : 1, ' ') << Shown(file)
                     << (changed ? "  (modified)" : "") << "\n";
            }
        }
    }
    const std::string front = modules.GetCurrentFile();
    out_ << "in front: " << (front.empty() ? std::string("nothing") : Shown(front)) << "\n";
}

void TIdeSession::Show(const TArgs& args, const std::string&) {
    const int count = args.empty() ? 10 : Number(args[0], "number of lines");
    if (count < 1) Fail("show takes a number of lines from 1");
    headless::TEditView& view = FrontView();
    headless::TSourceEditor& editor = *view.Editor();
    headless::TEditBuffer& buffer = editor.Buffer();
    const ota::TOTAEditPos cursor = view.GetCursorPos();
    const int32_t last = buffer.LineCount();
    // Centres the window on the cursor, then slides it back at the end of the file. With 10 lines
    // of 100 and the cursor on 50 it shows 45 to 54; on 98, first is 93, end is cut to 100 and
    // first moves back to 91. A file of 4 lines shows 1 to 4.
    int32_t first = std::max(1, cursor.Line - count / 2);
    const int32_t end = std::min(last, first + count - 1);
    first = std::max(1, end - count + 1);
    out_ << Shown(editor.GetFileName()) << "  line " << cursor.Line << " of " << last << ", column " << cursor.Col
         << "\n";
    const std::string text = editor.Text();
    // The last line shown has the widest number, so its width lines up the others.
    const size_t width = std::to_string(end).size();
    for (int32_t line = first; line <= end; ++line) {
        // LineStart and LineEnd are offsets into the text fetched above; the loop changes nothing
        // in the buffer, so they keep matching.
        const int32_t start = buffer.LineStart(line);
        std::string number = std::to_string(line);
        out_ << (line == cursor.Line ? "> " : "  ") << std::string(width - number.size(), ' ') << number << "  "
             << ForTerminal(text.substr(static_cast<size_t>(start), static_cast<size_t>(buffer.LineEnd(line) - start)))
             << "\n";
    }
}

void TIdeSession::Goto(const TArgs& args, const std::string&) {
    if (args.size() != 1) Fail("goto takes a position: goto LINE[:COL]");
    headless::TEditView& view = FrontView(true);
    ota::TOTAEditPos to = Position(args[0]);
    // Only the line is held against the file's length; the column goes to the view as Position
    // returns it.
    const int32_t last = view.Editor()->Buffer().LineCount();
    if (to.Line > last)
        Fail("Line " + std::to_string(to.Line) + " is past the end (" + std::to_string(last) + " lines)");
    // As a click does: the block goes, the cursor goes there.
    view.Editor()->SetBlockVisible(false);
    view.SetCursorPos(to);
}

void TIdeSession::Mark(const TArgs& args, const std::string&) {
    headless::TEditView& view = FrontView(true);
    headless::TSourceEditor& editor = *view.Editor();
    if (args.empty()) {
        if (!editor.GetBlockVisible()) {
            out_ << "no block\n";
            return;
        }
        // Character indexes count from 0 and are printed from 1, so the positions shown can be
        // given back to mark.
        ota::TOTACharPos s = editor.GetBlockStart(), a = editor.GetBlockAfter();
        out_ << "block " << PositionText(s.Line, s.CharIndex + 1) << " to " << PositionText(a.Line, a.CharIndex + 1)
             << "\n";
        return;
    }
    if (args.size() == 1 && rtl::SameText(args[0], "off")) {
        editor.SetBlockVisible(false);
        return;
    }
    if (args.size() != 2) Fail("mark takes two positions: mark LINE:COL LINE:COL");
    // Both positions are read and checked before the block is touched, so a wrong one leaves the
    // old block as it was.
    const ota::TOTAEditPos from = Position(args[0]), to = Position(args[1]);
    const int32_t last = editor.Buffer().LineCount();
    for (const ota::TOTAEditPos& p : {from, to})
        if (p.Line > last)
            Fail("Line " + std::to_string(p.Line) + " is past the end (" + std::to_string(last) + " lines)");
    // With this style the character at the end position is not part of the block: mark 1:1 1:4
    // stores the indexes 0 and 3 and covers three characters.
    editor.SetBlockStyle(ota::btNonInclusive);
    editor.SetBlockStart({static_cast<int16_t>(from.Col - 1), from.Line});
    editor.SetBlockAfter({static_cast<int16_t>(to.Col - 1), to.Line});
    editor.SetBlockVisible(true);
    view.SetCursorPos(to);
}

// Execute has trimmed the text, so plain blanks at its ends are not typed, while those inside are
// kept. Escapes are resolved after the trim, so a \t or \n at either end still counts.
void TIdeSession::Type(const TArgs&, const std::string& rest) {
    if (rest.empty()) Fail("type needs the text to type");
    FrontView(true).InsertAtCursor(Unescape(rest));
}

void TIdeSession::Bookmark(const TArgs& args, const std::string&) {
    if (args.size() != 1) Fail("bookmark takes its number: bookmark N");
    const int number = Number(args[0], "bookmark number");
    if (number < 0 || number >= BookmarkCount) Fail("Bookmarks are numbered 0 to " + std::to_string(BookmarkCount - 1));
    headless::TEditView& view = FrontView(true);
    view.BookmarkToggle(number);
    // The position is read back to learn which way the toggle went: a line above 0 means the
    // bookmark is now set, otherwise it was cleared.
    ota::TOTACharPos at = view.GetBookmarkPos(number);
    if (at.Line > 0)
        out_ << "bookmark " << number << " at " << PositionText(at.Line, at.CharIndex + 1) << "\n";
    else
        out_ << "bookmark " << number << " cleared\n";
}

// Bookmarks that are not set are skipped without a word, so a file with none prints nothing.
void TIdeSession::Bookmarks(const TArgs&, const std::string&) {
    headless::TEditView& view = FrontView();
    for (int i = 0; i < BookmarkCount; ++i)
        if (ota::TOTACharPos at = view.GetBookmarkPos(i); at.Line > 0)
            out_ << i << " " << at.Line << " " << at.CharIndex + 1 << "\n";
}

void TIdeSession::Breakpoint(const TArgs& args, const std::string&) {
    headless::TEditView& view = FrontView(true);
    const int32_t line = args.empty() ? view.GetCursorPos().Line : Number(args[0], "line number");
    if (line < 1 || line > view.Editor()->Buffer().LineCount()) Fail("There is no line " + std::to_string(line));
    const std::string file = view.Editor()->GetFileName();
    headless::TDebuggerServices& debugger = ide_.Modules().Debugger();
    // Deleting first makes the toggle: its result says whether a breakpoint was there, and only if
    // not is a new one made.
    if (debugger.DeleteSourceBreakpoint(file, line)) {
        out_ << "breakpoint at line " << line << " cleared\n";
    } else {
        debugger.NewSourceBreakpoint(file, line);
        out_ << "breakpoint at line " << line << "\n";
    }
}

// ---- menus and actions --------------------------------------------------------------------

void TIdeSession::Menu(const TArgs&, const std::string&) {
    ide_.Application().Idle();  // the action-update cycle, as the IDE runs it before showing the menu
    // The root only holds the top-level items, so its children are printed at depth 0 and it is
    // not printed itself.
    vcl::TMenuItem* root = ide_.MainMenu().Items();
    for (int i = 0; i < root->Count(); ++i) PrintMenuItem(out_, root->Items(i), 0);
}

// Called through menus_ when a local menu is shown, so the output of popup appears while
// RequestContextMenu runs and not in Popup itself.
void TIdeSession::PopupShown(vcl::TPopupMenu& menu) {
    // May be null. The heading uses the component's name, its class name if it has none, or
    // "nothing".
    const rtl::TComponent* by = menu.PopupComponent();
    out_ << (menu.Name().empty() ? std::string("(unnamed menu)") : menu.Name()) << " of "
         << (by ? by->Name().empty() ? by->ClassName() : by->Name() : std::string("nothing")) << ":\n";
    vcl::TMenuItem* root = menu.Items();
    for (int i = 0; i < root->Count(); ++i) PrintMenuItem(out_, root->Items(i), 1);
}

void TIdeSession::Popup(const TArgs& args, const std::string&) {
    if (args.size() != 1) Fail("popup takes what to right-click: editor, tab, inspector or designer");
    const std::string& which = args[0];
    vcl::TControl* control = nullptr;
    if (rtl::SameText(which, "editor") || rtl::SameText(which, "tab")) {
        if (ide_.Modules().EditWindows().empty()) Fail("No edit window is open");
        // FrontView fails when there is no view, so it is called only if one exists; an edit
        // window without one can still be clicked.
        if (ide_.Modules().GetTopView()) FrontView(true);  // the click brings the editor forward
        // The names of the two controls on the edit window's form. If one is not found, control
        // stays null and the check at the end reports it.
        const char* name = rtl::SameText(which, "editor") ? "Editor" : "TabControl";
        control = dynamic_cast<vcl::TControl*>(ide_.Modules().FrontEditWindow().Form()->FindComponent(name));
    } else if (rtl::SameText(which, "inspector")) {
        control = &ide_.PropertyInspector();
    } else if (rtl::SameText(which, "designer")) {
        headless::TFormEditor& form = FrontForm();
        // The right click lands on the control selected first, else on the form.
        for (rtl::TComponent* c : form.Selection())
            if ((control = dynamic_cast<vcl::TControl*>(c))) break;
        // Reached with null when nothing is selected or the selection holds only components that
        // are no controls.
        if (!control) control = form.Root();
    } else {
        Fail("popup takes editor, tab, inspector or designer, not '" + which + "'");
    }
    if (!control) Fail("There is no " + which + " to right-click");
    if (!headless::RequestContextMenu(*control)) Fail("The " + which + " shows no menu");
}

void TIdeSession::Do(const TArgs&, const std::string& rest) {
    if (rest.empty()) Fail("do needs a menu item's caption path, e.g. do Fernhold/Configuration...");
    ide_.Application().Idle();  // as before a menu opens
    vcl::TMenuItem* item = nullptr;
    // The local menu shown last is searched before the main menu, so a path found in both runs the
    // local item. It stays the first choice until another menu is shown.
    if (vcl::TPopupMenu* local = menus_.LastShown()) item = headless::FindMenuPath(local->Items(), rest);
    if (!item) item = headless::FindMenuPath(ide_.MainMenu().Items(), rest);
    if (!item) Fail("No menu item is at " + rest);
    headless::ClickMenuItem(item);
}

void TIdeSession::Action(const TArgs& args, const std::string&) {
    if (args.size() != 1) Fail("action takes the action's name");
    vcl::TBasicAction* action = ide_.FindAction(args[0]);
    if (!action) Fail("The IDE has no action named " + args[0]);
    // False means that nothing ran. The reason is then read off the action, disabled before
    // hidden; an action that is no TCustomAction has neither property to ask and gets the general
    // message.
    if (!action->Execute()) {
        auto* custom = dynamic_cast<vcl::TCustomAction*>(action);
        Fail("The action " + args[0] +
             (custom && !custom->Enabled()   ? " is disabled"
              : custom && !custom->Visible() ? " is hidden"
                                             : " has no command here"));
    }
}

// ---- the form designer --------------------------------------------------------------------

void TIdeSession::Components(const TArgs&, const std::string&) {
    headless::TFormEditor& form = FrontForm();
    vcl::TForm* root = form.Root();
    const auto& selected = form.Selection();
    auto print = [&](rtl::TComponent* c, int depth) {
        // Selected components get a star in the first two columns, outside the indent, so the
        // nesting stays readable.
        bool on = std::find(selected.begin(), selected.end(), c) != selected.end();
        out_ << (on ? "* " : "  ") << std::string(static_cast<size_t>(depth) * 2, ' ') << c->Name() << ": "
             << form.TypeName(c) << "\n";
    };
    // The controls as they nest, then the form's other components, each in its order.
    std::function<void(vcl::TWinControl&, int)> controls = [&](vcl::TWinControl& parent, int depth) {
        for (int i = 0; i < parent.ControlCount(); ++i) {
            vcl::TControl* c = parent.Controls(i);
            // A control the form does not own, such as an inner part of a composite control, is
            // left out, and so is what is nested in it.
            if (c->Owner() != root) continue;
            print(c, depth);
            if (auto* inner = dynamic_cast<vcl::TWinControl*>(c)) controls(*inner, depth + 1);
        }
    };
    print(root, 0);
    controls(*root, 1);
    // Components that are no controls have no parent to nest in, so they follow flat at depth 1.
    for (int i = 0; i < root->ComponentCount(); ++i)
        if (rtl::TComponent* c = root->Components(i); !dynamic_cast<vcl::TControl*>(c)) print(c, 1);
}

namespace {

rtl::TComponent* ComponentNamed(headless::TFormEditor& form, const std::string& name) {
    // The form is compared first, because FindComponent searches what the form owns and not the
    // form itself. The function either returns a component or throws, so its result needs no null
    // check.
    if (rtl::SameText(form.Root()->Name(), name)) return form.Root();
    if (rtl::TComponent* c = form.Root()->FindComponent(name)) return c;
    Fail("The form " + form.Root()->Name() + " has no component named " + name);
}

}  // namespace

void TIdeSession::Select(const TArgs& args, const std::string&) {
    if (args.empty()) Fail("select takes the names of components");
    headless::TFormEditor& form = FrontForm();
    std::vector<rtl::TComponent*> components;
    // All names are resolved before anything changes, so one wrong name leaves the selection and
    // the window order as they were.
    for (const std::string& name : args) components.push_back(ComponentNamed(form, name));
    // The designer comes to the front with its form.
    ide_.Modules().ShowModule(FrontModule(), true);
    // The first component replaces the old selection, the later ones are added to it.
    for (size_t i = 0; i < components.size(); ++i) form.Select(components[i], i > 0);
    std::string names;
    // Read back from the designer, so the line shows the selection it really holds.
    for (rtl::TComponent* c : form.Selection()) names += (names.empty() ? "" : ", ") + c->Name();
    out_ << "selected " << names << "\n";
}

void TIdeSession::Drop(const TArgs& args, const std::string&) {
    if (args.empty() || args.size() > 2) Fail("drop takes a class and, if you like, a parent: drop CLASS [PARENT]");
    headless::TFormEditor& form = FrontForm();
    // A null parent leaves the choice of where to put the component to DropComponent.
    rtl::TComponent* parent = args.size() == 2 ? ComponentNamed(form, args[1]) : nullptr;
    rtl::TComponent* dropped = form.DropComponent(args[0], parent);
    out_ << "dropped " << dropped->Name() << ": " << form.TypeName(dropped) << "\n";
}

void TIdeSession::Rename(const TArgs& args, const std::string&) {
    if (args.size() != 2) Fail("rename takes a component's name and its new name");
    headless::TFormEditor& form = FrontForm();
    rtl::TComponent* component = ComponentNamed(form, args[0]);
    form.RenameComponent(component, args[1]);
    // The new name is read from the component, the old one from the arguments, as the component no
    // longer has it.
    out_ << "renamed " << args[0] << " to " << component->Name() << "\n";
}

void TIdeSession::Delete(const TArgs& args, const std::string&) {
    if (args.empty()) Fail("delete takes the names of components");
    headless::TFormEditor& form = FrontForm();
    // The results are not used: the call throws for an unknown name, so a typing error stops the
    // command before the first deletion.
    for (const std::string& name : args) ComponentNamed(form, name);  // all of them are there
    for (const std::string& name : args) {
        // A component may have gone with one deleted before it (nested in it).
        if (rtl::TComponent* c = form.Root()->FindComponent(name)) {
            form.DeleteComponent(c);
            out_ << "deleted " << name << "\n";
        }
    }
}

// ---- the rest -----------------------------------------------------------------------------

void TIdeSession::Clipboard(const TArgs&, const std::string&) {
    // The clipboard holds CR LF line breaks, as typed text does; the terminal needs only the LF.
    std::string text = WithoutCR(vcl::Clipboard().AsText());
    out_ << ForTerminal(text);
    // Ends an unfinished last line so that the next prompt starts on its own. An empty clipboard
    // prints nothing.
    if (!text.empty() && text.back() != '\n') out_ << "\n";
}

void TIdeSession::Save(const TArgs& args, const std::string&) {
    headless::TModuleServices& modules = ide_.Modules();
    if (args.empty()) {
        headless::TModule& module = FrontModule();
        if (!module.Modified()) {
            out_ << "nothing to save in " << Shown(module.GetFileName()) << "\n";
            return;
        }
        // SaveModule has already printed the cause; this adds which file is concerned.
        if (!SaveModule(module)) Fail("Not saved: " + Shown(module.GetFileName()));
        return;
    }
    if (args.size() != 1 || !rtl::SameText(args[0], "all")) Fail("save takes nothing, or all");
    bool all = true;
    // A copy again, as in SaveChanges. A failed save is noted and the loop goes on, the desktop is
    // saved in any case, and the command fails only after that.
    for (const auto& m : std::vector<rtl::IPtr<headless::TModule>>(modules.Modules()))
        if (m->Modified() && !SaveModule(*m)) all = false;
    modules.SaveDesktop();
    if (!all) Fail("Some files were not saved");
}

// Sets the flag only. Execute then returns false, and Run asks about changed files and may take
// the quit back.
void TIdeSession::Quit(const TArgs&, const std::string&) { quit_ = true; }

void TIdeSession::Help(const TArgs& args, const std::string&) {
    for (const TCommand& c : Commands()) {
        if (!args.empty() && !rtl::SameText(args[0], c.Name)) continue;
        std::string usage = std::string(c.Name) + (*c.Arguments ? std::string(" ") + c.Arguments : "");
        // Summaries start in one column: "goto LINE[:COL]" has 15 characters and gets 17 blanks. A
        // usage of 32 or more gets two.
        out_ << "  " << usage << std::string(usage.size() < 32 ? 32 - usage.size() : 2, ' ') << c.Summary << "\n";
    }
    if (args.empty())
        out_ << "A dialog or message box shows its controls and takes its answers from the next lines: a button's\n"
                "caption, a control's name to click it, NAME = VALUE to set it, ? to see it again.\n";
}

// ---- the command ----------------------------------------------------------------------------

int RunIde(const TIdeSessionOptions& options) {
    // Declared first because the IDE works on it by reference, so it has to be destroyed last.
    std::unique_ptr<vcl::TRegistryStore> store = OpenStore(options.Registry, TStoreUse::suRead);
    // Lives outside the branch because the input reads from it during the whole session, long
    // after the branch has ended.
    std::ifstream script;
    std::unique_ptr<TLineInput> input;
    if (options.Script) {
        script.open(*options.Script, std::ios::binary);
        if (!script) throw UsageError{"Cannot read the script " + *options.Script};
        input = std::make_unique<TStreamLineInput>(script, std::cout);
    } else {
        input = StandardInput(std::cout);
    }
    headless::THeadlessIDE ide(*store);
    // The session refers to the IDE and the input, so it comes after both and goes before them. It
    // also exists before the add-in is loaded and the project opened.
    TIdeSession session(ide, *input, std::cout, std::cerr);
    ide.LoadAddIn(options.AddIn);
    if (options.Project) {
        // Goes through Execute to get the same messages and error handling as a typed command. If
        // it fails, no command is read and the exit status is a failure even on a terminal, where
        // Run would return success.
        session.Execute("open " + *options.Project);
        if (session.Failed()) return ExitUsage;
    }
    return session.Run();
}

}  // namespace app
