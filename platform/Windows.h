// Windows: the operating-system calls the add-in makes, on a POSIX system.
//
// Named kernel objects (a process-wide table: creating a name that exists opens it),
// the last-error value of the calling thread, message-box constants, and the shell's
// "open", which goes through a handler the host can replace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win {

using DWORD = uint32_t;
using HANDLE = uintptr_t;  // 0 is no handle

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NOT_OWNER = 288;

// The last error of the calling thread, as the system keeps it.
DWORD GetLastError();
void SetLastError(DWORD error);

// A named mutex. Names are compared exactly; an empty name makes an unnamed mutex of
// its own. Creating a name that exists opens the same object and sets the last error
// to ERROR_ALREADY_EXISTS (ERROR_SUCCESS otherwise). The object goes when its last
// handle is closed.
HANDLE CreateMutex(const std::string& name, bool initiallyOwned);
// 0 and ERROR_FILE_NOT_FOUND when no object has that name.
HANDLE OpenMutex(const std::string& name);
// False and ERROR_NOT_OWNER unless the calling thread owns the mutex.
bool ReleaseMutex(HANDLE mutex);
// False and ERROR_INVALID_HANDLE for a handle that is not open.
bool CloseHandle(HANDLE handle);

// Message boxes: buttons, icons, default button, and the answers.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Window show states (ignored without a screen, passed on to the shell handler).
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;

// Failure answers of ShellExecute (success is any value above 32).
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

struct TShellRequest {
    std::string Operation;   // "open", "" (the same), "explore", ...
    std::string File;        // a program, a document, a folder or a web address
    std::string Parameters;  // the program's command line (for programs only)
    std::string Directory;   // working folder; empty keeps the current one
    int ShowCmd = SW_SHOWNORMAL;
};
using TShellHandler = std::function<int(const TShellRequest&)>;

// Starts the file the way the shell does; answers > 32 on success, else an error code
// (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, SE_ERR_NOASSOC, ...). Goes through the
// installed handler.
int ShellExecute(const std::string& operation, const std::string& file, const std::string& parameters,
                 const std::string& directory, int showCmd);
// Installs a handler (an empty one restores the default); answers the previous one.
TShellHandler SetShellHandler(TShellHandler handler);
// The default: "open" (or "") of a web address, a document or a folder runs xdg-open
// with it as the one argument; "open" of an executable file starts it directly with
// the parameters split by SplitCommandLine (a library answers ERROR_BAD_FORMAT, as the
// system refuses to start a library); a bare program name is looked up in PATH.
// Nothing goes through a shell. Other operations answer SE_ERR_NOASSOC.
int DefaultShellHandler(const TShellRequest& request);

// True when the file is an ELF image that is no program: a shared library (no program
// interpreter and not marked as a position-independent program), an object file or a
// core dump. Executed, a library's entry code runs without the dynamic loader that
// should have relocated it and dies of a segmentation fault; callers refuse it instead.
// False for programs, scripts and anything that is not ELF (the system judges those).
bool IsLibraryImage(const std::string& path);

// Splits a command line into arguments as an Object Pascal program's runtime reads its
// own (Free Pascal's on Windows; ParamStr(1) onwards): characters #1 to #32 (blanks,
// tabs, line breaks, other control characters) separate arguments; a double quote
// starts or ends quoting anywhere in an argument, and inside quotes those characters
// are part of it; two double quotes in a row are dropped and leave the quoting as it
// was, so "" alone is an empty argument; backslashes are ordinary characters; the text
// ends at its first NUL byte.
std::vector<std::string> SplitCommandLine(const std::string& text);

}  // namespace win
