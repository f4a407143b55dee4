#include "Windows.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace win {

namespace {

thread_local DWORD LastError = ERROR_SUCCESS;

// The process's named kernel objects. A handle holds its object; the name table only
// points at it, so the object (and its name) goes with its last handle.
struct TKernelObject {
    std::string Name;
    std::thread::id Owner;
    int Recursion = 0;
};

struct TObjectTable {
    std::mutex Lock;
    HANDLE Next = 4;
    std::map<HANDLE, std::shared_ptr<TKernelObject>> Handles;
    std::map<std::string, std::weak_ptr<TKernelObject>> Names;
};

TObjectTable& Objects() {
    static TObjectTable* table = new TObjectTable();  // handles may be closed at exit
    return *table;
}

HANDLE NewHandle(TObjectTable& t, std::shared_ptr<TKernelObject> object) {
    HANDLE h = t.Next;
    t.Next += 4;
    t.Handles.emplace(h, std::move(object));
    return h;
}

std::mutex ShellLock;
TShellHandler& InstalledShellHandler() {
    static TShellHandler* handler = new TShellHandler();
    return *handler;
}

// "http://...", "mailto:...": a scheme of two or more characters before the colon (so
// that "C:" is not one), or an address that begins with "www.".
bool IsWebAddress(const std::string& s) {
    if (strncasecmp(s.c_str(), "www.", 4) == 0) return true;
    size_t colon = s.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(s[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = s[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Starts a program without a shell and reaps it in the background.
int Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
          bool searchPath) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    switch (rc) {
        case 0: break;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case EACCES: return ERROR_ACCESS_DENIED;
        case ENOMEM: return SE_ERR_OOM;
        default: return SE_ERR_NOASSOC;
    }
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 42;  // any value above 32 is success
}

int OpenWithDesktop(const std::string& target, const std::string& directory) {
    int rc = Spawn("xdg-open", {"xdg-open", target}, directory, true);
    return rc == ERROR_FILE_NOT_FOUND ? SE_ERR_NOASSOC : rc;  // no opener installed
}

}  // namespace

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD error) { LastError = error; }

HANDLE CreateMutex(const std::string& name, bool initiallyOwned) {
    TObjectTable& t = Objects();
    std::lock_guard<std::mutex> lock(t.Lock);
    std::shared_ptr<TKernelObject> object;
    if (!name.empty()) {
        auto it = t.Names.find(name);
        if (it != t.Names.end()) object = it->second.lock();
    }
    bool existed = object != nullptr;
    if (!object) {
        object = std::make_shared<TKernelObject>();
        object->Name = name;
        // The initial ownership counts only for the one who creates the object.
        if (initiallyOwned) {
            object->Owner = std::this_thread::get_id();
            object->Recursion = 1;
        }
        if (!name.empty()) t.Names[name] = object;
    }
    HANDLE h = NewHandle(t, std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutex(const std::string& name) {
    TObjectTable& t = Objects();
    std::lock_guard<std::mutex> lock(t.Lock);
    auto it = t.Names.find(name);
    std::shared_ptr<TKernelObject> object = it == t.Names.end() ? nullptr : it->second.lock();
    if (name.empty() || !object) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return NewHandle(t, std::move(object));
}

bool ReleaseMutex(HANDLE mutex) {
    TObjectTable& t = Objects();
    std::lock_guard<std::mutex> lock(t.Lock);
    auto it = t.Handles.find(mutex);
    if (it == t.Handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    TKernelObject& object = *it->second;
    if (object.Recursion == 0 || object.Owner != std::this_thread::get_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return false;
    }
    if (--object.Recursion == 0) object.Owner = std::thread::id();
    return true;
}

bool CloseHandle(HANDLE handle) {
    TObjectTable& t = Objects();
    std::lock_guard<std::mutex> lock(t.Lock);
    auto it = t.Handles.find(handle);
    if (it == t.Handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::shared_ptr<TKernelObject> object = std::move(it->second);
    t.Handles.erase(it);
    if (object.use_count() == 1 && !object->Name.empty()) t.Names.erase(object->Name);
    return true;
}

// ---- the shell ----------------------------------------------------------------------

int ShellExecute(const std::string& operation, const std::string& file, const std::string& parameters,
                 const std::string& directory, int showCmd) {
    TShellRequest request{operation, file, parameters, directory, showCmd};
    TShellHandler handler;
    {
        std::lock_guard<std::mutex> lock(ShellLock);
        handler = InstalledShellHandler();
    }
    return handler ? handler(request) : DefaultShellHandler(request);
}

TShellHandler SetShellHandler(TShellHandler handler) {
    std::lock_guard<std::mutex> lock(ShellLock);
    TShellHandler previous = std::move(InstalledShellHandler());
    InstalledShellHandler() = std::move(handler);
    return previous;
}

namespace {

// The program headers and dynamic section of an ELF image of this machine's byte order.
template <class Ehdr, class Phdr, class Dyn>
bool IsLibraryElf(int fd, off_t size) {
    Ehdr h;
    if (size < static_cast<off_t>(sizeof h) || pread(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h))
        return false;
    if (h.e_type == ET_EXEC) return false;
    if (h.e_type != ET_DYN) return true;                                // an object file or a core dump
    if (h.e_phentsize != sizeof(Phdr) || h.e_phnum == 0) return false;  // the system judges it
    const Phdr* dynamic = nullptr;
    std::vector<Phdr> ph(h.e_phnum);
    const size_t bytes = ph.size() * sizeof(Phdr);
    if (h.e_phoff > static_cast<uint64_t>(size) || bytes > static_cast<uint64_t>(size) - h.e_phoff ||
        pread(fd, ph.data(), bytes, static_cast<off_t>(h.e_phoff)) != static_cast<ssize_t>(bytes))
        return false;
    for (const Phdr& p : ph) {
        if (p.p_type == PT_INTERP) return false;  // a program started through the dynamic loader
        if (p.p_type == PT_DYNAMIC) dynamic = &p;
    }
    // A static position-independent program relocates itself and says so in its flags.
    if (dynamic && dynamic->p_offset <= static_cast<uint64_t>(size)) {
        uint64_t count =
            std::min<uint64_t>(dynamic->p_filesz, static_cast<uint64_t>(size) - dynamic->p_offset) / sizeof(Dyn);
        std::vector<Dyn> d(static_cast<size_t>(std::min<uint64_t>(count, 4096)));
        const size_t dynBytes = d.size() * sizeof(Dyn);
        if (pread(fd, d.data(), dynBytes, static_cast<off_t>(dynamic->p_offset)) == static_cast<ssize_t>(dynBytes))
            for (const Dyn& e : d) {
                if (e.d_tag == DT_NULL) break;
                if (e.d_tag == DT_FLAGS_1 && (e.d_un.d_val & DF_1_PIE)) return false;
            }
    }
    return true;
}

}  // namespace

bool IsLibraryImage(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hold us up
    if (fd < 0) return false;
    struct stat st;
    unsigned char ident[EI_NIDENT] = {};
    bool library = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pread(fd, ident, sizeof ident, 0) == EI_NIDENT &&
        std::memcmp(ident, ELFMAG, SELFMAG) == 0) {
        const bool native = ident[EI_DATA] == (std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB);
        if (!native) {
            library = false;  // another machine's image: the system refuses it with its own error
        } else if (ident[EI_CLASS] == ELFCLASS64) {
            library = IsLibraryElf<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(fd, st.st_size);
        } else if (ident[EI_CLASS] == ELFCLASS32) {
            library = IsLibraryElf<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(fd, st.st_size);
        }
    }
    close(fd);
    return library;
}

int DefaultShellHandler(const TShellRequest& request) {
    const std::string& op = request.Operation;
    bool open = op.empty() || strcasecmp(op.c_str(), "open") == 0;
    bool explore = strcasecmp(op.c_str(), "explore") == 0;
    if (!open && !explore) return SE_ERR_NOASSOC;
    const std::string& file = request.File;
    if (file.empty()) return ERROR_FILE_NOT_FOUND;
    if (IsWebAddress(file)) return open ? OpenWithDesktop(file, request.Directory) : SE_ERR_NOASSOC;

    // A relative file lies in the given folder, else in the current one; the program
    // runs in the given folder, so it is started by its absolute path.
    std::string path = file;
    if (path[0] != '/') {
        std::string base = request.Directory;
        if (base.empty() || base[0] != '/') {
            char cwd[PATH_MAX];
            if (!getcwd(cwd, sizeof cwd)) return ERROR_PATH_NOT_FOUND;
            base = base.empty() ? std::string(cwd) : std::string(cwd) + "/" + base;
        }
        path = base + "/" + file;
    }
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (open && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) {
            if (IsLibraryImage(path)) return ERROR_BAD_FORMAT;
            std::vector<std::string> args{path};
            for (std::string& a : SplitCommandLine(request.Parameters)) args.push_back(std::move(a));
            return Spawn(path, args, request.Directory, false);
        }
        return OpenWithDesktop(path, request.Directory);
    }
    // A bare program name is looked up in PATH.
    if (open && file.find('/') == std::string::npos) {
        std::vector<std::string> args{file};
        for (std::string& a : SplitCommandLine(request.Parameters)) args.push_back(std::move(a));
        return Spawn(file, args, request.Directory, true);
    }
    return ERROR_FILE_NOT_FOUND;
}

std::vector<std::string> SplitCommandLine(const std::string& text) {
    std::vector<std::string> args;
    const char* p = text.c_str();  // NUL-terminated: p[1] can always be read
    auto separator = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; };
    for (;;) {
        while (separator(*p)) ++p;
        if (*p == '\0') break;
        std::string arg;
        bool quoted = false;
        for (; *p != '\0' && (quoted || !separator(*p)); ++p) {
            if (*p != '"')
                arg.push_back(*p);
            else if (p[1] == '"')
                ++p;  // a doubled quote gives nothing and leaves the quoting as it was
            else
                quoted = !quoted;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace win
