/*
 * Keeps a registry tree in one SQLite file: reg_keys has a row per key with its parent's id,
 * reg_values a row per value, and the hives are the keys without a parent. A typical operation
 * opens a Transaction, turns the key path into a row id with KeyId and runs a Statement on that
 * id. The operations share two caches, one of prepared statements and one of key ids by path, and
 * Transaction empties the second when its ids may be stale. Inside Batch, batchDepth_ makes
 * operations join the batch's transaction, so that they are committed or undone together.
 */
#include "headless/settings/SqliteRegistryStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace headless {

using rtl::ERegistryException;
using vcl::HKEY;
using vcl::TRegValue;

// Gives the database path and creates its folder if needed: with HOME=/home/me and no usable
// XDG_CONFIG_HOME it is /home/me/.config/fernhold/registry.db. An empty HOME counts as unset.
std::string DefaultRegistryPath() {
    namespace fs = std::filesystem;
    fs::path base;
    // A relative XDG_CONFIG_HOME is no folder by the XDG rules: it is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".config";
    } else {
        throw ERegistryException("Cannot find the settings folder: neither XDG_CONFIG_HOME nor HOME is set");
    }
    fs::path dir = base / "fernhold";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw ERegistryException("Cannot create the settings folder '" + dir.string() + "': " + ec.message());
    return (dir / "registry.db").string();
}

// ---- statements and transactions ----------------------------------------------------

// A query, prepared once per store and kept (settings are read often: every expert's
// load opens the accessor anew). A query already running further up the stack gets a
// copy of its own.
class TSqliteRegistryStore::Statement {
public:
    Statement(const TSqliteRegistryStore& store, const char* sql) : store_(store) {
        auto& cached = store.statements_[sql];
        // InUse keeps a nested call from resetting a statement whose rows an outer call is still
        // reading.
        if (cached.Stmt && !cached.InUse) {
            entry_ = &cached;
            entry_->InUse = true;
            stmt_ = cached.Stmt;
            return;
        }
        // The first statement for a text is prepared for long keeping and goes into the cache. A
        // nested copy gets no entry_, which tells the destructor to finalize it instead of handing
        // it back.
        if (sqlite3_prepare_v3(store.db_, sql, -1, cached.Stmt ? 0 : SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK)
            store.Fail("preparing a query");
        if (!cached.Stmt) {
            cached.Stmt = stmt_;
            entry_ = &cached;
            entry_->InUse = true;
        }
    }
    ~Statement() {
        if (entry_) {
            // A statement left at a row would still count as running, so it is reset before the
            // next user gets it. Clearing the bindings keeps old parameters from reaching that
            // user.
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
            entry_->InUse = false;
        } else {
            sqlite3_finalize(stmt_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, long long v) {
        Check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    Statement& Bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not live until
        // Step.
        Check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindBlob(int i, const std::string& data) {
        // Empty data is bound as a blob of length zero, which the NOT NULL data column accepts.
        Check(data.empty() ? sqlite3_bind_zeroblob(stmt_, i, 0)
                           : sqlite3_bind_blob(stmt_, i, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        store_.Fail("running a query");
    }
    // Needed before binding again in a loop, as FindKey does: SQLite refuses new parameters while
    // a statement is at a row.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    long long Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string Bytes(int col) const {
        const void* p = sqlite3_column_blob(stmt_, col);
        int n = sqlite3_column_bytes(stmt_, col);
        // SQLite gives a null pointer for an empty blob, which becomes an empty string here.
        return p ? std::string(static_cast<const char*>(p), n) : std::string();
    }

private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) store_.Fail("binding a query parameter");
    }
    const TSqliteRegistryStore& store_;
    sqlite3_stmt* stmt_ = nullptr;
    CachedStatement* entry_ = nullptr;
};

// A transaction around one operation; inside Batch the batch's transaction serves.
// Writes take the write lock at the start so that they wait (busy timeout) instead of
// failing when another connection writes.
// Each begins by checking whether another connection has committed since this one last
// looked: then the keys' ids this connection remembers may be gone and are forgotten.
class TSqliteRegistryStore::Transaction {
public:
    Transaction(TSqliteRegistryStore& store, bool write)
        : store_(store), active_(store.batchDepth_ == 0), write_(write) {
        // Within a batch this object does nothing at any point; the transaction opened by Batch
        // decides what happens to the changes.
        if (!active_) return;
        Statement(store_, write ? "BEGIN IMMEDIATE" : "BEGIN").Step();
        // The number changes when another connection commits but not for this connection's own
        // commits, so ids learned from its own writes stay usable.
        Statement version(store_, "PRAGMA data_version");
        if (version.Step() && version.Int(0) != store_.dataVersion_) {
            store_.keyIds_.clear();
            store_.dataVersion_ = version.Int(0);
        }
    }
    // Ends a read, and undoes a write that was not committed.
    ~Transaction() {
        if (!active_) return;
        // Ids of keys made by the writes undone here would name nothing.
        if (write_) store_.keyIds_.clear();
        // An exception must not leave a destructor, so a failure here falls back to a plain call
        // whose result is ignored. The operations declare their statements after the transaction,
        // so those are destroyed, and thereby reset, before this runs.
        try {
            Statement(store_, "ROLLBACK").Step();
        } catch (const ERegistryException&) {
            sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    void Commit() {
        if (!active_) return;
        Statement(store_, "COMMIT").Step();
        // Cleared only once COMMIT has succeeded; if it raises, the destructor still rolls back.
        active_ = false;
    }

private:
    TSqliteRegistryStore& store_;
    bool active_;
    bool write_;
};

// ---- opening and the layout ---------------------------------------------------------

TSqliteRegistryStore::TSqliteRegistryStore(std::string path, TStoreAccess access) : path_(std::move(path)) {
    // A constructor that throws gets no destructor call, so the statements and the connection are
    // released here. The reason arrives as a string of its own, because SQLite's message is lost
    // when the connection closes.
    auto cannotOpen = [&](const std::string& reason) {
        for (auto& [sql, cached] : statements_) sqlite3_finalize(cached.Stmt);
        statements_.clear();
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        throw ERegistryException("Cannot open the settings store '" + path_ + "': " + reason);
    };
    const int flags =
        access == TStoreAccess::saReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) cannotOpen(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // Set before the first statement, so that even the opening reads wait for a lock held
    // elsewhere.
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    if (access == TStoreAccess::saReadOnly) {
        readOnlyReason_ = "it is open for reading only";
    } else if (sqlite3_db_readonly(db_, "main") == 1) {
        // SQLite opens a file the process may not write for reading only.
        readOnlyReason_ = ::access(path_.c_str(), W_OK) != 0 ? std::strerror(errno) : "the file is read-only";
    }
    // The first statement reads the file: a file that is no database fails here.
    rc = sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    // The low byte is SQLite's primary result code; extended codes add their detail above it.
    if (rc != SQLITE_OK && ReadOnly() && ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN)) {
        // A journal file beside it cannot be made (a folder the process may not write,
        // read-only media): the file is read as one that does not change meanwhile.
        sqlite3_close(db_);
        db_ = nullptr;
        // These three characters have a meaning of their own in a URI and are written as % and two
        // hex digits: /a#b becomes file:/a%23b, since # is hex 23. Left as it is, a ? in the path
        // would start the parameters too early.
        std::string uri = "file:";
        for (char c : path_)
            if (c == '%' || c == '?' || c == '#')
                uri += std::string("%") + "0123456789ABCDEF"[(c >> 4) & 15] + "0123456789ABCDEF"[c & 15];
            else
                uri += c;
        rc = sqlite3_open_v2((uri + "?immutable=1").c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) cannotOpen(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        rc = sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) cannotOpen(sqlite3_errmsg(db_));
    // Switching to WAL writes to the file, so a read-only connection leaves the mode as it finds
    // it. In WAL mode readers can go on while another connection writes.
    if (!ReadOnly())
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"})
            if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) cannotOpen(sqlite3_errmsg(db_));
    try {
        Migrate();
    } catch (const ERegistryException& e) {
        // By now the exception has unwound Migrate's statements and transaction, so the cached
        // statements can be finalized.
        cannotOpen(e.Message());
    }
}

std::string TSqliteRegistryStore::WriteRefusal() const {
    return "The settings store '" + path_ + "' cannot be written: " + readOnlyReason_;
}

void TSqliteRegistryStore::RequireWritable() const {
    if (ReadOnly()) throw ERegistryException(WriteRefusal());
}

TSqliteRegistryStore::~TSqliteRegistryStore() {
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so they
    // go first.
    for (auto& [sql, cached] : statements_) sqlite3_finalize(cached.Stmt);
    if (db_) sqlite3_close(db_);
}

// The message is that of the connection's latest call, so this must run before any other call on
// it.
void TSqliteRegistryStore::Fail(const std::string& what) const {
    throw ERegistryException("Settings store '" + path_ + "': " + what + " failed: " + sqlite3_errmsg(db_));
}

void TSqliteRegistryStore::Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(std::string("\"") + sql + "\"");
}

// Brings the file to the current layout or raises. The layout number is kept in user_version,
// which is 0 in a new database.
void TSqliteRegistryStore::Migrate() {
    auto version = [&] {
        // The statement ends with the lambda, so the second call below reads the number afresh.
        Statement q(*this, "PRAGMA user_version");
        return q.Step() ? q.Int(0) : 0;
    };
    if (version() == SchemaVersion) return;
    auto check = [&](long long v) {
        if (v > SchemaVersion)
            throw ERegistryException("the file has layout version " + std::to_string(v) +
                                     ", newer than this program's " + std::to_string(SchemaVersion));
        // Version 0 is also what a database made by some other program usually has. Having no
        // tables tells a new file from such a one, which must not get this store's tables.
        if (v != 0) return;
        Statement tables(*this, "SELECT count(*) FROM sqlite_master");
        if (tables.Step() && tables.Int(0) != 0)
            throw ERegistryException("the file is a database of another kind, not a settings store");
    };
    if (ReadOnly()) {
        // Goes first so that a newer layout or a foreign database is reported as such, and not as
        // an empty store.
        check(version());
        throw ERegistryException("the file holds no settings yet and cannot be written (" + readOnlyReason_ + ")");
    }
    Transaction t(*this, true);
    long long v = version();  // again under the write lock: another process may have made it
    check(v);
    if (v == 0) {
        // The tables, the three hives and the version number are set in one transaction, so a
        // failure halfway leaves the file at version 0 and the next start can try again.
        Exec(
            "CREATE TABLE reg_keys ("
            "  id INTEGER PRIMARY KEY,"
            "  parent INTEGER REFERENCES reg_keys(id),"
            "  name TEXT NOT NULL COLLATE NOCASE,"
            "  UNIQUE (parent, name));"
            "CREATE TABLE reg_values ("
            "  key INTEGER NOT NULL REFERENCES reg_keys(id),"
            "  name TEXT NOT NULL COLLATE NOCASE,"
            "  type INTEGER NOT NULL,"
            "  data BLOB NOT NULL,"
            "  UNIQUE (key, name));"
            "INSERT INTO reg_keys (parent, name) VALUES"
            "  (NULL, 'HKEY_CLASSES_ROOT'), (NULL, 'HKEY_CURRENT_USER'), (NULL, 'HKEY_LOCAL_MACHINE');"
            "PRAGMA user_version = 1;");
    }
    // A later layout adds its step here: if (v == 1) { ...; PRAGMA user_version = 2 }.
    t.Commit();
}

// Gives the key's row id, or -1 when it is missing and `create` is false. Must be called within a
// Transaction, whose check on other connections is what makes a remembered id trustworthy.
long long TSqliteRegistryStore::KeyId(HKEY root, const std::string& key, bool create) {
    auto names = vcl::SplitKeyPath(key);
    // Remembered by the path as the table compares names (ASCII letters without case).
    std::string path = vcl::HiveName(root);
    for (const auto& name : names) {
        path += '\\';
        // HKEY_CURRENT_USER\Software\Foo is remembered as HKEY_CURRENT_USER\SOFTWARE\FOO, so both
        // spellings find the same entry. Other letters stay as they are, since NOCASE tells their
        // cases apart too.
        for (char ch : name) path += ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    if (auto known = keyIds_.find(path); known != keyIds_.end()) return known->second;
    const long long id = FindKey(root, names, create);
    // A missing key is not remembered, because a later call may create it.
    if (id >= 0) keyIds_.emplace(std::move(path), id);
    return id;
}

long long TSqliteRegistryStore::FindKey(HKEY root, const std::vector<std::string>& names, bool create) {
    // A hive's parent is NULL, which no "parent = ?1" matches, so the first step needs a query of
    // its own.
    Statement hive(*this, "SELECT id FROM reg_keys WHERE parent IS NULL AND name = ?1");
    if (!hive.Bind(1, vcl::HiveName(root)).Step()) Fail("finding the hive " + vcl::HiveName(root));
    long long id = hive.Int(0);
    if (names.empty()) return id;
    Statement find(*this, "SELECT id FROM reg_keys WHERE parent = ?1 AND name = ?2");
    for (const auto& name : names) {
        find.Reset();
        if (find.Bind(1, id).Bind(2, name).Step()) {
            id = find.Int(0);
            continue;
        }
        if (!create) return -1;
        // Once one name is missing, the rest are inserted too, each below the row just made:
        // creating A\B\C when only A exists adds B and C and gives C's id.
        Statement insert(*this, "INSERT INTO reg_keys (parent, name) VALUES (?1, ?2)");
        insert.Bind(1, id).Bind(2, name).Step();
        // The id column is an INTEGER PRIMARY KEY and so is the rowid itself.
        id = sqlite3_last_insert_rowid(db_);
    }
    return id;
}

// ---- the store operations -----------------------------------------------------------

bool TSqliteRegistryStore::KeyExists(HKEY root, const std::string& key) {
    Transaction t(*this, false);
    return KeyId(root, key, false) >= 0;
}

void TSqliteRegistryStore::CreateKey(HKEY root, const std::string& key) {
    // Opening the accessor creates its key each time; an existing key takes no write lock.
    if (batchDepth_ == 0 && KeyExists(root, key)) return;
    // Reached for a missing key or inside a batch. A store open for reading only therefore accepts
    // this call for a key it already has, and raises for a new one.
    RequireWritable();
    Transaction t(*this, true);
    // Another connection may have made the key since the check above. KeyId looks again under the
    // write lock and then simply finds it.
    KeyId(root, key, true);
    t.Commit();
}

bool TSqliteRegistryStore::DeleteKey(HKEY root, const std::string& key) {
    // An empty path means the hive itself, which stays.
    if (vcl::SplitKeyPath(key).empty()) return false;
    RequireWritable();
    Transaction t(*this, true);
    long long id = KeyId(root, key, false);
    if (id < 0) return false;
    // Values go before keys because both statements find the subtree through the rows of reg_keys.
    // With the keys deleted first, the values of the subkeys could no longer be found.
    Statement values(
        *this,
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM reg_keys k JOIN sub ON k.parent = sub.id)"
        " DELETE FROM reg_values WHERE key IN sub");
    values.Bind(1, id).Step();
    Statement keys(
        *this,
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM reg_keys k JOIN sub ON k.parent = sub.id)"
        " DELETE FROM reg_keys WHERE id IN sub");
    keys.Bind(1, id).Step();
    keyIds_.clear();  // the key and every key below it are gone
    t.Commit();
    return true;
}

std::vector<std::string> TSqliteRegistryStore::GetKeyNames(HKEY root, const std::string& key) {
    std::vector<std::string> out;
    Transaction t(*this, false);
    long long id = KeyId(root, key, false);
    if (id < 0) return out;
    // The name column's NOCASE collation applies here too, so "b" comes after "A" and before "C".
    Statement q(*this, "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY name");
    q.Bind(1, id);
    while (q.Step()) out.push_back(q.Bytes(0));
    return out;
}

std::vector<std::string> TSqliteRegistryStore::GetValueNames(HKEY root, const std::string& key) {
    std::vector<std::string> out;
    Transaction t(*this, false);
    long long id = KeyId(root, key, false);
    if (id < 0) return out;
    // A new value gets a rowid above the existing ones, so this is the order in which the values
    // were first written.
    Statement q(*this, "SELECT name FROM reg_values WHERE key = ?1 ORDER BY rowid");
    q.Bind(1, id);
    while (q.Step()) out.push_back(q.Bytes(0));
    return out;
}

// A missing key and a missing value both give nullopt, while a stored type code this program does
// not know raises.
std::optional<TRegValue> TSqliteRegistryStore::ReadValue(HKEY root, const std::string& key, const std::string& name) {
    Transaction t(*this, false);
    long long id = KeyId(root, key, false);
    if (id < 0) return std::nullopt;
    Statement q(*this, "SELECT type, data FROM reg_values WHERE key = ?1 AND name = ?2");
    if (!q.Bind(1, id).Bind(2, name).Step()) return std::nullopt;
    vcl::TRegDataType type = vcl::RegDataTypeOf(static_cast<uint32_t>(q.Int(0)));
    if (type == vcl::rdUnknown)
        throw ERegistryException("Settings store '" + path_ + "': value '" + name + "' has an unknown type " +
                                 std::to_string(q.Int(0)));
    return TRegValue::FromRaw(type, q.Bytes(1));
}

void TSqliteRegistryStore::WriteValue(HKEY root, const std::string& key, const std::string& name,
                                      const TRegValue& value) {
    std::string data = value.RawData();  // raises for a value without a type
    RequireWritable();
    Transaction t(*this, true);
    long long id = KeyId(root, key, false);
    // Writing does not create the key; callers make it first with CreateKey.
    if (id < 0) throw ERegistryException("Registry key '" + vcl::HiveName(root) + "\\" + key + "' does not exist");
    // Updating in place keeps the row and its rowid, so an overwritten value keeps its position in
    // GetValueNames.
    Statement q(*this,
                "INSERT INTO reg_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4)"
                " ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    q.Bind(1, id).Bind(2, name).Bind(3, static_cast<long long>(vcl::RegTypeCode(value.Type))).BindBlob(4, data).Step();
    t.Commit();
}

bool TSqliteRegistryStore::DeleteValue(HKEY root, const std::string& key, const std::string& name) {
    RequireWritable();
    Transaction t(*this, true);
    long long id = KeyId(root, key, false);
    if (id < 0) return false;
    Statement q(*this, "DELETE FROM reg_values WHERE key = ?1 AND name = ?2");
    q.Bind(1, id).Bind(2, name).Step();
    // Counts the rows the DELETE removed: 1 if the value was there, as (key, name) is unique, else
    // 0.
    bool deleted = sqlite3_changes(db_) > 0;
    t.Commit();
    return deleted;
}

void TSqliteRegistryStore::Batch(const std::function<void()>& changes) {
    RequireWritable();
    Transaction t(*this, true);
    // Raised only after the transaction has begun: with the depth already at 1, Transaction would
    // take itself for a nested one and begin nothing.
    ++batchDepth_;
    try {
        changes();
    } catch (...) {
        // The depth must drop before the exception goes on, or later operations would run without
        // a transaction. Leaving the function then destroys `t`, which rolls back and forgets the
        // remembered ids.
        --batchDepth_;
        throw;
    }
    --batchDepth_;
    t.Commit();
}

}  // namespace headless
