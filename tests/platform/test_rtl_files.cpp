// Files: existence, folders, renaming, modification times, the atomic write and the
// file stream.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace {

// Gives each test a new folder of its own and removes it afterwards. Tests prepare and inspect
// files with the standard library and the system calls, through Read, Write and Entries, so that
// the functions of rtl are judged by something other than themselves. Entries matters most for the
// atomic write, where a forgotten temporary file would otherwise go unnoticed.
class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so it needs a writable string that ends with
        // them. The slash can only be added afterwards.
        std::string pattern = testing::TempDir() + "rtl_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    // The quotes keep a temporary path with blanks in it together as one argument.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string Path(const std::string& name) const { return dir_ + name; }
    // Binary mode keeps CR LF and zero bytes as they are. A missing file reads as "", the same as
    // an empty one, so use Entries or FileExists where the difference matters.
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces earlier content. The unnamed stream is closed at the end of the statement, so the
    // bytes are in the file when the call returns.
    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // Takes in names with a leading dot, so a hidden temporary file is seen too. The set gives a
    // fixed order, which readdir does not promise.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
        return names;
    }

    // Ends with a slash once SetUp has run, so Path can simply append a name.
    std::string dir_;
};

TEST_F(FilesTest, ExistenceAndFolders) {
    Write(Path("f.txt"), "x");
    EXPECT_TRUE(rtl::FileExists(Path("f.txt")));
    EXPECT_FALSE(rtl::FileExists(dir_));  // a folder is not a file
    EXPECT_FALSE(rtl::FileExists(Path("missing")));
    EXPECT_FALSE(rtl::FileExists(""));
    EXPECT_TRUE(rtl::DirectoryExists(dir_));
    EXPECT_FALSE(rtl::DirectoryExists(Path("f.txt")));

    // One call makes several levels and puts up with the slash at the end.
    EXPECT_TRUE(rtl::ForceDirectories(Path("a/b\\c/")));
    EXPECT_TRUE(rtl::DirectoryExists(Path("a/b\\c")));
    EXPECT_TRUE(rtl::ForceDirectories(Path("a")));  // already there
    // f.txt is a file, so no folder can be made beneath it.
    EXPECT_FALSE(rtl::ForceDirectories(Path("f.txt/sub")));
    EXPECT_FALSE(rtl::ForceDirectories(""));

    EXPECT_FALSE(rtl::DeleteFile(Path("a")));  // not a file
    EXPECT_TRUE(rtl::DeleteFile(Path("f.txt")));
    EXPECT_FALSE(rtl::DeleteFile(Path("f.txt")));
}

// The system's rename replaces an existing target without a word, so RenameFile has to refuse by
// itself. Both contents are checked after the refusal, since a false result alone would not show
// that nothing was lost.
TEST_F(FilesTest, RenameFileNeverReplacesAFile) {
    Write(Path("old"), "old");
    Write(Path("taken"), "taken");
    EXPECT_FALSE(rtl::RenameFile(Path("old"), Path("taken")));
    EXPECT_EQ(Read(Path("old")), "old");
    EXPECT_EQ(Read(Path("taken")), "taken");
    EXPECT_TRUE(rtl::RenameFile(Path("old"), Path("new")));
    EXPECT_FALSE(rtl::FileExists(Path("old")));
    EXPECT_EQ(Read(Path("new")), "old");
    EXPECT_FALSE(rtl::RenameFile(Path("missing"), Path("other")));
}

TEST_F(FilesTest, ModificationTime) {
    EXPECT_EQ(rtl::FileAge(Path("missing")), -1);
    EXPECT_FALSE(rtl::FileModificationTime(Path("missing")));
    // A folder has a modification time too, but FileAge answers for files only.
    EXPECT_EQ(rtl::FileAge(dir_), -1);
    Write(Path("f"), "x");
    // The first entry is the access time, the second the modification time. They differ, so
    // reading the wrong one fails.
    timespec times[2] = {{1000000000, 0}, {1000000123, 456789000}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("f").c_str(), times, 0), 0);
    EXPECT_EQ(rtl::FileAge(Path("f")), 1000000123);
    auto t = rtl::FileModificationTime(Path("f"));
    ASSERT_TRUE(t);
    // 456789000 ns are 456789 µs, so the whole is 1000000123 * 1000000 + 456789. FileAge above
    // gives the whole seconds only.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(t->time_since_epoch()).count(), 1000000123456789);
}

TEST_F(FilesTest, WriteFileAtomicCreatesAndReplaces) {
    // The mode of a new file depends on the process's umask. With 022 the usual 0666 becomes 0644,
    // whatever the caller's setting was, and the old mask is put back after the write.
    mode_t mask = umask(022);
    // The literal spells out 14 bytes, and its own terminating NUL makes the fifteenth. The
    // explicit length is needed because the zero byte after the line break would otherwise end the
    // string.
    rtl::WriteFileAtomic(Path("new.pas"), std::string("unit A;\r\n\0end.", 15));
    umask(mask);
    EXPECT_EQ(Read(Path("new.pas")), std::string("unit A;\r\n\0end.", 15));
    struct stat st;
    ASSERT_EQ(stat(Path("new.pas").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // 0640 differs from the 0644 that a new file gets under the mask above, so the check below can
    // tell kept permissions from fresh ones.
    ASSERT_EQ(chmod(Path("new.pas").c_str(), 0640), 0);
    rtl::WriteFileAtomic(Path("new.pas"), "replaced");
    EXPECT_EQ(Read(Path("new.pas")), "replaced");
    ASSERT_EQ(stat(Path("new.pas").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // a replaced file keeps its permissions

    rtl::WriteFileAtomic(Path("new.pas"), "");
    EXPECT_EQ(Read(Path("new.pas")), "");
    EXPECT_EQ(Entries(), std::set<std::string>{"new.pas"});  // no temporary file left

    std::string longName(250, 'n');  // the longest names still have room for a temporary one
    // Where a name may have 255 bytes, 250 leave room for five more. A temporary name made by
    // adding a longer ending to this one would be refused.
    rtl::WriteFileAtomic(Path(longName), "long");
    EXPECT_EQ(Read(Path(longName)), "long");
}

// The file-size limit makes the write fail half-way, as a full disk would.
TEST_F(FilesTest, WriteFileAtomicLeavesTheOldFileWhenWritingFails) {
    Write(Path("unit.pas"), "old content");
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Stays empty if nothing is raised, which the prefix check below then reports. The checks wait
    // until the limit is restored, because it holds for the whole process, the test's own output
    // files included.
    std::string error;
    try {
        rtl::WriteFileAtomic(Path("unit.pas"), std::string(8192, 'n'));
    } catch (const rtl::EWriteError& e) {
        error = e.Message();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    // rfind with position 0 can match only at the start, so this tests the prefix. The system's
    // reason after the colon is left open.
    EXPECT_EQ(error.rfind("Cannot write file " + Path("unit.pas") + ": ", 0), 0u) << error;
    EXPECT_EQ(Read(Path("unit.pas")), "old content");
    EXPECT_EQ(Entries(), std::set<std::string>{"unit.pas"});
}

TEST_F(FilesTest, WriteFileAtomicFailures) {
    EXPECT_THROW(rtl::WriteFileAtomic(Path("missing/unit.pas"), "x"), rtl::EWriteError);
    ASSERT_TRUE(rtl::ForceDirectories(Path("folder")));
    Write(Path("folder/inside"), "keep");
    try {
        // The folder is not empty, so its file can show that nothing was touched.
        rtl::WriteFileAtomic(Path("folder"), "x");
        FAIL() << "a folder was replaced";
    } catch (const rtl::EWriteError& e) {
        // The text after the colon is the system's own for a target that is a folder.
        EXPECT_EQ(e.Message(), "Cannot write file " + Path("folder") + ": Is a directory");
    }
    EXPECT_EQ(Read(Path("folder/inside")), "keep");
    EXPECT_EQ(Entries(), std::set<std::string>{"folder"});
}

// The blocks work on one file in turn, and each starts with the content the one before it left.
// The end of a block closes the stream, which must happen before Read looks at the file.
TEST_F(FilesTest, FileStreamModes) {
    {
        rtl::TFileStream f(Path("data.bin"), rtl::fmCreate);
        f.WriteBuffer("0123456789", 10);
        EXPECT_EQ(f.Size(), 10);
        EXPECT_EQ(f.Position(), 10);
    }
    {
        rtl::TFileStream f(Path("data.bin"), rtl::fmOpenRead | rtl::fmShareDenyWrite);
        char buf[4] = {};
        // From position 6 the four bytes "6789" reach exactly to the end of the ten.
        f.SetPosition(6);
        f.ReadBuffer(buf, 4);
        EXPECT_EQ(std::string(buf, 4), "6789");
        // At the end of the file Read reports 0 bytes, while ReadBuffer raises because it must
        // deliver the full count.
        EXPECT_EQ(f.Read(buf, 4), 0);
        EXPECT_THROW(f.ReadBuffer(buf, 1), rtl::EReadError);
        try {
            f.WriteBuffer("x", 1);  // opened for reading only
            FAIL();
        } catch (const rtl::EWriteError& e) {
            EXPECT_EQ(e.Message(), "Stream write error");
        }
    }
    {
        rtl::TFileStream f(Path("data.bin"), rtl::fmOpenReadWrite);
        // Three before the end of 10 is position 7. "AB" replaces the bytes 7 and 8, giving
        // 0123456AB9, and the size of 8 then cuts off "B9".
        f.Seek(-3, rtl::soFromEnd);
        f.WriteBuffer("AB", 2);
        f.SetSize(8);
        EXPECT_EQ(f.Size(), 8);
    }
    EXPECT_EQ(Read(Path("data.bin")), "0123456A");
    {
        rtl::TFileStream f(Path("data.bin"), rtl::fmOpenWrite);
        f.WriteBuffer("zz", 2);
    }
    EXPECT_EQ(Read(Path("data.bin")), "zz23456A");  // opening for writing does not empty the file
}

TEST_F(FilesTest, FileStreamErrors) {
    struct Case {
        std::string name;
        uint16_t mode;
        std::string message;
        // Tells which exception is due: EFCreateError for fmCreate, EFOpenError for the modes that
        // need an existing file.
        bool create;
    };
    ASSERT_TRUE(rtl::ForceDirectories(Path("folder")));
    for (const Case& c : {Case{Path("missing"), rtl::fmOpenRead, "Cannot open file " + Path("missing"), false},
                          Case{Path("missing"), rtl::fmOpenReadWrite, "Cannot open file " + Path("missing"), false},
                          Case{Path("folder"), rtl::fmOpenRead, "Cannot open file " + Path("folder"), false},
                          Case{Path("no/such"), rtl::fmCreate, "Cannot create file " + Path("no/such"), true},
                          Case{Path("folder"), rtl::fmCreate, "Cannot create file " + Path("folder"), true}}) {
        SCOPED_TRACE(c.name);
        try {
            rtl::TFileStream f(c.name, c.mode);
            ADD_FAILURE() << "opened";
        } catch (const rtl::EFCreateError& e) {
            EXPECT_TRUE(c.create);
            EXPECT_EQ(e.Message(), c.message);
        } catch (const rtl::EFOpenError& e) {
            EXPECT_FALSE(c.create);
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // EXPECT_THROW also accepts a derived class, so this shows that callers can catch a failed
    // opening as EStreamError.
    EXPECT_THROW(rtl::TFileStream(Path("missing"), rtl::fmOpenRead), rtl::EStreamError);
    EXPECT_FALSE(rtl::FileExists(Path("missing")));
}

TEST_F(FilesTest, ListsAndMemoryStreamsThroughFiles) {
    rtl::TStringList list;
    list.Add("a=1");
    list.Add("b");
    list.SaveToFile(Path("list.txt"));
    // Saving ends each line with CR LF, the last one too.
    EXPECT_EQ(Read(Path("list.txt")), "a=1\r\nb\r\n");
    Write(Path("unix.txt"), "x\ny\n\nz");
    // Loading takes bare LF as well. The empty line counts, and so does the last one without a
    // line end, which makes four lines.
    list.LoadFromFile(Path("unix.txt"));
    EXPECT_EQ(list.CommaText(), "x,y,,z");
    EXPECT_THROW(list.LoadFromFile(Path("missing")), rtl::EFOpenError);
    EXPECT_EQ(list.Count(), 4);  // a failed load changes nothing

    rtl::TMemoryStream m;
    // A zero byte and 0xff show that neither a string's end nor a character conversion gets in the
    // way.
    m.WriteBuffer("\0\x01\xff", 3);
    m.SaveToFile(Path("bytes"));
    rtl::TMemoryStream back;
    back.LoadFromFile(Path("bytes"));
    ASSERT_EQ(back.Size(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Memory()), 3), std::string("\0\x01\xff", 3));
}

}  // namespace
