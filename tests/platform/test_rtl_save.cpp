// Saving files (rtl::WriteFilesAtomic): links, hard links, mode and owner kept; a file the
// user may not write refused; a file changed since it was read not overwritten; files
// written as one whole; a save killed, or failing, at any of its system calls leaves every
// file old or new, whole, and (once its folder is recovered, as the IDE does before
// reading) no file of its own. Everything is read back from disk.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/SysUtils.h"

namespace {

// Gives each test a fresh folder of its own with an empty "sub/" in it. The helpers take names
// relative to that folder, and Entries() answers in the same form, so a test can compare the whole
// folder with a list of names.
class SaveTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so pattern holds the real name afterwards.
        std::string pattern = testing::TempDir() + "rtl_save_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
        // mkdtemp makes the folder with mode 0700, and chmod, unlike the mode given to mkdir, is
        // not cut down by the umask.
        ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);  // other users' saves in the tests that drop to them
        ASSERT_EQ(mkdir(Path("sub").c_str(), 0777), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string Path(const std::string& name) const { return dir_ + name; }
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // fails for a missing file too.
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream is closed at the end of its statement, so the bytes are in the file
    // before the mode changes. An existing file is truncated and keeps its inode, hence its hard
    // links.
    void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        ASSERT_EQ(chmod(Path(name).c_str(), mode), 0);
    }
    // With follow false the link itself is examined, not its target. On failure the test is marked
    // failed and a zeroed struct comes back.
    struct stat Stat(const std::string& name, bool follow = true) const {
        struct stat st {};
        EXPECT_EQ(follow ? stat(Path(name).c_str(), &st) : lstat(Path(name).c_str(), &st), 0) << name;
        return st;
    }
    // Every name in the folder and in "sub/".
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        // Only "." and ".." are skipped, so a leftover hidden file shows up as well. The folder
        // "sub" is listed as an entry of the top folder, which is why each expected set contains
        // it.
        for (std::string folder : {std::string(), std::string("sub/")}) {
            DIR* d = opendir(Path(folder).c_str());
            while (dirent* e = readdir(d))
                if (std::string n = e->d_name; n != "." && n != "..") names.insert(folder + n);
            closedir(d);
        }
        return names;
    }

    // Runs `act` in a child process as another user (with one extra group); its exit
    // status (0: no exception) and the message of the exception it raised.
    static std::pair<int, std::string> AsUser(uid_t uid, gid_t gid, const std::function<void()>& act) {
        // The child works on a copy of the memory, so an exception caught there cannot reach the
        // parent; its text travels through this pipe and the outcome through the exit status.
        int pipefd[2];
        if (pipe(pipefd) != 0) return {-1, "pipe"};
        pid_t pid = fork();
        if (pid == 0) {
            close(pipefd[0]);
            gid_t groups[] = {gid};
            // The user id goes last: once it is given up, the process may no longer change its
            // groups. Status 3 keeps a failed switch apart from 0 (saved) and 1 (raised).
            if (setgroups(1, groups) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(3);
            int code = 0;
            try {
                act();
            } catch (const rtl::Exception& e) {
                ssize_t ignored = write(pipefd[1], e.Message().data(), e.Message().size());
                (void)ignored;
                code = 1;
            }
            // _exit rather than exit, so that the child neither runs the exit handlers nor flushes
            // the stream buffers it inherited from the test program.
            _exit(code);
        }
        // The parent must close its own write end, or the read loop below would never see the end
        // of the pipe.
        close(pipefd[1]);
        std::string message;
        char buffer[512];
        // Read to the end before waiting: a child blocked on a full pipe could not exit, and
        // waitpid would then never return.
        for (ssize_t n; (n = read(pipefd[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(n));
        close(pipefd[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, message};
    }

    std::string dir_;
};

// ---- what the user had ----------------------------------------------------------------

struct TKeepCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* Name;
    bool NeedsRoot;
    // Makes the files and answers the name to save; after the save of "new text" checks.
    std::function<std::string(SaveTest&)> Setup;
    std::function<void(SaveTest&)> Check;
    // The exact set of names expected after the save, "sub" included; one name more or less fails
    // the test.
    std::set<std::string> Entries;
};

// Found by googletest through argument lookup; without it a failing parameter would be printed as
// raw bytes.
void PrintTo(const TKeepCase& c, std::ostream* os) { *os << c.Name; }

// The using declarations make the protected helpers public, because the lambdas in KeepCases are
// not members of the fixture.
class KeepTest : public SaveTest, public testing::WithParamInterface<TKeepCase> {
public:
    using SaveTest::Path;
    using SaveTest::Read;
    using SaveTest::Stat;
    using SaveTest::Write;
};

// Runs one case: Setup makes the files, one save goes through the name it answers, then Check
// looks at contents and attributes and the folder is compared with the expected names.
TEST_P(KeepTest, TheSavedFileIsTheUsersFileWithTheNewText) {
    const TKeepCase& c = GetParam();
    if (c.NeedsRoot && geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    std::string name = c.Setup(*this);
    rtl::WriteFileAtomic(name, "new text");
    c.Check(*this);
    EXPECT_EQ(Entries(), c.Entries);  // no temporary file left
}

// Checks the link itself by lstat and then its stored target, so a link replaced by a plain file
// and one pointing elsewhere both fail.
void ExpectLink(KeepTest& t, const std::string& link, const std::string& to) {
    struct stat st = t.Stat(link, false);
    ASSERT_TRUE(S_ISLNK(st.st_mode)) << link << " is no longer a link";
    char target[4096];
    ssize_t n = readlink(t.Path(link).c_str(), target, sizeof target);
    // readlink adds no terminating zero, so the length comes from n. The max turns a failure (-1)
    // into an empty string instead of a huge size.
    EXPECT_EQ(std::string(target, size_t(std::max<ssize_t>(n, 0))), to);
}

// The lambdas take a SaveTest& because KeepTest is declared after TKeepCase. The downcasts hold
// because the only caller, the TEST_P above, passes a KeepTest.
const TKeepCase KeepCases[] = {
    {"ModeOfAPlainFile",
     false,
     [](SaveTest& t) {
         static_cast<KeepTest&>(t).Write("u.pas", "old", 0640);
         return static_cast<KeepTest&>(t).Path("u.pas");
     },
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         EXPECT_EQ(k.Read("u.pas"), "new text");
         // The mask 07777 drops the file type and keeps the permission, setuid, setgid and sticky
         // bits.
         EXPECT_EQ(k.Stat("u.pas").st_mode & 07777, 0640u);
     },
     {"u.pas", "sub"}},
    {"RelativeLinkStaysALink",
     false,
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         k.Write("sub/real.pas", "old", 0600);
         EXPECT_EQ(symlink("sub/real.pas", k.Path("u.pas").c_str()), 0);
         return k.Path("u.pas");
     },
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         ExpectLink(k, "u.pas", "sub/real.pas");
         EXPECT_EQ(k.Read("sub/real.pas"), "new text");
         EXPECT_EQ(k.Stat("sub/real.pas").st_mode & 07777, 0600u);
     },
     {"u.pas", "sub", "sub/real.pas"}},
    {"ChainOfLinks",
     false,
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         k.Write("sub/real.pas", "old");
         // A relative target counts from the folder of the link, so "real.pas" here means
         // sub/real.pas. The second link is absolute, so the chain needs both kinds resolved.
         EXPECT_EQ(symlink("real.pas", k.Path("sub/b.pas").c_str()), 0);
         EXPECT_EQ(symlink(k.Path("sub/b.pas").c_str(), k.Path("u.pas").c_str()), 0);
         return k.Path("u.pas");
     },
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         ExpectLink(k, "u.pas", k.Path("sub/b.pas"));
         ExpectLink(k, "sub/b.pas", "real.pas");
         EXPECT_EQ(k.Read("sub/real.pas"), "new text");
     },
     {"u.pas", "sub", "sub/b.pas", "sub/real.pas"}},
    {"DanglingLinkGetsItsTarget",
     false,
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         // The target does not exist yet: the save has to create it where the link points and
         // leave the link alone.
         EXPECT_EQ(symlink("sub/made.pas", k.Path("u.pas").c_str()), 0);
         return k.Path("u.pas");
     },
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         ExpectLink(k, "u.pas", "sub/made.pas");
         EXPECT_EQ(k.Read("sub/made.pas"), "new text");
     },
     {"u.pas", "sub", "sub/made.pas"}},
    {"HardLinksStayOneFile",
     false,
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         // The old text has 15 bytes and the new one 8, so writing over the file without
         // shortening it would leave 7 old bytes at the end.
         k.Write("u.pas", "old old old old", 0664);
         EXPECT_EQ(link(k.Path("u.pas").c_str(), k.Path("sub/twin.pas").c_str()), 0);
         return k.Path("u.pas");
     },
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         EXPECT_EQ(k.Read("u.pas"), "new text");
         EXPECT_EQ(k.Read("sub/twin.pas"), "new text");
         struct stat a = k.Stat("u.pas"), b = k.Stat("sub/twin.pas");
         // The same inode with a link count of 2 shows that the text went into the existing file;
         // a new file renamed over u.pas would have left the twin with the old text.
         EXPECT_EQ(a.st_ino, b.st_ino);
         EXPECT_EQ(a.st_nlink, 2u);
         EXPECT_EQ(a.st_mode & 07777, 0664u);
     },
     {"u.pas", "sub", "sub/twin.pas"}},
    {"OwnerGroupAndSetuidBits",
     true,
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         k.Write("u.pas", "old");
         EXPECT_EQ(chown(k.Path("u.pas").c_str(), 1234, 5678), 0);
         EXPECT_EQ(chmod(k.Path("u.pas").c_str(), 04750), 0);  // after chown, which clears it
         return k.Path("u.pas");
     },
     [](SaveTest& t) {
         auto& k = static_cast<KeepTest&>(t);
         struct stat st = k.Stat("u.pas");
         EXPECT_EQ(k.Read("u.pas"), "new text");
         EXPECT_EQ(st.st_uid, 1234u);
         EXPECT_EQ(st.st_gid, 5678u);
         EXPECT_EQ(st.st_mode & 07777, 04750u);
     },
     {"u.pas", "sub"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeepTest, testing::ValuesIn(KeepCases),
                         [](const testing::TestParamInfo<TKeepCase>& info) { return info.param.Name; });

// A member of the file's group may write it but cannot give a new file its owner.
TEST_F(SaveTest, OwnerKeptWhenTheSaverCannotGiveIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to save as another user";
    Write("u.pas", "old", 0664);
    ASSERT_EQ(chown(Path("u.pas").c_str(), 1234, 5678), 0);
    // User 4321 may write through group 5678 (mode 0664), but only a privileged process can give a
    // file to user 1234. A new file put in its place would belong to 4321, which the owner check
    // below would catch.
    auto [status, message] = AsUser(4321, 5678, [&] { rtl::WriteFileAtomic(Path("u.pas"), "new text"); });
    EXPECT_EQ(status, 0) << message;
    struct stat st = Stat("u.pas");
    EXPECT_EQ(Read("u.pas"), "new text");
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(Entries(), (std::set<std::string>{"u.pas", "sub"}));
}

// ---- refusals -------------------------------------------------------------------------

TEST_F(SaveTest, AFileWithoutWritePermissionIsRefusedByName) {
    // No root check here: the refusal is expected for root as well, although the kernel lets root
    // write to a file of mode 0444.
    Write("ro.pas", "old", 0444);
    Write("sub/target.pas", "old", 0444);
    ASSERT_EQ(symlink("sub/target.pas", Path("link.pas").c_str()), 0);
    for (const char* name : {"ro.pas", "link.pas"}) {
        SCOPED_TRACE(name);
        try {
            rtl::WriteFileAtomic(Path(name), "new");
            ADD_FAILURE() << "a read-only file was overwritten";
        } catch (const rtl::EWriteError& e) {
            // rfind with position 0 matches only at the start, so this is a prefix test. The
            // message must carry the name the caller gave, so link.pas and not its target; the
            // reason after the colon is left open.
            EXPECT_EQ(e.Message().rfind("Cannot write file " + Path(name) + ": ", 0), 0u) << e.Message();
        }
    }
    EXPECT_EQ(Read("ro.pas"), "old");
    EXPECT_EQ(Read("sub/target.pas"), "old");
    EXPECT_TRUE(S_ISLNK(Stat("link.pas", false).st_mode));
    EXPECT_EQ(Entries(), (std::set<std::string>{"ro.pas", "link.pas", "sub", "sub/target.pas"}));
}

// The folder lets anybody rename over the file; the file lets only its owner write.
TEST_F(SaveTest, AnotherUsersFileIsRefusedThoughTheFolderIsWritable) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to save as another user";
    Write("theirs.pas", "old", 0644);
    ASSERT_EQ(chown(Path("theirs.pas").c_str(), 1234, 1234), 0);
    // User 4321 is neither the owner nor in group 1234, so mode 0644 leaves it reading only.
    // Status 1 with the text below means that the save raised its exception in the child.
    auto [status, message] = AsUser(4321, 4321, [&] { rtl::WriteFileAtomic(Path("theirs.pas"), "new"); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(message, "Cannot write file " + Path("theirs.pas") + ": Permission denied");
    EXPECT_EQ(Read("theirs.pas"), "old");
    EXPECT_EQ(Stat("theirs.pas").st_uid, 1234u);
    EXPECT_EQ(Entries(), (std::set<std::string>{"theirs.pas", "sub"}));
}

TEST_F(SaveTest, AFileChangedSinceItWasReadIsNotOverwritten) {
    Write("u.pas", "unit U;\n");
    // The version is computed from the text that was read, not from the file on disk, so a caller
    // needs to keep only what it loaded.
    const rtl::TFileVersion read = rtl::FileVersionOf("unit U;\n");
    Write("u.pas", "unit U;\n// added outside\n");
    try {
        rtl::WriteFileAtomic(Path("u.pas"), "unit U; stripped", read);
        ADD_FAILURE() << "the change made outside was overwritten";
    } catch (const rtl::EFileChanged& e) {
        EXPECT_EQ(e.FileName(), Path("u.pas"));
    }
    EXPECT_EQ(Read("u.pas"), "unit U;\n// added outside\n");

    // Touched without a change: the same version.
    Write("u.pas", "unit U;\n");
    // A fixed time far from the one just set, so the file's times surely differ while its bytes do
    // not. The save below must then accept the old version.
    timespec times[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("u.pas").c_str(), times, 0), 0);
    rtl::WriteFileAtomic(Path("u.pas"), "unit U; saved", read);
    EXPECT_EQ(Read("u.pas"), "unit U; saved");

    // Made meanwhile where none was, or removed meanwhile.
    Write("new.pas", "someone else's");
    // NoFile states that nothing was there when the caller looked, so a file that has appeared
    // since counts as a change. The line with gone.pas is the reverse: a version is given, but the
    // file is absent.
    EXPECT_THROW(rtl::WriteFileAtomic(Path("new.pas"), "mine", rtl::NoFile), rtl::EFileChanged);
    EXPECT_EQ(Read("new.pas"), "someone else's");
    EXPECT_THROW(rtl::WriteFileAtomic(Path("gone.pas"), "mine", read), rtl::EFileChanged);
    EXPECT_EQ(Entries(), (std::set<std::string>{"u.pas", "new.pas", "sub"}));
}

// ---- files as one whole ---------------------------------------------------------------

TEST_F(SaveTest, AFormAndItsUnitAreWrittenBothOrNeither) {
    Write("Main.dfm", "object Form1: TForm1\nend\n");
    Write("Main.pas", "unit Main; Button1\n");
    // The second name for the unit makes the pair mixed: one file with a single name and one with
    // two, saved in the same call.
    ASSERT_EQ(link(Path("Main.pas").c_str(), Path("sub/Main.pas").c_str()), 0);
    const std::string form = "object Form1: TForm1\n  object btnButton1: TButton\n  end\nend\n";
    const std::string unit = "unit Main; btnButton1\n";
    // The form is checked against its old text; nullopt for the unit asks for no such check.
    rtl::WriteFilesAtomic({{Path("Main.dfm"), form, rtl::FileVersionOf("object Form1: TForm1\nend\n")},
                           {Path("Main.pas"), unit, std::nullopt}});
    EXPECT_EQ(Read("Main.dfm"), form);
    EXPECT_EQ(Read("Main.pas"), unit);
    EXPECT_EQ(Read("sub/Main.pas"), unit);
    const std::set<std::string> files{"Main.dfm", "Main.pas", "sub", "sub/Main.pas"};
    EXPECT_EQ(Entries(), files);

    // The unit may not be written: the form stays as it is too.
    ASSERT_EQ(chmod(Path("Main.pas").c_str(), 0444), 0);
    try {
        rtl::WriteFilesAtomic(
            {{Path("Main.dfm"), "changed form", std::nullopt}, {Path("Main.pas"), "changed unit", std::nullopt}});
        ADD_FAILURE() << "a read-only unit was written";
    } catch (const rtl::EWriteError& e) {
        EXPECT_EQ(e.Message().rfind("Cannot write file " + Path("Main.pas") + ": ", 0), 0u) << e.Message();
    }
    EXPECT_EQ(Read("Main.dfm"), form);
    EXPECT_EQ(Read("Main.pas"), unit);

    // The unit changed on disk: neither is written.
    ASSERT_EQ(chmod(Path("Main.pas").c_str(), 0644), 0);
    // The version given for the unit belongs to its first text, with Button1, while the disk now
    // holds btnButton1. The form has no version, so the exception can come only from the unit.
    EXPECT_THROW(
        rtl::WriteFilesAtomic({{Path("Main.dfm"), "changed form", std::nullopt},
                               {Path("Main.pas"), "changed unit", rtl::FileVersionOf("unit Main; Button1\n")}}),
        rtl::EFileChanged);
    EXPECT_EQ(Read("Main.dfm"), form);
    EXPECT_EQ(Read("Main.pas"), unit);
    EXPECT_EQ(Entries(), files);
}

// ---- killed or failing at every system call -------------------------------------------

#if defined(__x86_64__)

// The calls of a save that can fail for reasons of the file system.
bool IsFileCall(long nr) {
    // Both the plain calls and their "at" forms are listed, because the C library decides which of
    // them a function uses. A call missing from this set is neither counted nor made to fail by
    // TAct::Fail.
    static const std::set<long> calls{
        SYS_read,      SYS_write,      SYS_open,      SYS_stat,     SYS_fstat,     SYS_lstat,      SYS_pread64,
        SYS_pwrite64,  SYS_access,     SYS_flock,     SYS_fsync,    SYS_fdatasync, SYS_ftruncate,  SYS_getdents64,
        SYS_rename,    SYS_link,       SYS_unlink,    SYS_readlink, SYS_fchmod,    SYS_fchown,     SYS_listxattr,
        SYS_openat,    SYS_newfstatat, SYS_unlinkat,  SYS_renameat, SYS_linkat,    SYS_readlinkat, SYS_faccessat,
        SYS_fallocate, SYS_renameat2,  SYS_getrandom, SYS_statx,    SYS_faccessat2};
    return calls.count(nr) > 0;
}

enum class TAct { Kill, Fail };
struct TTraced {
    int Status = -1;          // the child's exit status (0 saved, 1 the save raised); -1 killed
    // Stays false when the child ended before its n-th counted call; the loops over n stop on
    // that.
    bool Reached = false;     // the n-th call came
    long Call = -1;           // which call it was
    std::vector<long> Calls;  // every call the child made, in order, up to then
};

// Runs `save` in a child stopped at each of its system calls: at the n-th (of every call
// when killing, of the file calls when failing) the child is killed, or the call fails
// with EIO instead of running.
TTraced Traced(const std::function<void()>& save, TAct act, int n) {
    // The parent follows the child from stop to stop and counts entries into system calls. With
    // Kill it returns at the n-th; with Fail it lets the child run on to its own end, so Status
    // tells how the save coped.
    pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        // Stops the child until the parent has set its options, so that tracing begins before the
        // first call of the save.
        raise(SIGSTOP);
        int code = 0;
        try {
            save();
        } catch (const rtl::Exception&) {
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // TRACESYSGOOD marks system call stops with bit 0x80, which sets them apart from a real
    // SIGTRAP. EXITKILL ends the child if the test program goes away.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int count = 0;
    TTraced traced;
    bool failing = false;
    ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
    for (;;) {
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) {
            traced.Status = WEXITSTATUS(status);
            return traced;
        }
        if (WIFSIGNALED(status)) return traced;
        long signal = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            user_regs_struct regs;
            ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
            // The kernel skipped the call, so its result is written here; the C library turns -EIO
            // into a return of -1 with errno set to EIO.
            if (failing) {  // the exit of the call that did not run
                regs.rax = static_cast<unsigned long long>(-EIO);
                ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
                failing = false;
            } else if (regs.rax == static_cast<unsigned long long>(-ENOSYS)) {  // an entry
                const long call = static_cast<long>(regs.orig_rax);
                traced.Calls.push_back(call);
                bool counts = act == TAct::Kill || IsFileCall(call);
                // The counter moves only for calls that count. With Fail and n = 3, two file calls
                // run normally, calls outside the set pass uncounted, and the third file call is
                // hit.
                if (counts && ++count == n) {
                    traced.Reached = true;
                    traced.Call = call;
                    if (act == TAct::Kill) {
                        // The child is stopped at the entry, so the n-1 calls before this one have
                        // taken effect. The waitpid that follows reaps it, and Status stays -1.
                        kill(pid, SIGKILL);
                        waitpid(pid, &status, 0);
                        return traced;
                    }
                    // No system call has the number -1, so the kernel runs nothing; the next stop
                    // is the exit of this call, where the error is put in.
                    regs.orig_rax = static_cast<unsigned long long>(-1);
                    ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
                    failing = true;
                }
            }
        } else {
            // A stop for an ordinary signal: the signal is handed over when the child resumes, as
            // it would be lost otherwise. For system call stops the value stays 0, which delivers
            // nothing.
            signal = WSTOPSIG(status);  // passed on
        }
        ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(signal));
    }
}

struct TScenario {
    const char* Name;
    // The first entry is also the path handed to the recovery, so the list must not be empty.
    std::vector<std::string> Files;  // saved together, old text "old <name>..." and new "new <name>..."
    std::vector<std::pair<std::string, std::string>> HardLinks;  // (file, other name)
};

void PrintTo(const TScenario& s, std::ostream* os) { *os << s.Name; }

// Builds a scenario's files from scratch for each run, saves them together, and sums up what is on
// disk in one word, so the tests can repeat the same save with a different call hit each time.
class InterruptedTest : public SaveTest, public testing::WithParamInterface<TScenario> {
protected:
    // The old text is some 2800 bytes longer than the new one, so a half-done write in place
    // shows. The file name in it also exposes two files whose contents were swapped.
    static std::string Old(const std::string& f) { return "old " + f + std::string(3000, 'o') + "\n"; }
    static std::string New(const std::string& f) { return "new " + f + std::string(200, 'n') + "\n"; }
    void Reset() {
        // The quotes cover only the folder, so the shell expands the patterns. The second one
        // takes hidden names but not "." or "..", which clears leftovers of the previous run.
        std::system(("rm -rf '" + dir_ + "'* '" + dir_ + "'.[!.]*").c_str());
        ASSERT_EQ(mkdir(Path("sub").c_str(), 0777), 0);
        for (const std::string& f : GetParam().Files) Write(f, Old(f));
        for (const auto& [file, other] : GetParam().HardLinks)
            ASSERT_EQ(link(Path(file).c_str(), Path(other).c_str()), 0);
    }
    std::set<std::string> Expected() const {
        std::set<std::string> names{"sub"};
        for (const std::string& f : GetParam().Files) names.insert(f);
        for (const auto& link : GetParam().HardLinks) names.insert(link.second);
        return names;
    }
    void Save() const {
        std::vector<std::string> bytes;
        for (const std::string& f : GetParam().Files) bytes.push_back(New(f));
        std::vector<rtl::TFileWrite> files;
        // The version is that of the old text Reset has just written, so every save in these tests
        // passes through the version check as well.
        for (size_t i = 0; i < bytes.size(); ++i)
            files.push_back({Path(GetParam().Files[i]), bytes[i], rtl::FileVersionOf(Old(GetParam().Files[i]))});
        rtl::WriteFilesAtomic(files);
    }
    // "old" or "new" when every file (and every hard link) holds its old or new text whole.
    std::string State() const {
        // Equal answers collapse in the set, so a single element means that all files agree. One
        // old and one new file give two elements, hence "mixed"; a hard link that differs from its
        // file adds "split" and spoils the agreement too.
        std::set<std::string> states;
        for (const std::string& f : GetParam().Files)
            states.insert(Read(f) == Old(f) ? "old" : Read(f) == New(f) ? "new" : "torn " + f);
        for (const auto& [file, other] : GetParam().HardLinks)
            if (Read(other) != Read(file)) states.insert("split " + other);
        return states.size() == 1 ? *states.begin() : "mixed";
    }
};

// Kills the save at its first call, then at its second, and so on, each time from fresh files,
// until a run ends without reaching the n-th call. That last run is a full save.
TEST_P(InterruptedTest, AKilledSaveLeavesTheOldOrTheNewTextsWholeAndNothingOnceRecovered) {
    std::set<std::string> seen;
    int n = 1;
    for (;; ++n) {
        Reset();
        TTraced r = Traced([&] { Save(); }, TAct::Kill, n);
        // A killed run has status -1 and the full run 0; 1 would mean that the save raised an
        // exception without any interference.
        ASSERT_NE(r.Status, 1) << "the save failed by itself";
        // One file with one name must be whole at every moment, even before recovery. For several
        // names the promise is checked only after it.
        if (GetParam().Files.size() == 1 && GetParam().HardLinks.empty()) {
            EXPECT_NE(State().substr(0, 4), "torn") << "killed at call " << n << ", before recovery";
        }
        rtl::RecoverInterruptedSaves(Path(GetParam().Files[0]));
        std::string state = State();
        EXPECT_TRUE(state == "old" || state == "new") << "killed at call " << n << ": " << state;
        EXPECT_EQ(Entries(), Expected()) << "killed at call " << n;
        seen.insert(state);
        if (!r.Reached) {
            EXPECT_EQ(state, "new");
            break;
        }
        ASSERT_LT(n, 2000) << "the save never ended";
    }
    // Both outcomes must occur: with only "new" seen, for instance, no kill would have landed
    // before the point where the save takes effect.
    EXPECT_EQ(seen, (std::set<std::string>{"old", "new"})) << n << " calls";
}

// Walks through the file calls in the same way, but the process lives on after the error. The save
// therefore has to tidy up by itself, and its result must agree with the disk before any recovery
// runs.
TEST_P(InterruptedTest, ASaveThatFailsAtAnyCallLeavesTheOldTextsOrSucceedsAndLeavesNothing) {
    std::set<int> outcomes;
    int n = 1;
    for (;; ++n) {
        Reset();
        TTraced r = Traced([&] { Save(); }, TAct::Fail, n);
        // Status -1 here would mean that a signal ended the child, so an unexpected error was not
        // turned into an exception.
        ASSERT_TRUE(r.Status == 0 || r.Status == 1) << "call " << n << " failing crashed the save";
        EXPECT_EQ(State(), r.Status == 0 ? "new" : "old") << "call " << n << " failed";
        // The save takes away what it made, unless that removal is the call that failed
        // (the next sweep removes it then).
        if (r.Call != SYS_unlink && r.Call != SYS_unlinkat) {
            EXPECT_EQ(Entries(), Expected()) << "call " << n << " failed, before any recovery";
        }
        rtl::RecoverInterruptedSaves(Path(GetParam().Files[0]));
        // Recovery must not change the outcome: a save reported as failed stays old, and one
        // reported as done stays new.
        EXPECT_EQ(State(), r.Status == 0 ? "new" : "old") << "call " << n << " failed, after recovery";
        EXPECT_EQ(Entries(), Expected()) << "call " << n << " failed";
        outcomes.insert(r.Status);
        if (!r.Reached) break;
        ASSERT_LT(n, 2000) << "the save never ended";
    }
    // The last run, where nothing fails, always gives 0, so the 1 shows that at least one failing
    // call was reported as an exception.
    EXPECT_EQ(outcomes, (std::set<int>{0, 1})) << n << " calls";
}

// A crash of the machine keeps what was flushed: bytes written are flushed before any name
// is made, replaced or removed (a file named or put in place, a journal removed once its
// copy is done).
TEST_P(InterruptedTest, WrittenBytesAreFlushedBeforeANameChanges) {
    Reset();
    // n is 1073741824, which the save does not reach, so nothing is killed and Calls holds the
    // complete sequence.
    TTraced r = Traced([&] { Save(); }, TAct::Kill, 1 << 30);
    ASSERT_EQ(r.Status, 0);
    ASSERT_EQ(State(), "new");
    // Set by a write or a change of size and cleared by a flush. The order write, fsync, rename
    // passes; write, rename, fsync fails at the rename.
    bool unflushed = false;
    int names = 0;
    for (size_t i = 0; i < r.Calls.size(); ++i) {
        const long call = r.Calls[i];
        if (call == SYS_write || call == SYS_pwrite64 || call == SYS_ftruncate || call == SYS_fallocate) {
            unflushed = true;
        } else if (call == SYS_fsync || call == SYS_fdatasync) {
            unflushed = false;
        } else if (call == SYS_link || call == SYS_linkat || call == SYS_rename || call == SYS_renameat ||
                   call == SYS_renameat2 || call == SYS_unlink || call == SYS_unlinkat) {
            ++names;
            EXPECT_FALSE(unflushed) << "call " << i << " (" << call << ") changes a name before bytes are flushed";
        }
    }
    // Without a single name change the check in the loop would never have run, and the test would
    // pass without proving anything.
    EXPECT_GT(names, 0);
    EXPECT_FALSE(unflushed) << "the save ends with bytes not flushed";
}

// One file or two, each with and without a hard link. Both files of a pair lie in the same folder,
// so recovering by the first path has to settle the second as well.
INSTANTIATE_TEST_SUITE_P(
    Saves, InterruptedTest,
    testing::Values(TScenario{"OneFile", {"u.pas"}, {}},
                    TScenario{"HardLinkedFile", {"u.pas"}, {{"u.pas", "sub/twin.pas"}}},
                    TScenario{"FormAndUnit", {"Main.dfm", "Main.pas"}, {}},
                    TScenario{"FormAndHardLinkedUnit", {"Main.dfm", "Main.pas"}, {{"Main.pas", "sub/Main.pas"}}}),
    [](const testing::TestParamInfo<TScenario>& info) { return info.param.Name; });

#endif

}  // namespace
