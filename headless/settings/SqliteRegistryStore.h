// The headless IDE's settings store: an embedded SQLite database file.
//
// Two tables: keys (parent, name) and values (key, name, type, data), names compared
// without regard to letter case and unique per parent. Every write is one transaction,
// committed to disk (WAL journal, synchronous=FULL) before the call returns, so a process
// that dies afterwards loses nothing it wrote. Other processes may use the same file at
// the same time; a write waits for theirs to finish (busy timeout).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Registry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace headless {

// $XDG_CONFIG_HOME/fernhold/registry.db, else $HOME/.config/fernhold/registry.db; the
// folders are created. ERegistryException when neither variable gives a folder.
std::string DefaultRegistryPath();

// How a store file is opened: for reading and writing (created when missing; a file the
// process may not write is then open for reading only), or for reading only.
enum class TStoreAccess { saReadWrite, saReadOnly };

class TSqliteRegistryStore : public vcl::TRegistryStore {
public:
    // The layout version kept in the file's user_version.
    static constexpr int SchemaVersion = 1;
    static constexpr int BusyTimeoutMs = 5000;

    // Opens the database file; for reading and writing it is created (not its folder)
    // when missing. A file that cannot be opened or is not a settings database raises
    // ERegistryException naming the path and the reason.
    explicit TSqliteRegistryStore(std::string path, TStoreAccess access = TStoreAccess::saReadWrite);
    ~TSqliteRegistryStore() override;
    TSqliteRegistryStore(const TSqliteRegistryStore&) = delete;
    TSqliteRegistryStore& operator=(const TSqliteRegistryStore&) = delete;

    const std::string& Path() const { return path_; }
    // A store open for reading only answers every read; every write (a key that is
    // missing, a value, a deletion, a batch) raises ERegistryException with
    // WriteRefusal(), before anything is tried.
    bool ReadOnly() const { return !readOnlyReason_.empty(); }
    // "The settings store '<path>' cannot be written: <reason>".
    std::string WriteRefusal() const;

    bool KeyExists(vcl::HKEY root, const std::string& key) override;
    void CreateKey(vcl::HKEY root, const std::string& key) override;
    bool DeleteKey(vcl::HKEY root, const std::string& key) override;
    std::vector<std::string> GetKeyNames(vcl::HKEY root, const std::string& key) override;
    std::vector<std::string> GetValueNames(vcl::HKEY root, const std::string& key) override;
    std::optional<vcl::TRegValue> ReadValue(vcl::HKEY root, const std::string& key, const std::string& name) override;
    void WriteValue(vcl::HKEY root, const std::string& key, const std::string& name,
                    const vcl::TRegValue& value) override;
    bool DeleteValue(vcl::HKEY root, const std::string& key, const std::string& name) override;
    // All writes of `changes` in one transaction.
    void Batch(const std::function<void()>& changes) override;

private:
    class Statement;
    class Transaction;

    void Exec(const char* sql);
    [[noreturn]] void Fail(const std::string& what) const;
    void RequireWritable() const;
    void Migrate();
    // The id of the key, or -1 when it does not exist (with `create`, made first).
    long long KeyId(vcl::HKEY root, const std::string& key, bool create);
    long long FindKey(vcl::HKEY root, const std::vector<std::string>& names, bool create);

    struct CachedStatement {
        sqlite3_stmt* Stmt = nullptr;
        bool InUse = false;
    };

    std::string path_;
    std::string readOnlyReason_;  // why no write is taken; "" when writes are
    sqlite3* db_ = nullptr;
    // By the address of the query's text: every query is a literal of this file.
    mutable std::unordered_map<const char*, CachedStatement> statements_;
    int batchDepth_ = 0;
    // The ids of keys found, by their path in upper case: valid while no other
    // connection commits (PRAGMA data_version stays), cleared by a deletion of keys and
    // by a write transaction that is undone.
    std::unordered_map<std::string, long long> keyIds_;
    long long dataVersion_ = -1;
};

}  // namespace headless
