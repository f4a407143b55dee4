// fernhold and its settings store: config set checks what it stores, list and get show
// what the add-in will use, a store the user may not write still serves the commands
// that only read, and a broken store is an error naming it, never a crash.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "headless/settings/SqliteRegistryStore.h"
#include "tests/app/CliFixture.h"

namespace {

namespace fs = std::filesystem;
using clitest::Result;

// Runs fernhold against a settings store in the test's folder and checks exit status, both output
// streams and what the store file holds. Config sends a command through the program, while Stored
// reads the same file directly, so a wrong report and a wrong value can be told apart. The tests
// go from single values to a whole imported text with unusable entries, and then to the file
// itself: without write permission, and with damaged bytes. Where permissions matter,
// RunUnprivileged starts the program, because root is not held back by them. Root ends in a
// backslash so that a section name can be appended directly.
const std::string Root = "Software\\Borland\\Delphi\\5.0\\Fernhold\\";

// The helpers return results and assert nothing themselves, so a failed check is reported in the
// test, where the command and its standard error can be shown.
class CliSettings : public clitest::CliTest {
protected:
    // The list is taken by value and completed at both ends: {"get", "Other", "Missing"} is run as
    // config get Other Missing --registry with the test's store.
    Result Config(std::vector<std::string> args) const {
        args.insert(args.begin(), "config");
        args.insert(args.end(), {"--registry", store_});
        return Run(args);
    }
    // The value as the store file holds it, read back by a connection of its own.
    std::optional<vcl::TRegValue> Stored(const std::string& section, const std::string& name) const {
        // Opened read-only, so that looking at the store cannot change or repair what the test is
        // about to judge.
        headless::TSqliteRegistryStore store(store_, headless::TStoreAccess::saReadOnly);
        return store.ReadValue(vcl::HKEY_CURRENT_USER, Root + section, name);
    }
    // Call it once per test: without an overwrite option copy_file throws when the file is already
    // there.
    void CopyNotepad() const {
        for (const auto& e : fs::directory_iterator(std::string(FH_SOURCE_DIR) + "/examples/Notepad"))
            fs::copy_file(e.path(), dir_ / e.path().filename());
    }

    // Runs fernhold as a user who may not write what the test made read-only: the test's
    // own user, or "nobody" when the test runs as root (who may write any file). The
    // test's folder is given to that user, as a user's settings folder is theirs, all but
    // its folder "shared" (a store someone else keeps).
    Result RunUnprivileged(const std::vector<std::string>& args) const {
        uid_t uid = ::geteuid();
        gid_t gid = ::getegid();
        if (uid == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody) return {-1, "", "no user nobody"};
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
            // Done on each call, because files the test has written as root since the last one
            // must change hands too. The first part of the path below the test's folder decides:
            // shared/registry.db begins with "shared" and keeps its owner. lchown changes a link
            // itself, not the file it leads to.
            for (const auto& e : fs::recursive_directory_iterator(dir_))
                if (e.path().lexically_relative(dir_).begin()->string() != "shared")
                    (void)::lchown(e.path().c_str(), uid, gid);
            (void)::chown(dir_.c_str(), uid, gid);
        }
        const fs::path in = dir_ / ".stdin", out = dir_ / ".stdout", err = dir_ / ".stderr";
        // Creates an empty file, so a command that reads standard input meets its end at once
        // instead of waiting for a terminal.
        std::ofstream(in, std::ios::binary).flush();
        std::string program = std::string(FH_BIN_DIR) + "/fernhold";
        std::vector<std::string> copies(args);
        std::vector<char*> argv{program.data()};
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The effective user is asked for again because uid may already hold the id of "nobody"
        // and no longer tells whether the test runs as root.
        const bool drop = ::geteuid() == 0;
        // The argument array is complete before the fork, so the child has nothing left to
        // allocate. The child leaves through execve or _exit only: a normal exit would run the
        // test program's exit handlers and flush its buffers a second time.
        pid_t pid = ::fork();
        if (pid == 0) {
            // Opened before the user is changed, so the test's own rights decide here and not
            // those of the unprivileged user.
            int fds[] = {::open(in.c_str(), O_RDONLY), ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                         ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
            for (int i = 0; i < 3; ++i) ::dup2(fds[i], i);
            // The order is fixed: groups first, then the group id, then the user id, since after
            // setuid the process has no right left to change its groups. Keeping root's extra
            // groups could still open files to it. Status 126 means that this preparation failed,
            // 127 that the program could not be executed; the caller skips its test on either.
            if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
            // Entered as the final user, so a folder that this user cannot reach shows up as 126
            // and not as a failure of the command.
            if (::chdir(dir_.c_str()) != 0) ::_exit(126);
            ::execve(program.c_str(), argv.data(), environ);
            ::_exit(127);
        }
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, clitest::Slurp(out), clitest::Slurp(err)};
    }
};

// ---- config set -------------------------------------------------------------------------

TEST_F(CliSettings, SetStoresWhatTheAddInCanUseInTheFormItWritesOrRefuses) {
    // A shortcut is stored as one number, key code plus modifiers: Ctrl+Alt+Q is 16384 + 32768 +
    // 81 = 49233. The signed code -32703 is the same 16 bits as 65536 - 32703 = 32833, which is
    // Alt+A. An empty stored text would mean "accepted and empty"; only nullopt means refused.
    struct Case {
        std::string section, name, value;
        std::optional<std::string> stored;  // nothing: refused with status 2
        const char* says = "";              // on standard error
    } cases[] = {
        {"QuotedStrExpert", "Active", "maybe", std::nullopt, "'maybe' is not 1 or 0"},
        {"QuotedStrExpert", "Active", "2", std::nullopt, "is not 1 or 0"},
        {"QuotedStrExpert", "Active", "false", "0"},
        {"QuotedStrExpert", "Active", "TRUE", "1"},
        {"QuotedStrExpert", "ShortCut", "70000", std::nullopt, "'70000' is not a shortcut"},
        {"QuotedStrExpert", "ShortCut", "4161", std::nullopt, "is not a shortcut"},  // 0x1041: no modifier
        {"QuotedStrExpert", "ShortCut", "Ctrl+Alt+Q", "49233"},
        {"QuotedStrExpert", "ShortCut", "-32703", "32833"},  // an older build's signed code
        {"PrefixExpert", "ShortCut", "None", "0"},
        {"PrefixExpert", "AutoPrefix", "0", "0"},
        {"CommentStriper", "Where", "3", "3"},
        {"CommentStriper", "Where", "4", std::nullopt, "is not a whole number from 0 to 3"},
        {"CommentStriper", "Directory", "C:\\Work; and more", "C:\\Work; and more"},
        {"PrefixExpert\\Prefixes", "TButton", "btn", "btn"},
        {"PrefixExpert\\Prefixes", "TEdit", "ed-t", std::nullopt, "is not a prefix"},
        {"PrefixExpert\\Prefixes", "TMemo", "", std::nullopt, "is not a prefix"},
        {"PrefixExpert\\Prefixes", "2Memo", "mem", std::nullopt, "is not a class name"},
        {"A\\\\B", "x", "1", std::nullopt, "is not a section"},
        {"", "X", "y", std::nullopt, "a section is needed"},
        {"\\", "X", "y", std::nullopt, "a section is needed"},
        {"QuotedStrExpert", "", "y", std::nullopt, "a value name is needed"},
    };
    // The rows share one store and run in order, so a later row may replace an earlier value, as
    // TRUE does with false for Active. Each accepted value is therefore compared directly after
    // its own command.
    for (const Case& c : cases) {
        Result r = Config({"set", c.section, c.name, c.value});
        EXPECT_EQ(r.Status, c.stored ? 0 : 2) << c.section << " " << c.name << " " << c.value << ": " << r.Err;
        // An empty text is found at position 0 of any string, so rows without a message are not
        // checked here.
        EXPECT_NE(r.Err.find(c.says), std::string::npos) << r.Err;
        if (c.stored) {
            // Type and content are both compared: numbers and switches too must be stored as
            // strings.
            EXPECT_EQ(Stored(c.section, c.name), vcl::TRegValue::String(*c.stored)) << c.name;
        }
    }
    // Nothing refused left a trace: only what was accepted is there, under the sections named.
    headless::TSqliteRegistryStore store(store_, headless::TStoreAccess::saReadOnly);
    // The exact list matters: had the refused section with the doubled backslash been created in
    // part, a key A would appear here.
    EXPECT_EQ(store.GetKeyNames(vcl::HKEY_CURRENT_USER, Root),
              (std::vector<std::string>{"CommentStriper", "PrefixExpert", "QuotedStrExpert"}));
    // TEdit, TMemo and 2Memo were refused in this section, so TButton has to stand alone.
    EXPECT_EQ(store.GetValueNames(vcl::HKEY_CURRENT_USER, Root + "PrefixExpert\\Prefixes"),
              std::vector<std::string>{"TButton"});
    // The rows with an empty section or a lone backslash would have put X here.
    EXPECT_TRUE(store.GetValueNames(vcl::HKEY_CURRENT_USER, Root).empty());  // nothing at the root itself
}

// An unknown name is no error: the value is stored, the status is 0 and the warning goes to
// standard error. Colour keeps its text as typed, but Active is turned from false into 0 even in a
// section no expert reads.
TEST_F(CliSettings, SetStoresWhatTheAddInDoesNotReadWithAWarning) {
    Result r = Config({"set", "QuotedStrExpert", "Colour", "red"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Err.find("warning: the add-in reads no value Colour in QuotedStrExpert"), std::string::npos) << r.Err;
    EXPECT_EQ(Stored("QuotedStrExpert", "Colour"), vcl::TRegValue::String("red"));
    r = Config({"set", "MyExpert", "Active", "false"});  // another build's expert: its switch is still a switch
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Err.find("warning: no expert of the add-in reads the section MyExpert"), std::string::npos) << r.Err;
    EXPECT_EQ(Stored("MyExpert", "Active"), vcl::TRegValue::String("0"));
    // Names are found without regard to letter case and stored in the add-in's spelling.
    EXPECT_EQ(Config({"set", "commentstriper", "removetodo", "0"}).Status, 0);
    headless::TSqliteRegistryStore store(store_, headless::TStoreAccess::saReadOnly);
    // The command was typed in lower case, so finding exactly RemoveTodo shows that the known
    // spelling was stored, and that no second entry was made beside it.
    EXPECT_EQ(store.GetValueNames(vcl::HKEY_CURRENT_USER, Root + "CommentStriper"),
              std::vector<std::string>{"RemoveTodo"});
    EXPECT_EQ(store.GetKeyNames(vcl::HKEY_CURRENT_USER, Root),
              (std::vector<std::string>{"CommentStriper", "MyExpert", "QuotedStrExpert"}));
}

// ---- list and get --------------------------------------------------------------------------

const char* const UnusableSettings =
    "REGEDIT4\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold\\QuotedStrExpert]\r\n"
    "\"ShortCut\"=hex:41,80\r\n\"Colour\"=\"red\"\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold\\PrefixExpert]\r\n"
    "\"ShortCut\"=\"49232\"\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold\\PrefixExpert\\Prefixes]\r\n"
    "\"TButton\"=\"btn\"\r\n\"TEdit\"=\"e-d\"\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold\\RunNoDebugExpert]\r\n"
    "\"Active\"=dword:00000000\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold\\CommentStriper]\r\n"
    "\"Active\"=\"maybe\"\r\n\"Where\"=\"7\"\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold\\Other]\r\n"
    "\"X\"=\"1\"\r\n";

// The whole output is compared, so order, sections and defaults are all fixed here: a setting
// added to the add-in, or a changed default, needs a change in this text. The prefix table has no
// defaults and so does not appear.
TEST_F(CliSettings, AFreshStoreListsEverySettingWithItsDefault) {
    Result r = Config({"list"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "[QuotedStrExpert]\nActive=1  (default)\nShortCut=0  (none; default)\n"
              "[PrefixExpert]\nActive=1  (default)\nShortCut=0  (none; default)\nAutoPrefix=1  (default)\n"
              "AutoPopSuggestDlg=1  (default)\nPopPrefixDefine=1  (default)\n"
              "[RunNoDebugExpert]\nActive=1  (default)\nShortCut=0  (none; default)\n"
              "[CommentStriper]\nActive=1  (default)\nShortCut=0  (none; default)\nPromptOnStripe=1  (default)\n"
              "RemoveTodo=1  (default)\nWhere=0  (default)\nDirectory=  (default)\nFileMask=  (default)\n");
    // For a setting that is not stored, get still succeeds: the default goes to standard output
    // and the remark to standard error, so a script that reads only the output gets a plain value.
    Result get = Config({"get", "CommentStriper", "Where"});
    EXPECT_EQ(get.Status, 0);
    EXPECT_EQ(get.Out, "0\n");
    EXPECT_NE(get.Err.find("CommentStriper\\Where is not stored: the add-in uses its default"), std::string::npos);
}

// Import takes the text from standard input, stores the unusable values as well and names them,
// still with status 0. That is what lets list and get meet them afterwards.
TEST_F(CliSettings, ListAndGetShowWhatTheAddInUsesAndWhatItCannot) {
    Result import = Run({"config", "import", "-", "--registry", store_}, UnusableSettings);
    ASSERT_EQ(import.Status, 0) << import.Err;
    for (const char* named :
         {"QuotedStrExpert\\ShortCut cannot be used", "PrefixExpert\\Prefixes\\TEdit cannot be used",
          "CommentStriper\\Active cannot be used", "CommentStriper\\Where cannot be used"})
        EXPECT_NE(import.Err.find(named), std::string::npos) << import.Err;

    Result r = Config({"list"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Each piece may stand anywhere in the output, but a piece of several lines also fixes their
    // order within the section. RunNoDebugExpert's Active was imported as a dword and not as text,
    // and is accepted as 0 all the same.
    for (const char* line : {
             "[QuotedStrExpert]\nActive=1  (default)\n"
             "ShortCut=0  (none; default: the stored value cannot be used: binary data is not a number)\n"
             "Colour=red  (not read by the add-in)\n",
             "ShortCut=49232  (Ctrl+Alt+P)\n",
             "[PrefixExpert\\Prefixes]\nTButton=btn\nTEdit=e-d  (left out: 'e-d' is not a prefix",
             "[RunNoDebugExpert]\nActive=0\n",
             "Active=1  (default: the stored value cannot be used: 'maybe' is not a number)\n",
             "Where=0  (default: the stored value cannot be used: 7 is not a whole number from 0 to 3)\n",
             "[Other]  (no expert of the add-in reads it)\nX=1\n",
         })
        EXPECT_NE(r.Out.find(line), std::string::npos) << line << "\n---\n" << r.Out;

    // Status 1 covers two outcomes. A setting with an unusable value still prints the default that
    // the add-in falls back on, here 0 for ShortCut. A prefix entry, or a name no expert reads,
    // has no default, so nothing is printed when it is unusable or not set.
    struct Case {
        std::string section, name;
        int status;
        std::string out, err;
    } cases[] = {
        {"QuotedStrExpert", "ShortCut", 1, "0\n",
         "cannot be used: binary data is not a number; the add-in uses its default"},
        {"PrefixExpert", "ShortCut", 0, "49232\n", ""},
        {"PrefixExpert\\Prefixes", "TButton", 0, "btn\n", ""},
        {"PrefixExpert\\Prefixes", "TEdit", 1, "", "cannot be used: 'e-d' is not a prefix"},
        {"PrefixExpert\\Prefixes", "TMemo", 1, "", "is not set"},
        {"QuotedStrExpert", "Colour", 0, "red\n", ""},
        {"Other", "Missing", 1, "", "is not set"},
    };
    for (const Case& c : cases) {
        Result get = Config({"get", c.section, c.name});
        EXPECT_EQ(get.Status, c.status) << c.name;
        EXPECT_EQ(get.Out, c.out) << c.name;
        EXPECT_NE(get.Err.find(c.err), std::string::npos) << get.Err;
    }
}

// The menu shows the effect of each fallback: QuotedStr Expert has no shortcut, because its value
// was binary, while Comment Striper stays visible, because "maybe" gives way to the default 1. Run
// Without Debugging is hidden by a valid 0. The warning is compared whole, so Colour and the
// section Other, which no expert reads, must not appear in it.
TEST_F(CliSettings, OneUnusableValueLeavesItsDefaultAndEveryExpertLoads) {
    ASSERT_EQ(Run({"config", "import", "-", "--registry", store_}, UnusableSettings).Status, 0);
    Result r = Run({"menu", "--registry", store_});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("  QuotedStr Expert  [QuotedStrActionMenuItem]  (disabled)\n"
                         "  Prefix Expert  [PrefixActionMenuItem]  Ctrl+Alt+P  (disabled)\n"
                         "  Run Without Debugging  [RunNoDebugActionMenuItem]  (disabled)  (hidden)\n"
                         "  Comment Striper  [CommentActionMenuItem]\n"),
              std::string::npos)
        << r.Out;
    // One warning names every value that is left at its default, by section and name.
    EXPECT_EQ(r.Err,
              "Warning: Fernhold cannot use these settings (below "
              "HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold):\n"
              "  QuotedStrExpert\\ShortCut: binary data is not a number; the default 0 is used\n"
              "  PrefixExpert\\Prefixes\\TEdit: 'e-d' is not a prefix (a letter or _, then letters, digits or _); "
              "the entry is left out\n"
              "  CommentStriper\\Active: 'maybe' is not a number; the default 1 is used\n"
              "  CommentStriper\\Where: 7 is not a whole number from 0 to 3; the default 0 is used\n");
    // The other commands that start the add-in say it too.
    CopyNotepad();
    Write("t.pre", "TButton=btn\r\n");
    // Only the warning is checked, not the status: prefix --check gives 1 when it finds a
    // component without its prefix, which has nothing to do with the settings.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"strip", "TextUtils.pas"},
                                                 {"prefix", "--table", "t.pre", "--check", "Notepad.dpr"}}) {
        std::vector<std::string> full(args);
        full.insert(full.end(), {"--registry", store_});
        Result run = Run(full);
        EXPECT_NE(run.Err.find("QuotedStrExpert\\ShortCut: binary data is not a number; the default 0 is used"),
                  std::string::npos)
            << args[0] << ": " << run.Err;
    }
}

// ---- the store file ----------------------------------------------------------------------------

TEST_F(CliSettings, AnEmptyRegistryOptionIsAnErrorNotTheUsersOwnStore) {
    // If the program took the empty name for "no option given", it would fall back on the user's
    // settings folder. Pointing that folder into the test's own keeps real settings out of reach
    // and makes such a fallback visible as a file.
    const fs::path home = dir_ / "xdg";
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // Both spellings are tried, the empty text after the equals sign and the empty separate
    // argument, with commands that read and one that writes.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"menu", "--registry="},
                                                 {"config", "list", "--registry", ""},
                                                 {"config", "set", "QuotedStrExpert", "Active", "0", "--registry="}}) {
        Result r = Run(args);
        EXPECT_EQ(r.Status, 2) << args[0];
        EXPECT_NE(r.Err.find("--registry needs the settings store's file name"), std::string::npos) << r.Err;
    }
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(fs::exists(home / "fernhold" / "registry.db"));
}

TEST_F(CliSettings, AStoreTheUserMayNotWriteServesTheCommandsThatOnlyRead) {
    CopyNotepad();
    Write("t.pre", "TButton=btn\r\n");
    // The value has to be stored before chmod takes the write permission away; the reading
    // commands below look for it as Alt+A or 32833.
    ASSERT_EQ(Config({"set", "QuotedStrExpert", "ShortCut", "Alt+A"}).Status, 0);
    ASSERT_EQ(::chmod(store_.c_str(), 0444), 0);
    const std::string before = Read("registry.db"), mainPas = Read("Main.pas");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // found in standard output
    } reading[] = {
        {{"menu", "--registry", "registry.db"}, 0, "QuotedStr Expert  [QuotedStrActionMenuItem]  Alt+A"},
        {{"config", "list", "--registry", "registry.db"}, 0, "ShortCut=32833  (Alt+A)"},
        {{"config", "get", "QuotedStrExpert", "ShortCut", "--registry", "registry.db"}, 0, "32833"},
        {{"config", "export", "--registry", "registry.db"}, 0, "\"ShortCut\"=\"32833\""},
        {{"open", "Notepad.dpr", "--registry", "registry.db"}, 0, "project "},
        {{"prefix", "--table", "t.pre", "--check", "Notepad.dpr", "--registry", "registry.db"},
         1,
         "Button1 lacks its prefix"},
    };
    // Status 1 in the last row comes from the missing prefix that the check found, so it too shows
    // that the store was read.
    for (const Case& c : reading) {
        Result r = RunUnprivileged(c.args);
        if (r.Status == 126 || r.Status == 127) GTEST_SKIP() << "fernhold cannot be started as an unprivileged user";
        EXPECT_EQ(r.Status, c.status) << c.args[0] << ": " << r.Err;
        EXPECT_NE(r.Out.find(c.out), std::string::npos) << r.Out;
        // A command that only reads must not even mention that the store is read-only.
        EXPECT_EQ(r.Err.find("cannot be written"), std::string::npos) << r.Err;
    }
    // In a folder the user may not write either, where no journal file can be made beside it.
    fs::create_directory(dir_ / "shared");
    // copy_file carries the permissions over too, so the copy is as read-only as the store it came
    // from.
    fs::copy_file(store_, dir_ / "shared" / "registry.db");
    // Mode 0555 lets the user list and enter the folder but create nothing in it. RunUnprivileged
    // does not give this folder away, so when the test runs as root the user cannot restore the
    // permission either.
    ASSERT_EQ(::chmod((dir_ / "shared").c_str(), 0555), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"config", "get", "QuotedStrExpert", "ShortCut", "--registry", "shared/registry.db"},
          {"menu", "--registry", "shared/registry.db"}}) {
        Result r = RunUnprivileged(args);
        EXPECT_EQ(r.Status, 0) << args[0] << ": " << r.Err;
        EXPECT_NE(r.Out.find(args[0] == "menu" ? "Alt+A" : "32833"), std::string::npos) << r.Out;
    }
    EXPECT_EQ(
        RunUnprivileged({"config", "set", "QuotedStrExpert", "Active", "0", "--registry", "shared/registry.db"}).Status,
        2);
    // The store's copy is the one entry allowed: neither the reads nor the refused set may leave a
    // journal or a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "shared"), fs::directory_iterator()),
              1);  // nothing beside it
    // Entries can be removed only from a folder that is writable, so without this an ordinary user
    // could not clear the test's folder.
    ASSERT_EQ(::chmod((dir_ / "shared").c_str(), 0755), 0);

    // A header without values: the import is refused for the store's sake even though it has
    // nothing to store.
    Write("in.reg", "REGEDIT4\r\n");
    // The third command writes sources and not settings, yet it must be refused as well, and
    // before it touches a file, as the comparison of Main.pas shows.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"config", "set", "QuotedStrExpert", "Active", "0", "--registry", "registry.db"},
          {"config", "import", "in.reg", "--registry", "registry.db"},
          {"strip", "--write", "Notepad.dpr", "--registry", "registry.db"}}) {
        Result r = RunUnprivileged(args);
        EXPECT_EQ(r.Status, 2) << args[0] << " " << args[1];
        EXPECT_NE(r.Err.find("The settings store 'registry.db' cannot be written: "), std::string::npos) << r.Err;
    }
    // Compared byte by byte, so a change that leaves the settings themselves alone would still be
    // noticed.
    EXPECT_EQ(Read("registry.db"), before);
    EXPECT_EQ(Read("Main.pas"), mainPas);  // the refused strip changed nothing
}

TEST_F(CliSettings, ABrokenStoreIsAnErrorNamingItForEveryCommand) {
    CopyNotepad();
    // A store whose pages below the first are overwritten: it opens, its keys cannot be read.
    ASSERT_EQ(Config({"set", "QuotedStrExpert", "ShortCut", "Alt+A"}).Status, 0);
    std::string pages = Read("registry.db");
    // Guards the damage below: in a smaller file the loop would overwrite little or nothing, and
    // the case would test an intact store.
    ASSERT_GT(pages.size(), 8192u);
    // The first 4096 bytes stay as they are, so the file still begins like a store. After that
    // each byte depends on its position: 4096 gives 0xA5 and 4097 gives 0xA5 xor 7 = 0xA2.
    for (size_t i = 4096; i < pages.size(); ++i) pages[i] = static_cast<char>(0xA5 ^ (i * 7));
    struct Case {
        const char* what;
        std::string bytes;
    } stores[] = {
        {"garbage", std::string(4096, '\x5a')},
        {"a truncated header", pages.substr(0, 50)},
        {"overwritten pages", pages},
    };
    // Each damaged file is written once and then met by all five commands in turn. A command that
    // silently replaced it with a new store would be noticed, because the next one would then
    // succeed.
    for (const Case& s : stores) {
        Write("broken.db", s.bytes);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"menu"},
                                                     {"config", "list"},
                                                     {"config", "set", "QuotedStrExpert", "Active", "0"},
                                                     {"open", "Notepad.dpr"},
                                                     {"strip", "Notepad.dpr"}}) {
            std::vector<std::string> full(args);
            full.insert(full.end(), {"--registry", "broken.db"});
            Result r = Run(full);
            EXPECT_EQ(r.Status, 2) << s.what << ", " << args[0] << ": " << r.Err;
            // The name is expected in quotes and as it was typed, so the user can tell which file
            // is meant.
            EXPECT_NE(r.Err.find("'broken.db'"), std::string::npos) << s.what << ", " << args[0] << ": " << r.Err;
        }
    }
}

}  // namespace
