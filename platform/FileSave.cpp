// The one save routine of the class library (declared in platform/SysUtils.h).
//
// A save of files F1..Fn runs in these steps (what a process killed at each step leaves
// is in ARCHITECTURE.md, "Saving files"):
//  1. each name is followed through its symbolic links to the file it stands for (the
//     target); a target that may not be written refuses the whole save;
//  2. the stale leftovers of killed saves in the targets' folders are completed or removed;
//  3. each new text goes to a temporary file beside its target, locked, unnamed where the
//     file system allows, with the target's mode, owner and group, and is flushed;
//  4. each target is locked and read: a target that is not the version the caller read
//     refuses the whole save; what was read is kept to put the file back;
//  5. one file replaced by a rename: the temporary file is named and renamed over it.
//     Otherwise the temporary files are named (journals) and a commit record naming them
//     is flushed beside the first target; then each journal is renamed over its target or
//     copied into it in place (hard links, ...), and the record goes.
// A failure before the record exists changes nothing; a failure after it puts back the
// targets already replaced. Every lock is an advisory lock (flock) that only saves of
// this library take; the temporary files and records a living save holds are locked, so
// a sweep tells the stale ones (their process died) from the living.
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/SysUtils.h"

namespace rtl {

TFileVersion FileVersionOf(std::string_view bytes) {
    TFileVersion version;
    version.Exists = true;
    unsigned size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), version.Digest.data(), &size, EVP_sha256(), nullptr) != 1)
        throw Exception("The file digest cannot be computed");
    return version;
}

EFileChanged::EFileChanged(std::string fileName)
    : EWriteError("Cannot write file " + fileName + ": it has been changed on disk since it was read"),
      fileName_(std::move(fileName)) {}
EFileChanged::~EFileChanged() = default;

namespace {

// Our temporary files: "." + the target's name + "." + random letters + the mark.
const std::string TempMark = ".fhsave~";
const std::string RecordMark = ".fhcommit~";

class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    TFd(TFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TFd& operator=(TFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~TFd() { Reset(); }
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A failed system call: errno, and what was being done when it is not the plain write.
struct TFailure {
    int Err;
    std::string What;
};

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* FolderArg(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The file the name stands for: symbolic links followed (a relative link from the link's
// folder); the folders on the way are left as they are.
std::string FollowLinks(const std::string& name) {
    std::string path = name;
    for (int depth = 0;; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return path;
            throw TFailure{errno, {}};
        }
        if (!S_ISLNK(st.st_mode)) return path;
        if (depth == 40) throw TFailure{ELOOP, {}};
        std::string target(static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 256, '\0');
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) throw TFailure{errno, {}};
        target.resize(static_cast<size_t>(n));
        path = !target.empty() && target[0] == '/' ? target : FolderOf(path) + target;
    }
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

int WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int ReadAll(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        bytes.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

int SyncFolder(const std::string& folder) {
    TFd fd(open(FolderArg(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return errno;
    return fsync(fd.Get()) == 0 ? 0 : errno;
}

// Replaces the file's bytes in place (it stays the same file, with every link): room is
// made first, so that a full disk stops the copy before it starts.
int CopyInPlace(const std::string& target, std::string_view bytes) {
    TFd fd(open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd) return errno;
    if (!bytes.empty() && fallocate(fd.Get(), 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL)
        return errno;
    if (int err = WriteAll(fd.Get(), bytes)) return err;
    if (ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) return errno;
    return fsync(fd.Get()) == 0 ? 0 : errno;
}

std::string TempName(const std::string& folder, const std::string& base, const std::string& mark) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   (static_cast<uint64_t>(getpid()) << 40);
        std::memcpy(random, &now, sizeof random);
    }
    std::string tail;
    for (unsigned char r : random) tail += letters[r % 36];
    return folder + "." + base.substr(0, 100) + "." + tail + mark;  // short enough for any name
}

// A temporary file of ours: open, locked, named (Name) or not yet (unnamed, O_TMPFILE).
struct TTemp {
    TFd Fd;
    std::string Name;
};

// Whether an unnamed file can be given a name: through /proc, or as root.
bool CanNameUnnamedFiles() {
    static const bool can = access("/proc/self/fd", X_OK) == 0 || geteuid() == 0;
    return can;
}

TTemp MakeTemp(const std::string& folder, const std::string& base, const std::string& mark, mode_t mode) {
    TTemp temp;
    if (CanNameUnnamedFiles()) {
        temp.Fd = TFd(open(FolderArg(folder), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (temp.Fd) {
            flock(temp.Fd.Get(), LOCK_EX);
            return temp;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw TFailure{errno, "no temporary file can be made beside it"};
    }
    // A file system without unnamed files: a named one, locked at once. A sweep that took
    // it for a stale one between the open and the lock has removed it: then another.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempName(folder, base, mark);
        TFd fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd) {
            if (errno == EEXIST) continue;
            throw TFailure{errno, "no temporary file can be made beside it"};
        }
        struct stat a, b;
        if (flock(fd.Get(), LOCK_EX) != 0 || fstat(fd.Get(), &a) != 0) {
            int err = errno;
            unlink(name.c_str());
            throw TFailure{err, "no temporary file can be made beside it"};
        }
        if (lstat(name.c_str(), &b) == 0 && SameFile(a, b)) return {std::move(fd), name};
    }
    throw TFailure{EEXIST, "no temporary file can be made beside it"};
}

void NameTemp(TTemp& temp, const std::string& folder, const std::string& base, const std::string& mark) {
    if (!temp.Name.empty()) return;
    const std::string self = "/proc/self/fd/" + std::to_string(temp.Fd.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempName(folder, base, mark);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno != EEXIST && linkat(temp.Fd.Get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
            temp.Name = name;
            return;
        }
        if (errno != EEXIST) throw TFailure{errno, "no temporary file can be made beside it"};
    }
    throw TFailure{EEXIST, "no temporary file can be made beside it"};
}

// A file of ours opened and locked, when no living save holds it and it is still there.
TFd LockStale(const std::string& name) {
    TFd fd(open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat a, b;
    if (!fd || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || fstat(fd.Get(), &a) != 0 || lstat(name.c_str(), &b) != 0 ||
        !SameFile(a, b))
        return TFd();
    return fd;
}

// Takes the save lock of the file the name stands for now (a save that replaced it while
// this one waited made another file). None when there is no file.
TFd LockTarget(const std::string& target) {
    for (int waited = 0;;) {
        TFd fd(open(target.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) {
            if (errno == ENOENT) return TFd();
            throw TFailure{errno, {}};
        }
        if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) throw TFailure{errno, {}};
            if (++waited == 300) throw TFailure{EBUSY, "another save holds it"};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        struct stat a, b;
        if (fstat(fd.Get(), &a) != 0) throw TFailure{errno, {}};
        if (stat(target.c_str(), &b) == 0) {
            if (SameFile(a, b)) return fd;
        } else if (errno != ENOENT) {
            throw TFailure{errno, {}};
        }
    }
}

// ---- commit records ---------------------------------------------------------------------
// A record lists what to do to complete a save, one line per file: "R" (rename the journal
// over the target) or "I" (copy the journal into the target in place), then the journal's
// and the target's absolute names, each as its length, ":" and its bytes.

struct TEntry {
    char Kind;
    std::string Journal, Target;
};

const std::string RecordHeader = "fernhold save record 1\n";

std::string RecordText(const std::vector<TEntry>& entries) {
    std::string text = RecordHeader;
    for (const TEntry& e : entries) {
        text += e.Kind;
        for (const std::string* name : {&e.Journal, &e.Target}) {
            text += ' ';
            text += std::to_string(name->size());
            text += ':';
            text += *name;
        }
        text += "\n";
    }
    return text;
}

bool ParseRecord(std::string_view text, std::vector<TEntry>& entries) {
    if (!text.starts_with(RecordHeader)) return false;
    text.remove_prefix(RecordHeader.size());
    while (!text.empty()) {
        TEntry e{text[0], {}, {}};
        if (e.Kind != 'R' && e.Kind != 'I') return false;
        text.remove_prefix(1);
        for (std::string* name : {&e.Journal, &e.Target}) {
            size_t colon = text.find(':');
            if (text.size() < 2 || text[0] != ' ' || colon == std::string_view::npos) return false;
            size_t size = 0;
            for (char c : text.substr(1, colon - 1)) {
                if (c < '0' || c > '9' || size > (1u << 20)) return false;
                size = size * 10 + static_cast<size_t>(c - '0');
            }
            if (text.size() - colon - 1 < size) return false;
            *name = std::string(text.substr(colon + 1, size));
            text.remove_prefix(colon + 1 + size);
        }
        if (text.empty() || text[0] != '\n') return false;
        text.remove_prefix(1);
        entries.push_back(std::move(e));
    }
    return true;
}

// Completes the save of a stale record: each journal still there is put in place (one
// already gone was). Raises TFailure when a step fails (the record stays for next time).
void CompleteRecord(const std::string& record) {
    TFd fd = LockStale(record);
    if (!fd) return;
    std::string text;
    std::vector<TEntry> entries;
    if (int err = ReadAll(fd.Get(), text)) throw TFailure{err, "reading " + record};
    if (!ParseRecord(text, entries)) throw TFailure{EINVAL, record + " is not a save record"};
    std::set<std::string> folders{FolderOf(record)};
    for (const TEntry& e : entries) {
        TFd journal = LockStale(e.Journal);
        if (!journal) {
            if (access(e.Journal.c_str(), F_OK) == 0) throw TFailure{EBUSY, e.Journal + " is held by a living save"};
            continue;  // put in place before the process died
        }
        TFd target = LockTarget(e.Target);
        if (e.Kind == 'R') {
            if (rename(e.Journal.c_str(), e.Target.c_str()) != 0) throw TFailure{errno, "completing " + e.Target};
        } else {
            std::string bytes;
            if (int err = ReadAll(journal.Get(), bytes)) throw TFailure{err, "reading " + e.Journal};
            if (int err = CopyInPlace(e.Target, bytes)) throw TFailure{err, "completing " + e.Target};
            unlink(e.Journal.c_str());
        }
        folders.insert(FolderOf(e.Target));
    }
    for (const std::string& folder : folders) SyncFolder(folder);
    unlink(record.c_str());
    SyncFolder(FolderOf(record));
}

// Completes the stale records of the folder, then removes the stale temporary files that
// no record names. Unless asked always, a folder is swept once a process: what a killed
// save leaves is there before this process starts, and a sweep reads the whole folder
// (reading or saving every unit of a folder of thousands would read it thousands of times).
void SweepFolder(const std::string& folder, bool always = false) {
    static std::mutex sweptLock;
    static std::set<std::string> swept;
    {
        std::lock_guard<std::mutex> guard(sweptLock);
        if (!swept.insert(folder).second && !always) return;
    }
    std::vector<std::string> records, temps;
    if (DIR* dir = opendir(FolderArg(folder))) {
        while (dirent* e = readdir(dir)) {
            std::string_view name = e->d_name;
            if (!name.starts_with(".")) continue;
            if (name.ends_with(RecordMark))
                records.push_back(folder + std::string(name));
            else if (name.ends_with(TempMark))
                temps.push_back(folder + std::string(name));
        }
        closedir(dir);
    }
    std::set<std::string> named;  // the journals of every record, living or stale
    for (const std::string& record : records) {
        TFd fd(open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        std::string text;
        std::vector<TEntry> entries;
        if (fd && ReadAll(fd.Get(), text) == 0 && ParseRecord(text, entries))
            for (const TEntry& e : entries) named.insert(NameOf(e.Journal));
    }
    for (const std::string& record : records) CompleteRecord(record);
    for (const std::string& temp : temps)
        if (!named.count(NameOf(temp)))
            if (TFd fd = LockStale(temp)) unlink(temp.c_str());
}

// ---- the save ---------------------------------------------------------------------------

struct TPlan {
    const TFileWrite* File;
    std::string Target;  // the file the name stands for
    std::string Folder;  // the target's, with its separator ("": the current folder)
    std::string Base;    // the target's own name
    bool Exists = false;
    struct stat St {};
    bool InPlace = false;
    TTemp Temp;
    TFd Lock;
    bool Had = false;  // a file was there when it was locked
    std::string Old;   // its bytes then, to put it back
};

[[noreturn]] void Fail(const TPlan& plan, const TFailure& f) {
    throw EWriteError("Cannot write file " + plan.File->FileName + ": " + std::strerror(f.Err) +
                      (f.What.empty() ? "" : " (" + f.What + ")"));
}

// Steps 1 and 3: the target, the method, the temporary file with the new bytes.
void Prepare(TPlan& plan) {
    const std::string& name = plan.File->FileName;
    if (name.empty() || name.back() == '/') throw TFailure{EISDIR, {}};
    plan.Target = Absolute(FollowLinks(name));
    plan.Folder = FolderOf(plan.Target);
    plan.Base = NameOf(plan.Target);
    plan.Exists = stat(plan.Target.c_str(), &plan.St) == 0;
    if (!plan.Exists && errno != ENOENT) throw TFailure{errno, {}};
    if (plan.Exists) {
        if (S_ISDIR(plan.St.st_mode)) throw TFailure{EISDIR, {}};
        if (!S_ISREG(plan.St.st_mode)) throw TFailure{EINVAL, "not a regular file"};
        if ((plan.St.st_mode & 0222) == 0) throw TFailure{EACCES, "the file is read-only"};
        if (faccessat(AT_FDCWD, plan.Target.c_str(), W_OK, AT_EACCESS) != 0) throw TFailure{errno, {}};
        ssize_t attributes = listxattr(plan.Target.c_str(), nullptr, 0);
        if (attributes < 0 && errno != ENOTSUP) throw TFailure{errno, {}};
        plan.InPlace = plan.St.st_nlink > 1 || attributes > 0;
    }
}

void WriteTemp(TPlan& plan) {
    plan.Temp = MakeTemp(plan.Folder, plan.Base, TempMark, plan.Exists ? (plan.St.st_mode & 0777) : 0666);
    int fd = plan.Temp.Fd.Get();
    if (plan.Exists && !plan.InPlace) {
        struct stat own;
        if (fstat(fd, &own) != 0) throw TFailure{errno, {}};
        // An owner or group the process cannot give: the file is replaced in place.
        if ((own.st_uid != plan.St.st_uid || own.st_gid != plan.St.st_gid) &&
            fchown(fd, plan.St.st_uid, plan.St.st_gid) != 0) {
            if (errno != EPERM) throw TFailure{errno, {}};
            plan.InPlace = true;
        }
        if (!plan.InPlace && fchmod(fd, plan.St.st_mode & 07777) != 0) throw TFailure{errno, {}};
    }
    if (int err = WriteAll(fd, plan.File->Bytes)) throw TFailure{err, {}};
    if (fsync(fd) != 0) throw TFailure{errno, {}};
}

// Step 4: the target locked; refused when it is not the version the caller read.
void LockAndCheck(TPlan& plan) {
    plan.Lock = LockTarget(plan.Target);
    plan.Old.clear();
    plan.Had = bool(plan.Lock);
    if (plan.Lock)
        if (int err = ReadAll(plan.Lock.Get(), plan.Old)) throw TFailure{err, {}};
    if (const auto& expected = plan.File->Expected) {
        TFileVersion now = plan.Lock ? FileVersionOf(plan.Old) : NoFile;
        if (now != *expected) throw EFileChanged(plan.File->FileName);
    }
    if (!plan.Lock && plan.Exists) throw TFailure{ENOENT, "it was removed while being saved"};
}

void Discard(std::vector<TPlan>& plans) {
    for (TPlan& plan : plans)
        if (!plan.Temp.Name.empty()) unlink(plan.Temp.Name.c_str());
}

}  // namespace

void WriteFilesAtomic(const std::vector<TFileWrite>& files) {
    std::vector<TPlan> plans(files.size());
    for (size_t i = 0; i < files.size(); ++i) plans[i].File = &files[i];
    size_t at = 0;
    try {
        for (; at < plans.size(); ++at) Prepare(plans[at]);
        for (size_t i = 0; i < plans.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (plans[i].Target == plans[j].Target) {
                    at = i;
                    throw TFailure{EINVAL, "named twice in one save"};
                }
        std::set<std::string> folders;
        for (const TPlan& plan : plans) folders.insert(plan.Folder);
        for (const std::string& folder : folders) SweepFolder(folder);
        for (at = 0; at < plans.size(); ++at) WriteTemp(plans[at]);
        // Locks in one order, so that two saves of the same files never wait for each other.
        std::vector<TPlan*> order;
        for (TPlan& plan : plans) order.push_back(&plan);
        std::sort(order.begin(), order.end(), [](TPlan* a, TPlan* b) { return a->Target < b->Target; });
        for (TPlan* plan : order) {
            at = static_cast<size_t>(plan - plans.data());
            LockAndCheck(*plan);
        }
    } catch (const TFailure& f) {
        Discard(plans);
        Fail(plans[std::min(at, plans.size() - 1)], f);
    } catch (...) {
        Discard(plans);
        throw;
    }

    // One file renamed over its target: the rename is the commit.
    if (plans.size() == 1 && !plans[0].InPlace) {
        TPlan& plan = plans[0];
        try {
            NameTemp(plan.Temp, plan.Folder, plan.Base, TempMark);
            if (rename(plan.Temp.Name.c_str(), plan.Target.c_str()) != 0) throw TFailure{errno, {}};
        } catch (const TFailure& f) {
            Discard(plans);
            Fail(plan, f);
        }
        SyncFolder(plan.Folder);
        return;
    }

    // Otherwise through a commit record beside the first target.
    std::vector<TEntry> entries;
    TTemp record;
    try {
        for (at = 0; at < plans.size(); ++at) {
            TPlan& plan = plans[at];
            NameTemp(plan.Temp, plan.Folder, plan.Base, TempMark);
            entries.push_back({plan.InPlace ? 'I' : 'R', plan.Temp.Name, plan.Target});
        }
        std::set<std::string> folders;
        for (const TPlan& plan : plans) folders.insert(plan.Folder);
        for (const std::string& folder : folders)
            if (int err = SyncFolder(folder)) throw TFailure{err, {}};
        at = 0;
        const TPlan& first = plans[0];
        record = MakeTemp(first.Folder, first.Base, RecordMark, 0600);
        if (int err = WriteAll(record.Fd.Get(), RecordText(entries))) throw TFailure{err, {}};
        if (fsync(record.Fd.Get()) != 0) throw TFailure{errno, {}};
        NameTemp(record, first.Folder, first.Base, RecordMark);
        if (int err = SyncFolder(first.Folder)) throw TFailure{err, {}};
    } catch (const TFailure& f) {
        Discard(plans);
        if (!record.Name.empty()) unlink(record.Name.c_str());
        Fail(plans[std::min(at, plans.size() - 1)], f);
    }

    // Committed: each file put in place; on a failure the ones already replaced go back.
    for (at = 0; at < plans.size(); ++at) {
        TPlan& plan = plans[at];
        int err = 0;
        if (plan.InPlace) {
            err = CopyInPlace(plan.Target, plan.File->Bytes);
            if (err == 0) unlink(plan.Temp.Name.c_str());
        } else if (rename(plan.Temp.Name.c_str(), plan.Target.c_str()) != 0) {
            err = errno;
        }
        if (err == 0) {
            plan.Temp.Name.clear();
            continue;
        }
        std::string message = "Cannot write file " + plan.File->FileName + ": " + std::strerror(err);
        for (size_t back = 0; back < at + (plan.InPlace ? 1 : 0); ++back)
            if (int undo = plans[back].Had                           ? CopyInPlace(plans[back].Target, plans[back].Old)
                           : unlink(plans[back].Target.c_str()) == 0 ? 0
                                                                     : errno)
                message += "; " + plans[back].File->FileName + " could not be put back: " + std::strerror(undo);
        Discard(plans);
        unlink(record.Name.c_str());
        SyncFolder(plans[0].Folder);
        throw EWriteError(message);
    }
    std::set<std::string> folders;
    for (const TPlan& plan : plans) folders.insert(plan.Folder);
    for (const std::string& folder : folders) SyncFolder(folder);
    unlink(record.Name.c_str());
    SyncFolder(plans[0].Folder);
}

void WriteFileAtomic(const std::string& name, std::string_view bytes, const std::optional<TFileVersion>& expected) {
    WriteFilesAtomic({TFileWrite{name, bytes, expected}});
}

void RecoverInterruptedSaves(const std::string& fileName, bool always) {
    try {
        std::set<std::string> folders{FolderOf(fileName)};
        folders.insert(FolderOf(FollowLinks(fileName)));
        for (const std::string& folder : folders) SweepFolder(folder, always);
    } catch (const TFailure& f) {
        throw EWriteError("Cannot complete an interrupted save beside " + fileName + ": " + std::strerror(f.Err) +
                          (f.What.empty() ? "" : " (" + f.What + ")"));
    }
}

}  // namespace rtl
