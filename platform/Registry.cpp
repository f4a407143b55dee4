/*
 * Reads and writes registry-style settings through an exchangeable store, which here can be a tree
 * held in memory. TRegistry keeps a root key, an open path and a read-only flag; it turns a
 * caller's key into a path from the hive and passes path and value name to the installed store.
 * Its typed reads and writes go through Read and Write, which need a key opened beforehand.
 * TRegIniFile adds ini-style sections by opening a sub-key for one operation and then putting the
 * previous key back. A store must be installed before the first key is opened.
 */
#include "Registry.h"

#include <algorithm>
#include <cstring>

namespace vcl {

namespace {

using rtl::ERegistryException;

// Names compare as the registry compares them: A-Z and a-z alike, every other byte as it is.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Orders names by their folded bytes, a prefix before the longer name: "App" equals "aPP", and
// "App" comes before "Apple". The sorted child lists of the memory store depend on this order, so
// a change here must keep it consistent with SameName.
int CompareNames(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(static_cast<unsigned char>(a[i])), y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Unequal lengths can never match, so the size test spares the byte loop.
bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNames(a, b) == 0; }

// The inverse of SplitKeyPath: {"Software", "App"} gives "Software\App", with no outer backslash.
// An empty list gives the empty path, which means the hive itself.
std::string JoinPath(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += '\\';
        out += n;
    }
    return out;
}

// Shared by the TRegistry objects and not owned: nothing here frees it, so the installer must keep
// the store alive while it is installed.
TRegistryStore* g_store = nullptr;

// Replaces the list's lines with `lines`, as one change of the list.
void Fill(rtl::TStrings* strings, const std::vector<std::string>& lines) {
    strings->BeginUpdate();
    try {
        strings->Clear();
        for (const auto& l : lines) strings->Add(l);
    } catch (...) {
        // BeginUpdate must be matched on the failure path too, or the list would stay in its
        // updating state.
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

}  // namespace

// ---- hives, types and values ------------------------------------------------------

namespace {
struct HiveEntry {
    HKEY Key;
    const char* Name;
};
// The position in this table is also the index into the memory store's hives_, so the two must
// stay equally long.
constexpr HiveEntry kHives[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
};
// Gives the table position of a root key. Raising for an unknown root means callers can use the
// result as an index without checking it.
int HiveIndex(HKEY root) {
    for (int i = 0; i < 3; ++i)
        if (kHives[i].Key == root) return i;
    throw ERegistryException("Invalid registry root key " + std::to_string(root));
}
}  // namespace

std::string HiveName(HKEY root) { return kHives[HiveIndex(root)].Name; }

// Accepts the full names in the table, in either letter case; an abbreviation such as "HKLM" gives
// no value.
std::optional<HKEY> HiveFromName(std::string_view name) {
    for (const auto& h : kHives)
        if (SameName(name, h.Name)) return h.Key;
    return std::nullopt;
}

// The codes are those Windows uses: REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD and REG_MULTI_SZ.
// RegDataTypeOf must remain the exact inverse. An unknown type gives 0, which maps back to
// rdUnknown.
uint32_t RegTypeCode(TRegDataType type) {
    switch (type) {
        case rdString: return 1;
        case rdExpandString: return 2;
        case rdBinary: return 3;
        case rdInteger: return 4;
        case rdMultiString: return 7;
        case rdUnknown: break;
    }
    return 0;
}

TRegDataType RegDataTypeOf(uint32_t code) {
    switch (code) {
        case 1: return rdString;
        case 2: return rdExpandString;
        case 3: return rdBinary;
        case 4: return rdInteger;
        case 7: return rdMultiString;
        default: return rdUnknown;
    }
}

// The factories set the type together with the one payload field that belongs to it; RawData and
// the comparison look at no other field.
TRegValue TRegValue::String(std::string text) {
    TRegValue v;
    v.Type = rdString;
    v.Text = std::move(text);
    return v;
}
TRegValue TRegValue::ExpandString(std::string text) {
    TRegValue v;
    v.Type = rdExpandString;
    v.Text = std::move(text);
    return v;
}
TRegValue TRegValue::Integer(uint32_t value) {
    TRegValue v;
    v.Type = rdInteger;
    v.Dword = value;
    return v;
}
TRegValue TRegValue::Binary(std::string bytes) {
    TRegValue v;
    v.Type = rdBinary;
    v.Bytes = std::move(bytes);
    return v;
}
TRegValue TRegValue::MultiString(std::vector<std::string> strings) {
    TRegValue v;
    v.Type = rdMultiString;
    v.Strings = std::move(strings);
    return v;
}

// Encodes the value as the bytes the registry would hold. Text gets one closing NUL, so "ab" takes
// three bytes. FromRaw reads the same layout back.
std::string TRegValue::RawData() const {
    switch (Type) {
        case rdString:
        case rdExpandString: return Text + '\0';
        case rdInteger: {
            std::string d(4, '\0');
            // Lowest byte first whatever the machine's byte order: 0x01020304 becomes the bytes 04
            // 03 02 01.
            for (int i = 0; i < 4; ++i) d[i] = static_cast<char>((Dword >> (8 * i)) & 0xff);
            return d;
        }
        case rdBinary: return Bytes;
        case rdMultiString: {
            std::string d;
            // Each string carries its own NUL and one more ends the list: {"a", "b"} becomes a,
            // NUL, b, NUL, NUL.
            for (const auto& s : Strings) d += s + '\0';
            return d + '\0';
        }
        case rdUnknown: break;
    }
    throw ERegistryException("Invalid registry data type");
}

// Decodes registry bytes of a known type. It tolerates text without a closing NUL, but raises for
// an integer that is not four bytes long and for an unknown type.
TRegValue TRegValue::FromRaw(TRegDataType type, std::string_view data) {
    switch (type) {
        case rdString:
        case rdExpandString: {
            // Just one NUL is dropped, so further NULs at the end remain part of the text.
            if (!data.empty() && data.back() == '\0') data.remove_suffix(1);
            TRegValue v = type == rdString ? String(std::string(data)) : ExpandString(std::string(data));
            return v;
        }
        case rdInteger: {
            if (data.size() != 4)
                throw ERegistryException("Invalid dword data: " + std::to_string(data.size()) + " bytes");
            uint32_t d = 0;
            // Starts at the last byte, which is the most significant one, and shifts the earlier
            // ones in below it. The unsigned cast keeps bytes above 0x7f from being sign-extended.
            for (int i = 3; i >= 0; --i) d = (d << 8) | static_cast<unsigned char>(data[i]);
            return Integer(d);
        }
        case rdBinary: return Binary(std::string(data));
        case rdMultiString: {
            std::vector<std::string> items;
            // The list ends with an extra NUL; an empty list is that NUL alone.
            if (data.size() >= 2 && data.ends_with(std::string_view("\0\0", 2)))
                data.remove_suffix(1);
            else if (data == std::string_view("\0", 1))
                data = {};
            // What is left is a run of NUL-ended strings. After a, NUL, b, NUL the loop yields "a"
            // and "b"; a last string without its NUL is still taken. Two NULs alone were cut to
            // one above and so give a list with one empty string.
            while (!data.empty()) {
                size_t end = data.find('\0');
                items.emplace_back(data.substr(0, end));
                data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
            }
            return MultiString(std::move(items));
        }
        case rdUnknown: break;
    }
    throw ERegistryException("Invalid registry data type");
}

// The type counts as well as the content: a string and an expand string with the same text differ.
// Two values of unknown type are equal, whatever their fields hold.
bool operator==(const TRegValue& a, const TRegValue& b) {
    if (a.Type != b.Type) return false;
    switch (a.Type) {
        case rdString:
        case rdExpandString: return a.Text == b.Text;
        case rdInteger: return a.Dword == b.Dword;
        case rdBinary: return a.Bytes == b.Bytes;
        case rdMultiString: return a.Strings == b.Strings;
        case rdUnknown: break;
    }
    return true;
}

// Splits a key path into names. One backslash at either end is ignored, so "\Software\App\" gives
// "Software" and "App", while "" and "\" give no names and so mean the hive. An empty name in the
// middle raises ERegistryException.
std::vector<std::string> SplitKeyPath(std::string_view path) {
    std::vector<std::string> names;
    if (path.starts_with('\\')) path.remove_prefix(1);
    if (path.ends_with('\\')) path.remove_suffix(1);
    if (path.empty()) return names;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string_view name =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (name.empty()) throw ERegistryException("Invalid registry key path '" + std::string(path) + "'");
        names.emplace_back(name);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return names;
}

void SetRegistryStore(TRegistryStore* store) { g_store = store; }
TRegistryStore* RegistryStore() { return g_store; }

// ---- the memory store ---------------------------------------------------------------

struct TMemoryRegistryStore::Node {
    // Keeps the spelling used when the key was created; look-ups ignore letter case.
    std::string Name;
    // The order is what makes the binary search in LowerBound valid, so insert only at the
    // position it returns. A node owns its children, and erasing one frees its whole subtree.
    std::vector<std::unique_ptr<Node>> Keys;                // in name order
    std::vector<std::pair<std::string, TRegValue>> Values;  // in order of first writing

    // LowerBound gives the first name not below the one sought, which may be a different name,
    // hence the second comparison.
    Node* Child(std::string_view name) {
        auto it = LowerBound(name);
        return it != Keys.end() && SameName((*it)->Name, name) ? it->get() : nullptr;
    }
    std::vector<std::unique_ptr<Node>>::iterator LowerBound(std::string_view name) {
        return std::lower_bound(Keys.begin(), Keys.end(), name, [](const std::unique_ptr<Node>& n, std::string_view s) {
            return CompareNames(n->Name, s) < 0;
        });
    }
    // The pointer refers into the vector: adding or erasing a value of this node may invalidate
    // it.
    std::pair<std::string, TRegValue>* Value(std::string_view name) {
        for (auto& v : Values)
            if (SameName(v.first, name)) return &v;
        return nullptr;
    }
};

// The hive nodes exist from the start, which lets Find and CreateKey begin their walk without a
// null check.
TMemoryRegistryStore::TMemoryRegistryStore() {
    for (auto& h : hives_) h = std::make_unique<Node>();
}
TMemoryRegistryStore::~TMemoryRegistryStore() = default;

// Walks down one name at a time and gives nullptr at the first missing one. An empty path gives
// the hive's node. A bad root or a malformed path raises instead.
TMemoryRegistryStore::Node* TMemoryRegistryStore::Find(HKEY root, const std::string& key) {
    Node* node = hives_[HiveIndex(root)].get();
    for (const auto& name : SplitKeyPath(key))
        if (!(node = node->Child(name))) return nullptr;
    return node;
}

bool TMemoryRegistryStore::KeyExists(HKEY root, const std::string& key) { return Find(root, key) != nullptr; }

// Creates the missing keys along the path. Keys already there keep their spelling and content, so
// repeating the call changes nothing.
void TMemoryRegistryStore::CreateKey(HKEY root, const std::string& key) {
    Node* node = hives_[HiveIndex(root)].get();
    for (const auto& name : SplitKeyPath(key)) {
        auto it = node->LowerBound(name);
        if (it == node->Keys.end() || !SameName((*it)->Name, name)) {
            auto child = std::make_unique<Node>();
            child->Name = name;
            // Inserting at the lower bound keeps the children sorted. The iterator is taken anew
            // because the insertion may move the vector's storage; the nodes themselves stay where
            // they are.
            it = node->Keys.insert(it, std::move(child));
        }
        node = it->get();
    }
}

// Removes the key with its values and sub-keys. The search goes to the parent, since that is where
// the owning pointer lives. An empty path is refused because a hive has no parent to be erased
// from.
bool TMemoryRegistryStore::DeleteKey(HKEY root, const std::string& key) {
    auto names = SplitKeyPath(key);
    if (names.empty()) return false;
    std::string leaf = names.back();
    names.pop_back();
    Node* parent = Find(root, JoinPath(names));
    if (!parent) return false;
    auto it = parent->LowerBound(leaf);
    if (it == parent->Keys.end() || !SameName((*it)->Name, leaf)) return false;
    parent->Keys.erase(it);
    return true;
}

// A missing key gives an empty list, just like a key without sub-keys; KeyExists tells them apart.
std::vector<std::string> TMemoryRegistryStore::GetKeyNames(HKEY root, const std::string& key) {
    std::vector<std::string> out;
    if (Node* node = Find(root, key))
        for (const auto& k : node->Keys) out.push_back(k->Name);
    return out;
}

std::vector<std::string> TMemoryRegistryStore::GetValueNames(HKEY root, const std::string& key) {
    std::vector<std::string> out;
    if (Node* node = Find(root, key))
        for (const auto& v : node->Values) out.push_back(v.first);
    return out;
}

std::optional<TRegValue> TMemoryRegistryStore::ReadValue(HKEY root, const std::string& key, const std::string& name) {
    Node* node = Find(root, key);
    auto* v = node ? node->Value(name) : nullptr;
    if (!v) return std::nullopt;
    return v->second;
}

// The key must exist already, as writing does not create it. Overwriting a value may change its
// type but keeps its position and the spelling of its name.
void TMemoryRegistryStore::WriteValue(HKEY root, const std::string& key, const std::string& name,
                                      const TRegValue& value) {
    // An unknown type has no raw form, and GetDataType uses it to report an absent value, so it
    // must not be stored.
    if (value.Type == rdUnknown) throw ERegistryException("Invalid registry data type for '" + name + "'");
    Node* node = Find(root, key);
    if (!node) throw ERegistryException("Registry key '" + HiveName(root) + "\\" + key + "' does not exist");
    if (auto* v = node->Value(name))
        v->second = value;
    else
        node->Values.emplace_back(name, value);
}

bool TMemoryRegistryStore::DeleteValue(HKEY root, const std::string& key, const std::string& name) {
    Node* node = Find(root, key);
    if (!node) return false;
    auto it =
        std::find_if(node->Values.begin(), node->Values.end(), [&](const auto& v) { return SameName(v.first, name); });
    if (it == node->Values.end()) return false;
    node->Values.erase(it);
    return true;
}

// ---- TRegistry ------------------------------------------------------------------------

TRegistry::TRegistry() = default;

// Looks the store up on each call rather than keeping it, so a store installed later takes effect
// for existing objects too.
TRegistryStore& TRegistry::Store() const {
    if (!g_store) throw ERegistryException("The registry is not available: no settings store is installed");
    return *g_store;
}

void TRegistry::SetRootKey(HKEY root) {
    // The open path is relative to the old hive and would name a different key under the new one.
    CloseKey();
    rootKey_ = root;
}

// Turns a caller's key into a path from the hive without outer backslashes. With "Software\App"
// open, "Recent" gives "Software\App\Recent", "\Other" gives "Other" and "" gives the open key
// itself. A malformed path gives no value instead of an exception.
std::optional<std::string> TRegistry::Resolve(const std::string& key) const {
    std::string path = key;
    if (!key.starts_with('\\') && open_ && !currentPath_.empty()) path = currentPath_ + "\\" + key;
    try {
        return JoinPath(SplitKeyPath(path));
    } catch (const ERegistryException&) {
        return std::nullopt;
    }
}

// The object's state changes only after the store has succeeded, so a failed open leaves the
// previous key open. InSection relies on this when it returns without restoring.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    TRegistryStore& store = Store();
    auto path = Resolve(key);
    if (!path) return false;
    if (canCreate)
        store.CreateKey(rootKey_, *path);
    else if (!store.KeyExists(rootKey_, *path))
        return false;
    open_ = true;
    readOnly_ = false;
    currentPath_ = *path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    if (!OpenKey(key, false)) return false;
    // Set after OpenKey, which clears the flag. Write and DeleteValue are the calls that test it.
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey() {
    open_ = false;
    readOnly_ = false;
    currentPath_.clear();
}

// Puts the saved fields back without asking the store. The root key is not part of what is
// restored, so it must not change between saving and restoring.
void TRegistry::RestoreKey(KeyState state) {
    open_ = state.Open;
    readOnly_ = state.ReadOnly;
    currentPath_ = std::move(state.Path);
}

// Creates the key without opening it; the open key stays as it was. A path that resolves to the
// hive itself gives false.
bool TRegistry::CreateKey(const std::string& key) {
    TRegistryStore& store = Store();
    auto path = Resolve(key);
    if (!path || path->empty()) return false;
    store.CreateKey(rootKey_, *path);
    return true;
}

bool TRegistry::KeyExists(const std::string& key) {
    TRegistryStore& store = Store();
    auto path = Resolve(key);
    return path && store.KeyExists(rootKey_, *path);
}

// The open key is held as a path only, so it stays set even when the key it names is deleted here.
bool TRegistry::DeleteKey(const std::string& key) {
    TRegistryStore& store = Store();
    auto path = Resolve(key);
    return path && store.DeleteKey(rootKey_, *path);
}

// With no key open this answers false before Store() is reached, so it does not raise for a
// missing store in that case.
bool TRegistry::HasSubKeys() { return open_ && !Store().GetKeyNames(rootKey_, currentPath_).empty(); }

void TRegistry::GetKeyNames(rtl::TStrings* strings) {
    TRegistryStore& store = Store();
    // With no key open the list is still filled, from nothing, which removes its old lines.
    Fill(strings, open_ ? store.GetKeyNames(rootKey_, currentPath_) : std::vector<std::string>());
}

std::vector<std::string> TRegistry::ValueNames() {
    TRegistryStore& store = Store();
    return open_ ? store.GetValueNames(rootKey_, currentPath_) : std::vector<std::string>();
}

void TRegistry::GetValueNames(rtl::TStrings* strings) { Fill(strings, ValueNames()); }

// No open key and no such value both give an empty result; only a missing store raises here.
std::optional<TRegValue> TRegistry::Read(const std::string& name) {
    TRegistryStore& store = Store();
    if (!open_) return std::nullopt;
    return store.ReadValue(rootKey_, currentPath_, name);
}

// The typed writers end here, so this is the one place that enforces an open, writable key for
// them. DeleteValue answers false in the same situation instead of raising.
void TRegistry::Write(const std::string& name, const TRegValue& value) {
    TRegistryStore& store = Store();
    if (!open_ || readOnly_) throw ERegistryException("Failed to set data for '" + name + "'");
    store.WriteValue(rootKey_, currentPath_, name, value);
}

bool TRegistry::ValueExists(const std::string& name) { return Read(name).has_value(); }

TRegDataType TRegistry::GetDataType(const std::string& name) {
    auto v = Read(name);
    return v ? v->Type : rdUnknown;
}

// Counts the encoded bytes, closing NULs included: the string "abc" has size 4. An absent value
// gives -1, which keeps it apart from an empty binary value of size 0.
int TRegistry::GetDataSize(const std::string& name) {
    auto v = Read(name);
    return v ? static_cast<int>(v->RawData().size()) : -1;
}

bool TRegistry::DeleteValue(const std::string& name) {
    TRegistryStore& store = Store();
    if (!open_ || readOnly_) return false;
    return store.DeleteValue(rootKey_, currentPath_, name);
}

namespace {
// Checks a value read for one of two accepted types; a caller that accepts one type passes it
// twice. Absent and wrongly typed values raise different messages.
TRegValue Expect(std::optional<TRegValue> v, const std::string& name, TRegDataType a, TRegDataType b) {
    if (!v) throw ERegistryException("Failed to get data for '" + name + "'");
    if (v->Type != a && v->Type != b) throw ERegistryException("Invalid data type for '" + name + "'");
    return std::move(*v);
}
}  // namespace

// An expand string comes back as stored, with its variable references not replaced.
std::string TRegistry::ReadString(const std::string& name) {
    return Expect(Read(name), name, rdString, rdExpandString).Text;
}
void TRegistry::WriteString(const std::string& name, const std::string& value) {
    Write(name, TRegValue::String(value));
}
void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
    Write(name, TRegValue::ExpandString(value));
}

// The stored 32 bits are reinterpreted as signed: 0xFFFFFFFF reads as -1, which is also how
// WriteInteger stores -1.
int32_t TRegistry::ReadInteger(const std::string& name) {
    return static_cast<int32_t>(Expect(Read(name), name, rdInteger, rdInteger).Dword);
}
void TRegistry::WriteInteger(const std::string& name, int32_t value) {
    Write(name, TRegValue::Integer(static_cast<uint32_t>(value)));
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }
void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int bufSize) {
    TRegValue v = Expect(Read(name), name, rdBinary, rdBinary);
    // A negative size counts as 0; cast directly it would become a huge size and pass the test.
    // The check comes before the copy, so the buffer is untouched when it raises.
    if (static_cast<size_t>(std::max(bufSize, 0)) < v.Bytes.size())
        throw ERegistryException("Invalid data type for '" + name + "'");
    if (!v.Bytes.empty()) std::memcpy(buffer, v.Bytes.data(), v.Bytes.size());
    return static_cast<int>(v.Bytes.size());
}

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int bufSize) {
    // A size of 0 or less stores an empty value and never touches the buffer.
    Write(name,
          TRegValue::Binary(bufSize > 0 ? std::string(static_cast<const char*>(buffer), bufSize) : std::string()));
}

// ---- TRegIniFile ----------------------------------------------------------------------

namespace {
// The class library's integer conversion: optional blanks and sign, then decimal digits
// or "$" / "0x" and hexadecimal digits, within 32 bits.
std::optional<int32_t> ParseInteger(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$')
        base = 16, ++i;
    else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X'))
        base = 16, i += 2;
    // Catches texts without digits: "", "-", "$" and "0x".
    if (i == s.size()) return std::nullopt;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d = (c >= '0' && c <= '9')                 ? c - '0'
                : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
        if (d < 0) return std::nullopt;
        v = v * base + d;
        // Checked after each digit, so the 64-bit value cannot overflow on the next
        // multiplication, however long the text is.
        if (v > 0xffffffffull) return std::nullopt;
    }
    if (base == 10) {
        // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if (negative ? v > 0x80000000ull : v > 0x7fffffffull) return std::nullopt;
        return static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
    }
    // Hexadecimal digits describe a bit pattern, so the full 32 bits are allowed: "$FFFFFFFF"
    // gives -1, and so does "-$1".
    uint32_t u = static_cast<uint32_t>(v);
    return static_cast<int32_t>(negative ? 0u - u : u);
}
}  // namespace

// Opens the key named by the file name, creating it if needed; sections are sub-keys of it. Raises
// when no store is installed.
TRegIniFile::TRegIniFile(const std::string& fileName) : fileName_(fileName) { OpenKey(fileName, true); }

// Runs f with the section as the open key, then returns to the key that was open, also when f
// throws. With "Software\App" open, section "Window" makes f work in "Software\App\Window". An
// empty section runs f on the open key itself. If the section cannot be opened, f does not run and
// the answer is false.
template <class F>
bool TRegIniFile::InSection(const std::string& section, bool create, F&& f) {
    if (section.empty()) {
        f();
        return true;
    }
    KeyState saved = SaveKey();
    if (!OpenKey(section, create)) return false;
    try {
        f();
    } catch (...) {
        RestoreKey(std::move(saved));
        throw;
    }
    RestoreKey(std::move(saved));
    return true;
}

// The default covers a missing section and a missing value. A value that is present but not text
// raises ERegistryException.
std::string TRegIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def) {
    std::string result = def;
    InSection(section, false, [&] {
        if (ValueExists(ident)) result = TRegistry::ReadString(ident);
    });
    return result;
}

void TRegIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    InSection(section, true, [&] { TRegistry::WriteString(ident, value); });
}

// Accepts both text, which is what WriteInteger stores, and a real registry integer. Text that is
// no number gives the default; the remaining types raise in TRegistry::ReadInteger.
int32_t TRegIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t def) {
    int32_t result = def;
    InSection(section, false, [&] {
        switch (GetDataType(ident)) {
            case rdUnknown: break;  // absent
            case rdString: result = ParseInteger(TRegistry::ReadString(ident)).value_or(def); break;
            default: result = TRegistry::ReadInteger(ident); break;
        }
    });
    return result;
}

void TRegIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

// Any number but 0 is true. Text such as "true" does not parse as a number and so gives the
// default.
bool TRegIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TRegIniFile::ReadSection(const std::string& section, rtl::TStrings* strings) {
    std::vector<std::string> names;
    InSection(section, false, [&] { names = ValueNames(); });
    // Filled after the section is closed again, so code that reacts to the list's change finds the
    // file's own key open. A missing section empties the list.
    Fill(strings, names);
}

void TRegIniFile::ReadSections(rtl::TStrings* strings) { GetKeyNames(strings); }

// Builds "name=value" lines. A value that is not text raises before the caller's list is touched.
void TRegIniFile::ReadSectionValues(const std::string& section, rtl::TStrings* strings) {
    std::vector<std::string> lines;
    InSection(section, false, [&] {
        for (const auto& name : ValueNames()) lines.push_back(name + "=" + TRegistry::ReadString(name));
    });
    Fill(strings, lines);
}

// The qualified name selects the deletion of a key; the two-argument DeleteKey below deletes a
// value.
void TRegIniFile::EraseSection(const std::string& section) { TRegistry::DeleteKey(section); }

// Removes the value named ident, not a key. A missing section is left missing, as it is opened
// without creating it.
void TRegIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    InSection(section, false, [&] { DeleteValue(ident); });
}

// An open key is just a path and flags in the object, so there is no handle to close.
TRegistry::~TRegistry() = default;
TRegIniFile::~TRegIniFile() = default;

}  // namespace vcl
