// fernhold quote: the quoted-string expert on a block of a unit, or on lines piped in.
#include <iostream>
#include <iterator>
#include <regex>

#include "app/Cli.h"
#include "experts/source/FHQuotedStr.h"
#include "headless/HeadlessIDE.h"
#include "headless/modules/EditView.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/Projects.h"
#include "platform/ActnList.h"
#include "platform/Registry.h"

namespace app {

namespace {

// Turns text into string literals by one of two routes, chosen by whether a FILE was given.
// Without one, RunQuote hands over to QuoteInput, which passes standard input to fh::QuoteLines
// and needs no IDE. With one, it opens the unit in a headless IDE, marks the block that ParseBlock
// read, clicks the expert's menu command and then prints or saves the changed buffer. The marking
// has to come before the action's state is read, and a change counter taken around the click shows
// whether anything happened. Bad input and refusals leave as UsageError.
struct TBlockBounds {
    int32_t Line1, Col1, Line2, Col2;
};

// "L1:C1-L2:C2", lines and columns counting from 1.
TBlockBounds ParseBlock(const std::string& text) {
    // The digit limits keep std::stoi within range: nine digits give at most 999999999, which fits
    // an int32_t. The pattern admits no sign or blank, so "3:1-5:1" yields {3, 1, 5, 1}, while
    // "3:1 - 5:1" is refused.
    static const std::regex form(R"(^(\d{1,9}):(\d{1,5})-(\d{1,9}):(\d{1,5})$)");
    std::smatch m;
    if (!std::regex_match(text, m, form)) throw UsageError{"--block wants L1:C1-L2:C2, not '" + text + "'"};
    TBlockBounds b{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    if (b.Line1 < 1 || b.Col1 < 1 || b.Line2 < 1 || b.Col2 < 1)
        throw UsageError{"--block: lines and columns count from 1"};
    // Five digits let a column such as 40000 through the pattern, so the upper limit needs its own
    // check.
    if (b.Col1 > 32767 || b.Col2 > 32767) throw UsageError{"--block: a column beyond 32767"};
    return b;
}

// The first line break of the text, LF when it has none.
std::string LineBreakOf(const std::string& text) {
    // Only the first break counts, even in mixed input: "a\r\nb\nc" gives CR LF. A CR that is the
    // last character has no successor to look at and is returned alone.
    size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos) return "\n";
    if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
    return "\n";
}

int QuoteInput() {
    std::string text(std::istreambuf_iterator<char>(std::cin), {});
    std::cout << fh::QuoteLines(text, LineBreakOf(text));
    // Flushing here brings a failed write to light while it can still change the exit status.
    return std::cout.flush() ? ExitOk : ExitUsage;
}

// The optionals keep "not given" apart from an empty value, which lets RunQuote refuse block
// options that come without a FILE.
struct TQuoteOptions {
    std::optional<std::string> File;
    std::optional<std::string> Block;
    bool Column = false, Write = false;
    TIdeOptions Ide;
};

void DeclareQuote(CLI::App& app, TQuoteOptions& o) {
    app.add_option("FILE", o.File, "the unit (without it: lines on standard input)");
    app.add_option("--block", o.Block, "the block to quote")->type_name("L1:C1-L2:C2");
    app.add_flag("--column", o.Column, "mark a column block instead of a stream block");
    app.add_flag("--write", o.Write, "save the unit instead of printing it");
    AddIdeOptions(app, o.Ide, false);
}

int RunQuote(TQuoteOptions& o) {
    if (!o.File) {
        if (o.Block || o.Column || o.Write) throw UsageError{"--block, --column and --write need a FILE"};
        return QuoteInput();
    }
    const std::string file = *o.File;
    std::optional<std::string> blockText = o.Block;
    if (!blockText) throw UsageError{"quoting a FILE needs --block L1:C1-L2:C2"};
    // The block text is parsed before the IDE is created, so a malformed one fails without opening
    // anything.
    TBlockBounds bounds = ParseBlock(*blockText);
    bool column = o.Column;

    // The IDE is built on a reference to the store. Declared first, the store is destroyed last
    // and outlives it.
    auto store = OpenStore(o.Ide);
    headless::THeadlessIDE ide(*store);
    ide.LoadAddIn(headless::THeadlessIDE::DefaultAddInPath());
    rtl::IPtr<headless::TModule> module;
    try {
        module = ide.Modules().Open(file);
    } catch (const rtl::Exception& e) {
        throw UsageError{e.Message()};
    }
    if (!module) throw UsageError{"Opening " + file + " was cancelled"};
    headless::TSourceEditor* editor = module->SourceEditor();
    // Projects and project groups are modules too, so having a source editor is not enough to pass
    // as a unit.
    if (!editor || dynamic_cast<headless::TProject*>(module.get()) ||
        dynamic_cast<headless::TProjectGroup*>(module.get()))
        throw UsageError{file + " is not a unit"};
    if (editor->GetEditViewCount() < 1) throw UsageError{file + " has no editor page"};

    // The user marks the block: from L1:C1 up to just before L2:C2.
    int32_t lines = editor->Buffer().LineCount();
    // Both ends must lie on existing lines, even when the block ends at column 1: with a line
    // count of 10, 9:1-11:1 is refused. Columns are not compared with the length of their lines.
    if (bounds.Line1 > lines || bounds.Line2 > lines)
        throw UsageError{"--block: " + file + " has " + std::to_string(lines) + " lines"};
    // A stream block compares positions line first, so 2:5-4:3 is in order. A column block is a
    // rectangle and needs rising columns as well, so the same bounds are refused with --column,
    // while 2:3-2:5 passes. An empty block fails either way.
    bool ordered = column ? bounds.Line1 <= bounds.Line2 && bounds.Col1 < bounds.Col2
                          : std::pair(bounds.Line1, bounds.Col1) < std::pair(bounds.Line2, bounds.Col2);
    if (!ordered) throw UsageError{"--block: the block ends before it begins"};
    rtl::IPtr<ota::IOTAEditView> view = editor->GetEditView(0);
    rtl::IPtr<ota::IOTAEditPosition> cursor = view->GetPosition();
    rtl::IPtr<ota::IOTAEditBlock> block = view->GetBlock();
    block->SetStyle(column ? ota::btColumn : ota::btNonInclusive);
    // BeginBlock and EndBlock take no position and work from the cursor, so each must directly
    // follow its own move.
    cursor->Move(bounds.Line1, bounds.Col1);
    block->BeginBlock();
    cursor->Move(bounds.Line2, bounds.Col2);
    block->EndBlock();

    vcl::TAction* action = UpdatedExpertAction(ide, "QuotedStrAction");
    if (!action) throw UsageError{"the add-in has no QuotedStr Expert"};
    if (!action->Visible()) throw UsageError{"the QuotedStr Expert is switched off"};
    if (!action->Enabled())
        throw UsageError{"the QuotedStr Expert is not available here: it works on a unit with a form (" +
                         rtl::ChangeFileExt(rtl::ExtractFileName(file), ".dfm") +
                         " beside it) and a block that holds more than blanks"};
    // The click reports only whether a menu item was found. Comparing the buffer's change count
    // before and after is what tells a real edit from a command that did nothing.
    uint64_t before = editor->Buffer().ChangeCount();
    if (!ClickMenuCommand(ide, action)) throw UsageError{"the QuotedStr Expert has no menu item"};
    if (editor->Buffer().ChangeCount() == before) throw UsageError{"the QuotedStr Expert changed nothing"};

    if (o.Write) {
        ide.Modules().Save(rtl::IPtr<ota::IOTASourceEditor>(editor));
        return ExitOk;
    }
    // The whole unit is printed, not just the quoted block; the file on disk is written only in
    // the --write branch.
    std::cout << editor->Text();
    return std::cout.flush() ? ExitOk : ExitUsage;
}

}  // namespace

Command QuoteCommand() {
    return DeclareCommand<TQuoteOptions>(
        "quote", "turn a block of a unit, or lines on standard input, into string literals",
        "With a FILE, opens the unit in the headless IDE, marks the block from line L1, column C1 up to just "
        "before line L2, column C2 (both counting from 1; a block of whole lines ends at column 1 of the line "
        "after them) and runs the QuotedStr Expert's menu command on it: every marked line becomes an Object "
        "Pascal string literal, its quotes doubled. With --column the block is a column block, and each line's "
        "part is quoted where it stands. The expert works on units with a form (a .dfm of the same name beside "
        "the unit). The changed unit is printed, or with --write saved in place of the file.\n"
        "\n"
        "Without a FILE, reads lines on standard input and writes one literal per line, with the input's line "
        "breaks, so an editor can pipe a selection through it.",
        DeclareQuote, RunQuote);
}

}  // namespace app
