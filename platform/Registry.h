// Registry: the settings registry and the class library's accessors to it.
//
// The process provides the store (TRegistryStore): hives of keys, each key holding
// subkeys and typed, named values. Key and value names are compared without regard to
// the letter case of A-Z and kept as first written. Subkeys are listed in name order,
// values in the order they were first written. TRegistry and TRegIniFile reach the store
// that SetRegistryStore installed; they hold no data of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

namespace vcl {

using HKEY = uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// "HKEY_CURRENT_USER" for HKEY_CURRENT_USER; ERegistryException for a handle that is no hive.
std::string HiveName(HKEY root);
// The hive named (letter case ignored), or nothing.
std::optional<HKEY> HiveFromName(std::string_view name);

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdMultiString };

// The system's numbers of the value types (REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3,
// REG_DWORD = 4, REG_MULTI_SZ = 7); rdUnknown for any other number.
uint32_t RegTypeCode(TRegDataType type);
TRegDataType RegDataTypeOf(uint32_t code);

// A typed value. Only the member of its type is meaningful.
struct TRegValue {
    TRegDataType Type = rdUnknown;
    std::string Text;                  // rdString, rdExpandString
    uint32_t Dword = 0;                // rdInteger
    std::string Bytes;                 // rdBinary
    std::vector<std::string> Strings;  // rdMultiString

    static TRegValue String(std::string text);
    static TRegValue ExpandString(std::string text);
    static TRegValue Integer(uint32_t value);
    static TRegValue Binary(std::string bytes);
    static TRegValue MultiString(std::vector<std::string> strings);

    // The data bytes as the system registry holds them: strings with their terminating
    // NUL, a multi-string as NUL-terminated items plus one more NUL, a dword in four
    // little-endian bytes. FromRaw reads them back (rdUnknown raises ERegistryException).
    std::string RawData() const;
    static TRegValue FromRaw(TRegDataType type, std::string_view data);

    friend bool operator==(const TRegValue& a, const TRegValue& b);
};

// A key path split at "\" into its names. One leading and one trailing "\" are ignored;
// an empty name inside the path raises ERegistryException. "" is the hive itself.
std::vector<std::string> SplitKeyPath(std::string_view path);

// The settings store. Paths are relative to the hive. Read operations on a missing key
// answer nothing (false, an empty list, no value); writing a value into a missing key
// raises ERegistryException, as do failures of the medium.
class TRegistryStore {
public:
    virtual ~TRegistryStore() = default;

    virtual bool KeyExists(HKEY root, const std::string& key) = 0;
    // Creates the key and every missing parent; an existing key is left as it is.
    virtual void CreateKey(HKEY root, const std::string& key) = 0;
    // Deletes the key with all its subkeys and values; false when it did not exist.
    // A hive cannot be deleted (false).
    virtual bool DeleteKey(HKEY root, const std::string& key) = 0;
    virtual std::vector<std::string> GetKeyNames(HKEY root, const std::string& key) = 0;
    virtual std::vector<std::string> GetValueNames(HKEY root, const std::string& key) = 0;
    virtual std::optional<TRegValue> ReadValue(HKEY root, const std::string& key, const std::string& name) = 0;
    // Replaces a value of that name (keeping the name as first written) or adds one.
    virtual void WriteValue(HKEY root, const std::string& key, const std::string& name, const TRegValue& value) = 0;
    virtual bool DeleteValue(HKEY root, const std::string& key, const std::string& name) = 0;

    // Runs `changes` so that either all of the writes it makes take effect or, when it
    // raises, none do (a store that cannot fail part-way just runs it).
    virtual void Batch(const std::function<void()>& changes) { changes(); }
};

// Installs the process's store (not owned; nullptr removes it) and reaches it.
void SetRegistryStore(TRegistryStore* store);
TRegistryStore* RegistryStore();

// Installs a store for its lifetime, then puts back the one installed before.
class TInstalledRegistryStore {
public:
    explicit TInstalledRegistryStore(TRegistryStore& store) : previous_(RegistryStore()) { SetRegistryStore(&store); }
    ~TInstalledRegistryStore() { SetRegistryStore(previous_); }
    TInstalledRegistryStore(const TInstalledRegistryStore&) = delete;
    TInstalledRegistryStore& operator=(const TInstalledRegistryStore&) = delete;

private:
    TRegistryStore* previous_;
};

// A store held in memory, for tests and for runs that keep no settings.
class TMemoryRegistryStore : public TRegistryStore {
public:
    TMemoryRegistryStore();
    ~TMemoryRegistryStore() override;

    bool KeyExists(HKEY root, const std::string& key) override;
    void CreateKey(HKEY root, const std::string& key) override;
    bool DeleteKey(HKEY root, const std::string& key) override;
    std::vector<std::string> GetKeyNames(HKEY root, const std::string& key) override;
    std::vector<std::string> GetValueNames(HKEY root, const std::string& key) override;
    std::optional<TRegValue> ReadValue(HKEY root, const std::string& key, const std::string& name) override;
    void WriteValue(HKEY root, const std::string& key, const std::string& name, const TRegValue& value) override;
    bool DeleteValue(HKEY root, const std::string& key, const std::string& name) override;

private:
    struct Node;
    Node* Find(HKEY root, const std::string& key);
    std::unique_ptr<Node> hives_[3];
};

// The class library's registry accessor. It starts on HKEY_CURRENT_USER with no key
// open. A key path that begins with "\" is absolute (from the root key); any other is
// relative to the open key, or to the root key when none is open. Value operations act
// on the open key. Every operation that reaches the store raises ERegistryException
// when no store is installed.
class TRegistry : public rtl::TObject {
    FH_CLASSINFO(TRegistry, rtl::TObject)
public:
    TRegistry();
    ~TRegistry() override;

    HKEY RootKey() const { return rootKey_; }
    void SetRootKey(HKEY root);  // closes the open key
    // The open key's path below the root key, its names joined by "\" ("" when none is open).
    const std::string& CurrentPath() const { return currentPath_; }

    // Opens the key; with `canCreate` a missing key (and its parents) is created first.
    // False when the key does not exist or the path is not a valid key path.
    bool OpenKey(const std::string& key, bool canCreate);
    // Opens an existing key for reading: writes and value deletions on it then fail.
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool CreateKey(const std::string& key);
    bool KeyExists(const std::string& key);
    bool DeleteKey(const std::string& key);  // with its subtree
    bool HasSubKeys();
    void GetKeyNames(rtl::TStrings* strings);    // clears the list, then the open key's subkeys
    void GetValueNames(rtl::TStrings* strings);  // clears the list, then the open key's value names

    bool ValueExists(const std::string& name);
    TRegDataType GetDataType(const std::string& name);  // rdUnknown when there is no such value
    int GetDataSize(const std::string& name);           // bytes of the data as stored; -1 when absent
    bool DeleteValue(const std::string& name);

    // Reading a value that is absent raises "Failed to get data for '<name>'"; one of
    // another type "Invalid data type for '<name>'". Writing without an open key, or to
    // a key opened read-only, raises "Failed to set data for '<name>'".
    std::string ReadString(const std::string& name);  // a string or expand string
    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    int32_t ReadInteger(const std::string& name);  // a dword, as a signed 32-bit number
    void WriteInteger(const std::string& name, int32_t value);
    bool ReadBool(const std::string& name);  // a dword; anything but 0 is true
    void WriteBool(const std::string& name, bool value);
    // Copies binary data into `buffer`; a buffer smaller than the data is an invalid data type.
    int ReadBinaryData(const std::string& name, void* buffer, int bufSize);
    void WriteBinaryData(const std::string& name, const void* buffer, int bufSize);

protected:
    struct KeyState {
        bool Open;
        bool ReadOnly;
        std::string Path;
    };
    KeyState SaveKey() const { return {open_, readOnly_, currentPath_}; }
    void RestoreKey(KeyState state);
    std::vector<std::string> ValueNames();  // of the open key, in the store's order

private:
    TRegistryStore& Store() const;
    std::optional<std::string> Resolve(const std::string& key) const;
    std::optional<TRegValue> Read(const std::string& name);
    void Write(const std::string& name, const TRegValue& value);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    bool open_ = false;
    bool readOnly_ = false;
    std::string currentPath_;
};

// The INI-style form of the accessor: created on a key path (below HKEY_CURRENT_USER),
// which it opens, creating it when missing. Sections are subkeys of that key ("" is the
// key itself), idents are value names. Integers and booleans are stored as strings
// ("32833", "1" / "0"); integers are read back from a string or a dword value. A value
// or section that is absent, and a string that is not a number, read as the default.
class TRegIniFile : public TRegistry {
    FH_CLASSINFO(TRegIniFile, TRegistry)
public:
    explicit TRegIniFile(const std::string& fileName);
    ~TRegIniFile() override;
    const std::string& FileName() const { return fileName_; }

    using TRegistry::DeleteKey;
    using TRegistry::ReadBool;
    using TRegistry::ReadInteger;
    using TRegistry::ReadString;
    using TRegistry::WriteBool;
    using TRegistry::WriteInteger;
    using TRegistry::WriteString;

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def);
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t def);
    void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
    bool ReadBool(const std::string& section, const std::string& ident, bool def);
    void WriteBool(const std::string& section, const std::string& ident, bool value);

    void ReadSection(const std::string& section, rtl::TStrings* strings);        // the value names
    void ReadSections(rtl::TStrings* strings);                                   // the subkeys
    void ReadSectionValues(const std::string& section, rtl::TStrings* strings);  // "name=value" lines
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);  // deletes one value

private:
    // Runs `f` with the section's key open (created first when `create`); false when the
    // section does not exist. The previously open key is open again afterwards.
    template <class F>
    bool InSection(const std::string& section, bool create, F&& f);

    std::string fileName_;
};

}  // namespace vcl
