// The settings stores: the behaviour both stores share, and the SQLite file's own
// guarantees (persistence, durability, concurrent connections, bad files).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "headless/settings/SqliteRegistryStore.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;
using headless::TSqliteRegistryStore;
using vcl::HKEY_CURRENT_USER;
using vcl::HKEY_LOCAL_MACHINE;
using vcl::TRegValue;

namespace {

// Runs one set of contract tests against both the memory store and the SQLite store, then tests
// what concerns the file itself: reopening, a killed process, several connections, failed batches,
// refused files and reading only. StoreKind carries a factory, so each contract test starts with a
// new store. The SqliteStore tests hold a path instead, open stores themselves, and use the plain
// sqlite3 API to act as another program. TempDir gives each test its own folder and removes it on
// destruction, so stores declared after it are closed first. The last test sets environment
// variables for a scope to check the default path.
class TempDir {
public:
    TempDir() {
        // mkdtemp needs a writable buffer ending in six X and puts the final name into it, hence a
        // named string and data() instead of a temporary.
        std::string tmpl = (fs::temp_directory_path() / "fh-reg-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    // Removes the folder with whatever the test left in it, including SQLite's side files.
    ~TempDir() { fs::remove_all(path_); }
    // Builds a path and creates nothing, so tests can also name files that must not exist yet.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Runs f and answers the text of the ERegistryException it raised. Without one it answers a marker
// that matches none of the expected texts, so the check fails with a readable reason. Exceptions
// of other types pass through.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::ERegistryException& e) {
        return e.Message();
    }
    return "(no ERegistryException)";
}

// ---- the contract both stores keep --------------------------------------------------

struct StoreKind {
    const char* Name;
    // Receives the test's folder so that a store can place its file there; the memory store
    // ignores it.
    std::function<std::unique_ptr<vcl::TRegistryStore>(const TempDir&)> Make;
};

// Lets GoogleTest show a failing parameter by its name, as a std::function has no useful printed
// form.
void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.Name; }

// Holds the rules that code using a TRegistryStore may rely on whichever store is behind it; each
// test runs once per StoreKind.
class StoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { store = GetParam().Make(dir); }
    // Declared before store because members are destroyed in reverse order: the database is closed
    // before its folder is removed.
    TempDir dir;
    std::unique_ptr<vcl::TRegistryStore> store;
};

TEST_P(StoreContract, KeysAreCreatedWithParentsAndFoundIgnoringCase) {
    store->CreateKey(HKEY_CURRENT_USER, "Software\\Fernhold\\EditorEnh");
    EXPECT_TRUE(store->KeyExists(HKEY_CURRENT_USER, "Software"));
    EXPECT_TRUE(store->KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\fernhold\\editorENH"));
    // One backslash at either end of a path is ignored, whereas a doubled one inside it is an
    // invalid path and raises.
    EXPECT_TRUE(store->KeyExists(HKEY_CURRENT_USER, "\\Software\\Fernhold\\"));
    // A key's name must match as a whole: Fern is just the beginning of Fernhold.
    EXPECT_FALSE(store->KeyExists(HKEY_CURRENT_USER, "Software\\Fern"));
    EXPECT_FALSE(store->KeyExists(HKEY_LOCAL_MACHINE, "Software"));
    EXPECT_THROW(store->KeyExists(HKEY_CURRENT_USER, "Software\\\\Fernhold"), rtl::ERegistryException);

    // Creating again under other letter case keeps the names as first written.
    store->CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\FERNHOLD\\Toolbar");
    // The empty path stands for the hive itself, so this lists its top-level keys.
    EXPECT_EQ(store->GetKeyNames(HKEY_CURRENT_USER, ""), std::vector<std::string>{"Software"});
    EXPECT_EQ(store->GetKeyNames(HKEY_CURRENT_USER, "software"), std::vector<std::string>{"Fernhold"});
}

TEST_P(StoreContract, SubkeysComeInNameOrderValuesInOrderOfFirstWriting) {
    // Created out of order on purpose. The order expected below is that of names in lower case:
    // '_' is 0x5F and comes before 'a' (0x61), while folding to upper case would put it after 'Z'
    // (0x5A).
    for (const char* k : {"prefix", "Zeta", "alpha", "Beta", "_under"})
        store->CreateKey(HKEY_CURRENT_USER, std::string("K\\") + k);
    EXPECT_EQ(store->GetKeyNames(HKEY_CURRENT_USER, "K"),
              (std::vector<std::string>{"_under", "alpha", "Beta", "prefix", "Zeta"}));

    for (const char* v : {"TEdit", "TButton", "TLabel"})
        store->WriteValue(HKEY_CURRENT_USER, "K", v, TRegValue::String("x"));
    store->WriteValue(HKEY_CURRENT_USER, "K", "TBUTTON", TRegValue::Integer(7));  // replaces, keeps place and name
    EXPECT_EQ(store->GetValueNames(HKEY_CURRENT_USER, "K"), (std::vector<std::string>{"TEdit", "TButton", "TLabel"}));
    EXPECT_EQ(store->ReadValue(HKEY_CURRENT_USER, "k", "tbutton"), TRegValue::Integer(7));
    // Listing a key that does not exist answers an empty list and does not raise, so an empty
    // answer alone does not prove that the key is there.
    EXPECT_TRUE(store->GetValueNames(HKEY_CURRENT_USER, "Missing").empty());
    EXPECT_TRUE(store->GetKeyNames(HKEY_CURRENT_USER, "Missing").empty());
}

TEST_P(StoreContract, TypedValuesComeBackExactly) {
    // Chosen so that close neighbours must stay apart: no items against one empty item, an empty
    // string against no bytes, a zero byte inside a text. The explicit lengths 3 and 4 keep those
    // zero bytes from ending the string early.
    const std::pair<const char*, TRegValue> cases[] = {
        {"", TRegValue::String("the default value")},
        {"Empty", TRegValue::String("")},
        {"Gbk", TRegValue::String("\xd7\xa8\xbc\xd2")},  // "expert"
        {"Nul", TRegValue::String(std::string("a\0b", 3))},
        {"Expand", TRegValue::ExpandString("%TEMP%\\fh")},
        {"Dword", TRegValue::Integer(0xffffffffu)},
        {"Alt+A", TRegValue::Integer(32833)},
        {"Binary", TRegValue::Binary(std::string("\0\1\xff\0", 4))},
        {"NoBytes", TRegValue::Binary("")},
        {"Multi", TRegValue::MultiString({"one", "", "three"})},
        {"NoItems", TRegValue::MultiString({})},
        {"OneEmptyItem", TRegValue::MultiString({""})},
    };
    store->CreateKey(HKEY_CURRENT_USER, "T");
    // All values are written before the first is read back, so a value that overwrote another
    // would be noticed.
    for (const auto& [name, value] : cases) store->WriteValue(HKEY_CURRENT_USER, "T", name, value);
    for (const auto& [name, value] : cases) EXPECT_EQ(store->ReadValue(HKEY_CURRENT_USER, "T", name), value) << name;
    // An absent value and an absent key both read as nullopt and do not raise.
    EXPECT_EQ(store->ReadValue(HKEY_CURRENT_USER, "T", "Absent"), std::nullopt);
    EXPECT_EQ(store->ReadValue(HKEY_CURRENT_USER, "Absent", "Dword"), std::nullopt);
}

TEST_P(StoreContract, DeletingAKeyTakesItsSubtree) {
    store->CreateKey(HKEY_CURRENT_USER, "A\\B\\C");
    store->CreateKey(HKEY_CURRENT_USER, "A\\D");
    store->WriteValue(HKEY_CURRENT_USER, "A\\B\\C", "v", TRegValue::Integer(1));
    store->WriteValue(HKEY_CURRENT_USER, "A\\B", "w", TRegValue::Integer(2));

    // True means that something was deleted: the second attempt further down finds the key gone
    // and answers false.
    EXPECT_TRUE(store->DeleteKey(HKEY_CURRENT_USER, "a\\b"));
    EXPECT_FALSE(store->KeyExists(HKEY_CURRENT_USER, "A\\B\\C"));
    EXPECT_TRUE(store->KeyExists(HKEY_CURRENT_USER, "A\\D"));
    EXPECT_FALSE(store->DeleteKey(HKEY_CURRENT_USER, "A\\B"));
    EXPECT_FALSE(store->DeleteKey(HKEY_CURRENT_USER, ""));  // a hive stays

    // A key made again starts empty.
    store->CreateKey(HKEY_CURRENT_USER, "A\\B\\C");
    // The values v and w were deleted with their keys, and making keys of the same names must not
    // bring them back.
    EXPECT_TRUE(store->GetValueNames(HKEY_CURRENT_USER, "A\\B\\C").empty());
    EXPECT_TRUE(store->GetValueNames(HKEY_CURRENT_USER, "A\\B").empty());
}

TEST_P(StoreContract, ValuesNeedTheirKey) {
    // Writing does not create the key on the way: it raises, and the next check sees that no key
    // was left behind.
    EXPECT_THROW(store->WriteValue(HKEY_CURRENT_USER, "Nowhere", "v", TRegValue::Integer(1)), rtl::ERegistryException);
    EXPECT_FALSE(store->KeyExists(HKEY_CURRENT_USER, "Nowhere"));
    store->CreateKey(HKEY_CURRENT_USER, "K");
    // A default-constructed TRegValue carries no data to store and is refused even though the key
    // exists.
    EXPECT_THROW(store->WriteValue(HKEY_CURRENT_USER, "K", "v", TRegValue()), rtl::ERegistryException);
    store->WriteValue(HKEY_CURRENT_USER, "K", "v", TRegValue::Integer(1));
    EXPECT_TRUE(store->DeleteValue(HKEY_CURRENT_USER, "K", "V"));
    EXPECT_FALSE(store->DeleteValue(HKEY_CURRENT_USER, "K", "v"));
    // Unlike writing, deleting from a key that does not exist answers false and does not raise.
    EXPECT_FALSE(store->DeleteValue(HKEY_CURRENT_USER, "Nowhere", "v"));
}

// Another store joins the contract by adding a StoreKind here; its name ends the names of its
// tests.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContract,
    ::testing::Values(
        StoreKind{"Memory", [](const TempDir&) { return std::make_unique<vcl::TMemoryRegistryStore>(); }},
        StoreKind{"Sqlite", [](const TempDir& d) { return std::make_unique<TSqliteRegistryStore>(d.File("r.db")); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- the SQLite file ---------------------------------------------------------------

class SqliteStore : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, which therefore has to be declared first.
    std::string path = dir.File("registry.db");
};

TEST_F(SqliteStore, WhatIsWrittenIsThereAfterReopening) {
    {
        // Closed at the end of the scope, so the reads below go through a second store that has
        // just the file to go by.
        TSqliteRegistryStore s(path);
        s.CreateKey(HKEY_CURRENT_USER, "Software\\Fernhold\\QuotedStrExpert");
        s.WriteValue(HKEY_CURRENT_USER, "Software\\Fernhold\\QuotedStrExpert", "ShortCut", TRegValue::String("32833"));
        s.WriteValue(HKEY_CURRENT_USER, "Software\\Fernhold\\QuotedStrExpert", "Active", TRegValue::String("0"));
    }
    TSqliteRegistryStore s(path);
    EXPECT_EQ(s.ReadValue(HKEY_CURRENT_USER, "software\\fernhold\\quotedstrexpert", "shortcut"),
              TRegValue::String("32833"));
    // The order of first writing must survive reopening too, not just the values.
    EXPECT_EQ(s.GetValueNames(HKEY_CURRENT_USER, "Software\\Fernhold\\QuotedStrExpert"),
              (std::vector<std::string>{"ShortCut", "Active"}));
}

TEST_F(SqliteStore, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
    { TSqliteRegistryStore s(path); }  // the file exists before the child starts
    // No store is open across the fork, since an SQLite connection must not be carried into a
    // child process; the child opens its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TSqliteRegistryStore s(path);
        s.CreateKey(HKEY_CURRENT_USER, "Software\\Fernhold");
        s.WriteValue(HKEY_CURRENT_USER, "Software\\Fernhold", "Written", TRegValue::Integer(0x8041));
        kill(getpid(), SIGKILL);  // no destructors, no close, no checkpoint
        // Reached just if the kill did not end the process; leaving this way keeps the child from
        // running on into the parent's checks.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure the child got as far as its own SIGKILL. Had it ended earlier in another way, the
    // read below would say nothing about durability.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    TSqliteRegistryStore s(path);
    EXPECT_EQ(s.ReadValue(HKEY_CURRENT_USER, "Software\\Fernhold", "Written"), TRegValue::Integer(0x8041));
}

TEST_F(SqliteStore, TheFileIsInWalModeWithItsLayoutVersion) {
    { TSqliteRegistryStore s(path); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Answers the first column of the first row as text, or an empty string without a row. The
    // text is copied before sqlite3_finalize, which ends the life of the pointer SQLite returned.
    auto scalar = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        std::string out =
            sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        return out;
    };
    // WAL mode is recorded in the database file, so this plain connection sees it without having
    // set it.
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(scalar("PRAGMA user_version"), std::to_string(TSqliteRegistryStore::SchemaVersion));
    sqlite3_close(db);
}

TEST_F(SqliteStore, TwoConnectionsSeeEachOthersWrites) {
    // Both stay open for the whole test, so each answer must come from the file's present state
    // and not from something one store remembered.
    TSqliteRegistryStore a(path), b(path);
    a.CreateKey(HKEY_CURRENT_USER, "K");
    a.WriteValue(HKEY_CURRENT_USER, "K", "fromA", TRegValue::Integer(1));
    EXPECT_EQ(b.ReadValue(HKEY_CURRENT_USER, "K", "fromA"), TRegValue::Integer(1));
    b.WriteValue(HKEY_CURRENT_USER, "k", "fromB", TRegValue::Integer(2));
    b.CreateKey(HKEY_CURRENT_USER, "K\\Sub");  // same key, other case: no second key
    EXPECT_EQ(a.GetValueNames(HKEY_CURRENT_USER, "K"), (std::vector<std::string>{"fromA", "fromB"}));
    EXPECT_EQ(a.GetKeyNames(HKEY_CURRENT_USER, ""), std::vector<std::string>{"K"});
    // Deleting through b must hold for a at once, for the subkey as well as for the key named.
    EXPECT_TRUE(b.DeleteKey(HKEY_CURRENT_USER, "K"));
    EXPECT_FALSE(a.KeyExists(HKEY_CURRENT_USER, "K\\Sub"));
}

TEST_F(SqliteStore, AWriteWaitsWhileAnotherConnectionHoldsTheWriteLock) {
    TSqliteRegistryStore s(path);
    s.CreateKey(HKEY_CURRENT_USER, "K");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without a write of its own; a plain BEGIN
    // would not take it yet.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Gives up the lock after 300 ms while the main thread is already inside WriteValue.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    auto start = std::chrono::steady_clock::now();
    // The store has to wait for the lock here; failing at once with a busy error would raise.
    EXPECT_NO_THROW(s.WriteValue(HKEY_CURRENT_USER, "K", "v", TRegValue::Integer(5)));
    auto waited = std::chrono::steady_clock::now() - start;
    // The thread still uses the other connection, so it must have ended before that connection is
    // closed.
    release.join();
    sqlite3_close(other);
    // The clock starts after the thread does, so the wait measured can fall a little short of 300
    // ms; 250 leaves room for that and still rules out a write that did not wait.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_EQ(s.ReadValue(HKEY_CURRENT_USER, "K", "v"), TRegValue::Integer(5));
}

TEST_F(SqliteStore, KeysAnotherConnectionDeletesAndMakesAgainAreNotMistaken) {
    TSqliteRegistryStore a(path), b(path);
    a.CreateKey(HKEY_CURRENT_USER, "K\\Old");
    a.WriteValue(HKEY_CURRENT_USER, "K\\Old", "v", TRegValue::Integer(1));
    // Reads through a first, so that whatever it remembers about this key dates from before b
    // deletes it.
    ASSERT_EQ(a.ReadValue(HKEY_CURRENT_USER, "K\\Old", "v"), TRegValue::Integer(1));
    // The new keys take the ids the deleted ones had.
    ASSERT_TRUE(b.DeleteKey(HKEY_CURRENT_USER, "K"));
    b.CreateKey(HKEY_CURRENT_USER, "K\\Other");
    b.WriteValue(HKEY_CURRENT_USER, "K\\Other", "v", TRegValue::Integer(2));
    // An id remembered for K\Old would now lead to K\Other and answer 2 instead of nothing.
    EXPECT_EQ(a.ReadValue(HKEY_CURRENT_USER, "K\\Old", "v"), std::nullopt);
    EXPECT_FALSE(a.KeyExists(HKEY_CURRENT_USER, "k\\old"));
    EXPECT_EQ(a.ReadValue(HKEY_CURRENT_USER, "K\\Other", "v"), TRegValue::Integer(2));
    // For writing the same mix-up would be worse: 3 would replace the value of an unrelated key.
    // It has to raise.
    EXPECT_THROW(a.WriteValue(HKEY_CURRENT_USER, "K\\Old", "v", TRegValue::Integer(3)), rtl::ERegistryException);
    // Its own deletion too.
    EXPECT_TRUE(a.DeleteKey(HKEY_CURRENT_USER, "K\\Other"));
    a.CreateKey(HKEY_CURRENT_USER, "K\\Third");
    a.WriteValue(HKEY_CURRENT_USER, "K\\Third", "v", TRegValue::Integer(4));
    // The same check for a key that a itself deleted: an id kept from K\Other could lead to
    // K\Third and answer 4.
    EXPECT_EQ(a.ReadValue(HKEY_CURRENT_USER, "K\\Other", "v"), std::nullopt);
    EXPECT_FALSE(a.KeyExists(HKEY_CURRENT_USER, "K\\Other"));
}

TEST_F(SqliteStore, ABatchThatFailsLeavesNothingBehind) {
    TSqliteRegistryStore s(path);
    s.CreateKey(HKEY_CURRENT_USER, "K");
    s.WriteValue(HKEY_CURRENT_USER, "K", "kept", TRegValue::Integer(1));
    // The first two steps succeed before the third raises, so there is something to roll back, and
    // the exception must still reach the caller of Batch.
    EXPECT_THROW(s.Batch([&] {
        s.CreateKey(HKEY_CURRENT_USER, "K\\New");
        s.WriteValue(HKEY_CURRENT_USER, "K", "kept", TRegValue::Integer(2));
        s.WriteValue(HKEY_CURRENT_USER, "Missing", "v", TRegValue::Integer(3));  // raises
    }),
                 rtl::ERegistryException);
    EXPECT_FALSE(s.KeyExists(HKEY_CURRENT_USER, "K\\New"));
    // The value is 1 again: the 2 written inside the batch was undone together with the new key.
    EXPECT_EQ(s.ReadValue(HKEY_CURRENT_USER, "K", "kept"), TRegValue::Integer(1));
    // The store works on after the failed batch.
    s.WriteValue(HKEY_CURRENT_USER, "K", "after", TRegValue::Integer(4));
    // Read through a second store, which sees committed data alone. Were the failed batch's
    // transaction still open, s itself would find this value but the new store would not.
    EXPECT_EQ(TSqliteRegistryStore(path).ReadValue(HKEY_CURRENT_USER, "K", "after"), TRegValue::Integer(4));
}

TEST_F(SqliteStore, BadFilesAreRefusedWithThePathAndTheReason) {
    std::string garbage = dir.File("garbage.db");
    // The temporary stream is closed at the end of this statement, so the 4096 bytes are in the
    // file before the store opens it.
    std::ofstream(garbage) << std::string(4096, 'x');
    std::string msg = Message([&] { TSqliteRegistryStore s(garbage); });
    EXPECT_NE(msg.find(garbage), std::string::npos) << msg;
    EXPECT_NE(msg.find("file is not a database"), std::string::npos) << msg;
    EXPECT_EQ(fs::file_size(garbage), 4096u);  // left as it was

    // SQLite creates a database file but not the folders leading to it, so opening fails.
    std::string noFolder = dir.File("no/such/folder/r.db");
    msg = Message([&] { TSqliteRegistryStore s(noFolder); });
    EXPECT_NE(msg.find(noFolder), std::string::npos) << msg;
    EXPECT_NE(msg.find("unable to open"), std::string::npos) << msg;

    // Another program's database is not taken over.
    std::string foreign = dir.File("foreign.db");
    // This database has a table of its own while its user_version is still SQLite's default of 0,
    // as in a new file, so the version number alone does not tell the two apart.
    sqlite3* db = nullptr;
    sqlite3_open(foreign.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    msg = Message([&] { TSqliteRegistryStore s(foreign); });
    EXPECT_NE(msg.find("not a settings store"), std::string::npos) << msg;

    // A file of a later layout is not touched by this version.
    { TSqliteRegistryStore s(path); }
    sqlite3_open(path.c_str(), &db);
    // Changes nothing but the version number: the tables are still those the store made, and
    // opening must be refused on the number alone.
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    msg = Message([&] { TSqliteRegistryStore s(path); });
    EXPECT_NE(msg.find("layout version 99"), std::string::npos) << msg;
}

TEST_F(SqliteStore, AStoreOpenForReadingOnlyAnswersReadsAndRefusesEveryWrite) {
    {
        TSqliteRegistryStore s(path);
        s.CreateKey(HKEY_CURRENT_USER, "K\\Sub");
        s.WriteValue(HKEY_CURRENT_USER, "K", "v", TRegValue::String("kept"));
    }
    std::ifstream file(path, std::ios::binary);
    // The file's bytes after the writing store has closed; the comparison near the end shows that
    // neither the reads nor the refused writes altered them.
    const std::string before(std::istreambuf_iterator<char>(file), {});
    TSqliteRegistryStore s(path, headless::TStoreAccess::saReadOnly);
    EXPECT_TRUE(s.ReadOnly());
    EXPECT_EQ(s.ReadValue(HKEY_CURRENT_USER, "k", "V"), TRegValue::String("kept"));
    EXPECT_EQ(s.GetKeyNames(HKEY_CURRENT_USER, "K"), std::vector<std::string>{"Sub"});
    EXPECT_NO_THROW(s.CreateKey(HKEY_CURRENT_USER, "K\\Sub"));  // there already: nothing to write
    // One entry for each way to write. The empty batch belongs here too: it is refused as a batch,
    // before there is any write inside it. Both deletions would normally answer a bool but must
    // raise here.
    const std::function<void()> writes[] = {
        [&] { s.CreateKey(HKEY_CURRENT_USER, "K\\New"); },
        [&] { s.WriteValue(HKEY_CURRENT_USER, "K", "v", TRegValue::String("changed")); },
        [&] { s.DeleteValue(HKEY_CURRENT_USER, "K", "v"); },
        [&] { s.DeleteKey(HKEY_CURRENT_USER, "K\\Sub"); },
        [&] { s.Batch([] {}); },
    };
    // The whole message is compared, so all of them have to fail for the same stated reason.
    for (const auto& write : writes)
        EXPECT_EQ(Message(write), "The settings store '" + path + "' cannot be written: it is open for reading only");
    EXPECT_EQ(s.ReadValue(HKEY_CURRENT_USER, "K", "v"), TRegValue::String("kept"));
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), before);

    // Reading only, nothing is made: a missing file, or one without the layout, is refused.
    std::string missing = dir.File("missing.db");
    std::string msg = Message([&] { TSqliteRegistryStore m(missing, headless::TStoreAccess::saReadOnly); });
    EXPECT_NE(msg.find("Cannot open the settings store '" + missing + "'"), std::string::npos) << msg;
    // Opening normally creates the file, as other tests here rely on; opening for reading must not
    // leave one behind.
    EXPECT_FALSE(fs::exists(missing));
    std::string empty = dir.File("empty.db");
    std::ofstream(empty).flush();
    msg = Message([&] { TSqliteRegistryStore e(empty, headless::TStoreAccess::saReadOnly); });
    EXPECT_NE(msg.find("holds no settings yet"), std::string::npos) << msg;
    // Still no bytes: the layout was not written into the empty file on the way to the error.
    EXPECT_EQ(fs::file_size(empty), 0u);
}

// ---- where the file lives ----------------------------------------------------------

class Environment {
public:
    // A null value removes the variable for the scope. The old text is copied before setenv, which
    // may invalidate the pointer getenv returned.
    Environment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Puts the old text back, or removes the variable if it was not set before. Several of these
    // in one scope are undone in reverse order.
    ~Environment() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Kept as a pointer and not copied, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty optional means the variable was not set, which is different from being set to an empty
    // text.
    std::optional<std::string> old_;
};

TEST(DefaultRegistryPath, FollowsTheXdgConfigFolderElseHome) {
    TempDir dir;
    std::string xdg = dir.File("xdg"), home = dir.File("home");
    {
        Environment e1("XDG_CONFIG_HOME", xdg.c_str()), e2("HOME", home.c_str());
        EXPECT_EQ(headless::DefaultRegistryPath(), xdg + "/fernhold/registry.db");
        // Neither folder existed beforehand, so asking for the path is what created it.
        EXPECT_TRUE(fs::is_directory(xdg + "/fernhold"));
    }
    // Unset, empty and relative values count alike as no setting, and the path falls back to
    // .config under HOME. The cast gives the list a single element type, which a bare nullptr
    // beside string literals would not.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        Environment e1("XDG_CONFIG_HOME", unusable), e2("HOME", home.c_str());
        EXPECT_EQ(headless::DefaultRegistryPath(), home + "/.config/fernhold/registry.db");
        EXPECT_TRUE(fs::is_directory(home + "/.config/fernhold"));
    }
    // With neither variable there is no place to derive a path from, so the call raises instead of
    // choosing one.
    Environment e1("XDG_CONFIG_HOME", nullptr), e2("HOME", nullptr);
    EXPECT_THROW(headless::DefaultRegistryPath(), rtl::ERegistryException);
}

}  // namespace
