// The operating-system stand-ins: named mutexes, command-line splitting, the shell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Windows.h"

using namespace win;

namespace {

// Checks that named mutexes, command-line splitting and the shell calls behave as callers written
// for Windows expect. The mutex tests read the last error right after the call they examine, since
// later calls replace it. They close their handles too, because a named object lasts as long as
// one handle is open. The shell tests work in folders of their own under the temporary directory,
// and the one that installs a process-wide handler puts the previous one back.
TEST(MutexTest, CreatingAnExistingNameOpensTheSameObject) {
    const std::string name = "FHTest.Mutex.Table";
    HANDLE first = CreateMutex(name, false);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // Creating an existing name succeeds and gives a new handle, so the handle alone does not tell
    // the two outcomes apart. A caller that wants to know whether it came first must look at the
    // last error.
    HANDLE second = CreateMutex(name, false);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    HANDLE other = CreateMutex("fhtest.mutex.table", false);  // names are exact
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    HANDLE opened = OpenMutex(name);
    EXPECT_NE(opened, 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // The object stays while any handle is open.
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(opened));
    // Two of the three handles to this name are closed, including the one that created it, but the
    // second is still open. The name therefore still exists.
    HANDLE third = CreateMutex(name, false);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    for (HANDLE h : {second, other, third}) EXPECT_TRUE(CloseHandle(h));
}

TEST(MutexTest, TheObjectGoesWithItsLastHandle) {
    const std::string name = "FHTest.Mutex.Lifetime";
    HANDLE a = CreateMutex(name, false);
    HANDLE b = OpenMutex(name);
    EXPECT_TRUE(CloseHandle(a));
    HANDLE c = OpenMutex(name);
    EXPECT_NE(c, 0u) << "still held by b";
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_TRUE(CloseHandle(c));
    EXPECT_EQ(OpenMutex(name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Once the last handle is closed the name can be used anew, and the creation reports success,
    // replacing the error left by the failed open.
    HANDLE again = CreateMutex(name, false);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_FALSE(CloseHandle(again));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(0));
}

TEST(MutexTest, UnnamedMutexesAreEachTheirOwn) {
    HANDLE a = CreateMutex("", false);
    // Both creations have the same arguments, yet the second reports success instead of an
    // existing object, and the name cannot be opened. Two callers cannot meet through such a
    // mutex.
    HANDLE b = CreateMutex("", false);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_NE(a, b);
    EXPECT_EQ(OpenMutex(""), 0u);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(MutexTest, OnlyTheOwningThreadReleases) {
    // The second argument makes the creating thread the owner at once. The other mutex starts
    // without an owner, so even its creator cannot release it.
    HANDLE owned = CreateMutex("FHTest.Mutex.Owned", true);
    HANDLE free = CreateMutex("FHTest.Mutex.Free", false);
    bool otherThread = true;
    DWORD otherError = 0;
    // The error is read inside the thread, because on Windows the last error belongs to the thread
    // that made the call. Joining at once means both results are written before they are checked.
    std::thread([&] {
        otherThread = ReleaseMutex(owned);
        otherError = GetLastError();
    }).join();
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(otherError, ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(owned));
    // The thread held the mutex once, so the first release gave it up and the second fails.
    EXPECT_FALSE(ReleaseMutex(owned));
    EXPECT_FALSE(ReleaseMutex(free));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    CloseHandle(owned);
    CloseHandle(free);
}

// What ParamStr(1) onwards of a Free Pascal program on Windows hold for each command
// line (the reading of its runtime's start-up code, rtl/win/syswin.inc); the C runtime's
// rules would give other arguments wherever a case has a backslash before a quote, a
// doubled quote or a control character.
TEST(CommandLineTest, SplitsAsAnObjectPascalProgramReadsItsCommandLine) {
    using Args = std::vector<std::string>;
    struct Case {
        std::string line;
        Args args;
    };
    // A quote switches quoting on or off without ending the argument; inside quotes, two in a row
    // are dropped and quoting goes on. In a"b"" c d the first quote opens, the pair changes
    // nothing, and the spaces up to the end are text: one argument, "ab c d". A lone quote after a
    // space still begins an argument, so x " gives "x" and an empty one.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead  trail  ", {"lead", "trail"}},
        {R"("abc" d e)", {"abc", "d", "e"}},
        {R"("C:\Program Files\x.exe" -v)", {R"(C:\Program Files\x.exe)", "-v"}},
        // Backslashes are plain characters, before a quote too.
        {R"(a\\b d"e f"g h)", {R"(a\\b)", "de fg", "h"}},
        {R"(a\"b c" d)", {R"(a\b c)", "d"}},
        {R"("C:\dir\" next)", {R"(C:\dir\)", "next"}},
        {R"(C:\dir\ trailing\)", {R"(C:\dir\)", R"(trailing\)"}},
        // Quotes start and end anywhere; a doubled quote is dropped and the quoting stays.
        {R"("a"b"c d")", {"abc d"}},
        {R"(a""b)", {"ab"}},
        {R"(a"b"" c d)", {"ab c d"}},
        {R"("say ""hi""" now)", {"say hi", "now"}},
        {R"("""a b""")", {"a b"}},
        {R"(x "" y)", {"x", "", "y"}},
        {R"("")", {""}},
        {R"("""")", {""}},
        {R"(x ")", {"x", ""}},
        {R"("unterminated quote)", {"unterminated quote"}},
        {R"('single' quotes)", {"'single'", "quotes"}},
        // Every character from #1 to #32 separates, unless quoted; bytes above #127 are text.
        {"one\x01two\x1fthree", {"one", "two", "three"}},
        {"\"one\x01two\ttab\"", {"one\x01two\ttab"}},
        {"a\r\nb", {"a", "b"}},
        {"\xe4\xf6 \xc3\xa9", {"\xe4\xf6", "\xc3\xa9"}},
        // The command line ends at a NUL byte.
        {std::string("x\0y", 3), {"x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

// Images built here by the C compiler (and by Free Pascal where it is installed): only
// the ones the system cannot start as a program count as libraries.
TEST(ShellTest, LibraryImagesAreToldFromPrograms) {
    namespace fs = std::filesystem;
    if (std::system("command -v cc >/dev/null 2>&1") != 0) GTEST_SKIP() << "no C compiler";
    // The process id keeps test runs that happen at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("fh-images-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the source is
    // completely written before the compiler reads it.
    std::ofstream(dir / "main.c") << "int main(void) { return 0; }\n";
    std::ofstream(dir / "lib.c") << "int f(int x) { return x + 1; }\n";
    std::ofstream(dir / "script") << "#!/bin/sh\nexit 0\n";
    std::ofstream(dir / "text") << "not a program\n";
    // The literal is split because E is a hexadecimal digit and would be taken into the \x7f
    // escape. The file holds just the four magic bytes, so the check has to cope with a file that
    // ends before the rest of the header.
    std::ofstream(dir / "short") << "\x7f"
                                    "ELF";
    // Position-independent programs and shared libraries carry the same ELF file type, so the type
    // field alone cannot separate pie and staticpie from lib.so. The object file counts as a
    // library because the system cannot start it either.
    struct Case {
        const char* File;
        const char* Build;  // in the folder; empty: written above
        bool Library;
    } cases[] = {
        {"pie", "cc -o pie main.c", false},
        {"nopie", "cc -no-pie -o nopie main.c", false},
        {"static", "cc -static -o static main.c", false},
        {"staticpie", "cc -static-pie -o staticpie main.c", false},
        {"lib.so", "cc -shared -fPIC -o lib.so lib.c", true},
        {"lib.o", "cc -c -o lib.o lib.c", true},
        {"script", "", false},
        {"text", "", false},
        {"short", "", false},
        {"missing", "", false},
    };
    for (const Case& c : cases) {
        if (*c.Build && std::system(("cd '" + dir.string() + "' && " + c.Build + " 2>/dev/null").c_str()) != 0) {
            ADD_FAILURE() << "cannot build " << c.File << ": " << c.Build;
            continue;
        }
        EXPECT_EQ(IsLibraryImage((dir / c.File).string()), c.Library) << c.File;
    }
    // The shell refuses to start a library as the system does, and starts a program.
    fs::permissions(dir / "lib.so", fs::perms::owner_all);
    EXPECT_EQ(ShellExecute("open", (dir / "lib.so").string(), "", "", SW_SHOWNORMAL),
              static_cast<int>(ERROR_BAD_FORMAT));
    // By the ShellExecute convention a result above 32 means success, and smaller values are error
    // codes.
    EXPECT_GT(ShellExecute("open", (dir / "pie").string(), "", "", SW_SHOWNORMAL), 32);
    if (std::system("command -v fpc >/dev/null 2>&1") == 0) {
        std::ofstream(dir / "Lib.dpr") << "library Lib;\n\nfunction Add(A, B: Integer): Integer; cdecl;\nbegin\n"
                                          "  Result := A + B;\nend;\n\nexports Add;\n\nbegin\nend.\n";
        ASSERT_EQ(std::system(("cd '" + dir.string() + "' && fpc -Mdelphi -oLib.exe Lib.dpr >fpc.log 2>&1").c_str()),
                  0);
        // The library is given a program's extension here, so the answer has to come from the
        // file's contents and not from its name.
        EXPECT_TRUE(IsLibraryImage((dir / "Lib.exe").string()));
    }
    fs::remove_all(dir);
}

TEST(ShellTest, InstalledHandlerSeesTheRequestAndCanBeRemoved) {
    std::vector<TShellRequest> seen;
    TShellHandler previous = SetShellHandler([&](const TShellRequest& r) {
        seen.push_back(r);
        return 42;
    });
    EXPECT_EQ(ShellExecute("open", "https://fernhold.dev/", "", "", SW_SHOWNORMAL), 42);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Operation, "open");
    EXPECT_EQ(seen[0].File, "https://fernhold.dev/");
    EXPECT_EQ(seen[0].ShowCmd, SW_SHOWNORMAL);
    // The installed handler refers to the local vector, so it must be removed before the test
    // ends. The next call shows that it no longer gets requests: the result is an error code and
    // the record does not grow.
    SetShellHandler(previous);
    EXPECT_EQ(ShellExecute("print", "https://fernhold.dev/", "", "", SW_SHOWNORMAL), SE_ERR_NOASSOC);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(ShellTest, DefaultHandlerStartsAProgramDirectlyWithSplitParameters) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fh-shell-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path program = dir / "echo-args";
    {
        // The inner block closes the script before it is started: the text must be written out,
        // and a system may refuse to run a file that is still open for writing.
        std::ofstream out(program);
        // Writes its folder, then one argument a line.
        out << "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > args.tmp\n"
               "mv args.tmp args.txt\n";
    }
    fs::permissions(program, fs::perms::owner_all);

    // The program is given by name only and must be found in the folder passed along. $HOME;x has
    // to arrive unchanged, which shows that no command shell reads the parameters, and the quoted
    // empty parameter must survive as an argument.
    EXPECT_GT(ShellExecute("open", "echo-args", R"(one "two words" "" $HOME;x)", dir.string(), SW_SHOWNORMAL), 32);
    fs::path result = dir / "args.txt";
    // The call does not wait for the program to finish, so the test looks for the result for up to
    // 500 x 10 ms = 5 seconds. The script writes under another name and renames the file when it
    // is done, so a file found here is complete.
    for (int i = 0; i < 500 && !fs::exists(result); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(result);
    std::stringstream text;
    text << in.rdbuf();
    // The path is made canonical because the temporary directory may be reached through a symbolic
    // link, while the started program can report the resolved folder.
    EXPECT_EQ(text.str(), fs::canonical(dir).string() + "\n[one]\n[two words]\n[]\n[$HOME;x]\n");

    EXPECT_EQ(ShellExecute("open", (dir / "missing").string(), "", "", SW_SHOWNORMAL), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ShellExecute("open", "fh-no-such-program-anywhere", "", "", SW_SHOWNORMAL), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ShellExecute("edit", program.string(), "", "", SW_SHOWNORMAL), SE_ERR_NOASSOC);
    fs::remove_all(dir);
}

}  // namespace
