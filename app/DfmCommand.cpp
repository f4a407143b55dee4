// fernhold dfm: form files converted between the IDE's text and binary forms, or shown
// as their component tree.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "app/Cli.h"
#include "app/SourceFiles.h"
#include "platform/BinaryForms.h"
#include "platform/Streaming.h"
#include "platform/SysUtils.h"

namespace app {

namespace {

// Form files are read whole; one larger than this is no form.
constexpr std::uintmax_t kMaxFormSize = 256u << 20;

// Both actions read their form through here. The parser's exception becomes a UsageError, the one
// kind RunDfm's callers of this function have to handle; ReadInput stands outside the try, so
// whatever it throws passes on unchanged.
rtl::TDfmObject ParseForm(const std::string& file) {
    std::string bytes = ReadInput(file, kMaxFormSize);
    try {
        return rtl::ParseFormFile(bytes, file == "-" ? "standard input" : file);
    } catch (const rtl::Exception& e) {
        throw UsageError{e.Message()};  // names the file and the line or offset
    }
}

// One line per value, as the text form spells it (lists, collections and binary data on
// one line each: "(3 items)", "<2 items>", "{16 bytes}").
std::string Shown(const rtl::TDfmValue& v) {
    // Lists, collections and binary data are only counted; the other kinds go through the text
    // writer, so the tree spells a value as the text form does.
    switch (v.Kind) {
        case rtl::TDfmValue::vkList: return "(" + std::to_string(v.Items.size()) + " items)";
        case rtl::TDfmValue::vkCollection: return "<" + std::to_string(v.Collection.size()) + " items>";
        case rtl::TDfmValue::vkBinary: return "{" + std::to_string(v.Text.size()) + " bytes}";
        default: {
            // A copy, because the spelling is cleared below and the caller's form must keep its
            // own.
            rtl::TDfmValue plain = v;
            plain.Spelling.clear();  // a split string on one line
            rtl::TDfmObject o;
            o.ClassName = "T";
            // A line break of one character, whatever the form itself uses: the cuts below count
            // on it.
            o.Layout.LineBreak = "\n";
            o.Properties.push_back({"P", {plain}, 0});
            std::string text = rtl::WriteTextForm(o);  // "object T\n  P = ...\nend\n"
            // The first " = " is the one after P, so a " = " inside the value does no harm.
            // "object T\n  P = 5\nend\n" leaves "5\nend\n" here, and dropping the five characters
            // of "\nend\n" leaves "5".
            text = text.substr(text.find(" = ") + 3);
            text.resize(text.size() - 5);
            size_t first = text.find_first_not_of("\n ");  // a long string starts on a line of its own
            text.erase(0, first == std::string::npos ? 0 : first);
            std::string line;
            for (size_t i = 0; i < text.size(); ++i) {
                // 'ab' +, a line break, the indent and 'cd' come out as 'ab' + 'cd' on one line.
                if (text.compare(i, 3, " +\n") == 0) {  // the writer's splits joined again
                    i += 3;
                    while (i < text.size() && text[i] == ' ') ++i;
                    line += " + ";
                    // The loop's own ++i follows, so this step back keeps the first character
                    // after the indent.
                    --i;
                    continue;
                }
                line += text[i];
            }
            return line;
        }
    }
}

// Appends depth first: the component's line, its properties, then its children one level deeper.
// At level 1 a button gives "  Button1: TButton" and below it "    . Caption = 'OK'".
void ShowObject(const rtl::TDfmObject& o, int level, std::string& out) {
    std::string indent(static_cast<size_t>(level) * 2, ' ');
    out += indent + (o.Name.empty() ? "(unnamed)" : o.Name) + ": " + o.ClassName;
    if (o.Kind == rtl::okInherited) out += " (inherited)";
    if (o.Kind == rtl::okInline) out += " (inline)";
    // Tested for presence, not for value, so a position of 0 is printed too.
    if (o.ChildPos) out += " [" + std::to_string(*o.ChildPos) + "]";
    out += "\n";
    for (const rtl::TDfmProperty& p : o.Properties) out += indent + "  . " + p.Name + " = " + Shown(p.Val()) + "\n";
    for (const rtl::TDfmObject& c : o.Children) ShowObject(c, level + 1, out);
}

// Filled by the option parser, read by RunDfm. In, Out and To belong to convert, Show and Filter
// to show; Action tells which of the two was given.
struct TDfmOptions {
    std::string Action;
    std::string In, Out;
    std::optional<std::string> To;
    std::vector<std::string> Show;
    TPathOptions Filter;
};

// The action names given here are the strings RunDfm compares o.Action with, so the two must
// change together. --to is not marked as required; RunDfm reports its absence itself.
void DeclareDfm(CLI::App& app, TDfmOptions& o) {
    CLI::App* convert = AddAction(app, "convert", "writes the form file IN to OUT in the form --to names", o.Action);
    convert->add_option("--to", o.To, "the form to write: text or binary")->type_name("text|binary");
    convert->add_option("IN", o.In, "the form file to read (-: standard input)")->required();
    convert->add_option("OUT", o.Out, "the form file to write (-: standard output)")->required();
    CLI::App* show = AddAction(app, "show", "prints the component tree of each form file", o.Action);
    AddPaths(*show, o.Show,
             "a form file (.dfm .lfm .xfm .fmx), a folder (its form files, recursively), or - for "
             "standard input");
    AddPathFilter(*show, o.Filter);
}

int RunDfm(TDfmOptions& o) {
    if (o.Action == "show") {
        const TPathList list = ExpandPaths("dfm", o.Show, o.Filter, IsFormFile);
        // Starts from the expansion's result, so a path that could not be expanded still gives a
        // failing exit status when every form found is shown.
        bool failed = list.Failed;
        for (const std::string& file : list.Files) {
            // The tree is collected first and printed only after the whole file has parsed, so a
            // broken form leaves neither a heading nor half a tree on standard output.
            std::string out;
            try {
                ShowObject(ParseForm(file), 0, out);
            } catch (const UsageError& e) {
                // A lone file's error goes to the caller as the command's error. With several
                // files, or after a failed path, it is printed here and the remaining files are
                // still shown.
                if (list.Files.size() == 1 && !failed) throw;
                std::cerr << "fernhold dfm: " << e.Message << "\n";
                failed = true;
                continue;
            }
            if (list.Files.size() > 1) std::cout << "==> " << file << " <==\n";
            std::cout << out;
        }
        // Flushed before the status is chosen, so a failed write to standard output counts as a
        // failure.
        return std::cout.flush() && !failed ? ExitOk : ExitUsage;
    }
    if (o.Action == "convert") {
        std::optional<std::string> to = o.To;
        // Both checks on --to come before the input is read, so a wrong option does not first wait
        // for standard input.
        if (!to) throw UsageError{"dfm convert needs --to text or --to binary"};
        if (*to != "text" && *to != "binary") throw UsageError{"--to wants text or binary, not '" + *to + "'"};
        rtl::TDfmObject design = ParseForm(o.In);
        std::string bytes;
        try {
            bytes = *to == "text" ? rtl::WriteTextForm(design) : rtl::WriteBinaryForm(design);
        } catch (const rtl::Exception& e) {
            // The file name is put in front here, as the writers get only the parsed form and not
            // where it came from.
            throw UsageError{o.In + ": " + e.Message()};
        }
        if (o.Out == "-") {  // standard output, never a file named "-"
            std::cout << bytes;
            return std::cout.flush() ? ExitOk : ExitUsage;
        }
        try {
            rtl::WriteFileAtomic(o.Out, bytes);
        } catch (const rtl::Exception& e) {
            throw UsageError{e.Message()};
        }
        return ExitOk;
    }
    throw UsageError{"missing sub-command: convert or show"};
}

}  // namespace

Command DfmCommand() {
    return DeclareCommand<TDfmOptions>(
        "dfm", "convert a form file between text and binary, or show its component tree",
        "convert reads the form file IN, in the IDE's text or binary form (a binary form file with its "
        "resource header, or a bare TPF0 stream), and writes it to OUT in the form --to names: text in the "
        "IDE's layout (a text form read keeps its line breaks and spellings), binary with the resource header "
        "the IDE writes. OUT is replaced only once it is written whole; - reads standard input (IN) or writes "
        "standard output (OUT). Lazarus's .lfm forms are the same text format.\n"
        "\n"
        "show prints the component tree of each form file (several follow a line ==> FILE <==): each component as NAME: CLASS, indented by its nesting, with "
        "its properties below it as \". NAME = VALUE\" (lists, collections and binary data by their size).\n"
        "\n"
        "Exit status 2 when a file cannot be read or written or is no well-formed form file; the message names "
        "the file and the line (text) or byte offset (binary).",
        DeclareDfm, RunDfm);
}

}  // namespace app
