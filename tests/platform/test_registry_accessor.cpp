// The registry accessors over the memory store: key paths, letter case, value types,
// the INI-style form's string storage and defaults, and the errors.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/Classes.h"
#include "platform/Registry.h"

using namespace vcl;

namespace {

// Gives each test an empty memory store that the accessors find through SetRegistryStore, so no
// test sees the keys of another. The tests act through TRegistry or TRegIniFile and then check
// twice: through the accessor's own reads, and through the store itself, which shows the stored
// type and the exact key. Error and Lines turn exceptions and string lists into plain values that
// one EXPECT_EQ can compare.
class Registry : public ::testing::Test {
protected:
    // The accessors take no store as an argument, so it has to be installed before a test uses one
    // of them.
    void SetUp() override { SetRegistryStore(&store); }
    // Runs before the fixture's members are destroyed, so the installed pointer does not outlive
    // the store it points to.
    void TearDown() override { SetRegistryStore(nullptr); }

    // Goes round the accessors and takes the full path below HKEY_CURRENT_USER. An empty result
    // equals no TRegValue, so a missing value fails the comparison in the caller.
    std::optional<TRegValue> Stored(const std::string& key, const std::string& name) {
        return store.ReadValue(HKEY_CURRENT_USER, key, name);
    }
    // Runs f and returns the message of the registry exception it raises. An exception of another
    // type passes through and fails the test.
    static std::string Error(const std::function<void()>& f) {
        try {
            f();
        } catch (const rtl::ERegistryException& e) {
            return e.Message();
        }
        // Reached when f returns normally. The text matches no expected message, so a call that
        // wrongly succeeds shows up as a plain mismatch.
        return "(no ERegistryException)";
    }
    // Copies the lines into a vector, so that count, order and text are compared at once and
    // printed in full on a mismatch.
    static std::vector<std::string> Lines(const rtl::TStrings& s) {
        std::vector<std::string> out;
        for (int i = 0; i < s.Count(); ++i) out.push_back(s.Strings(i));
        return out;
    }

    TMemoryRegistryStore store;
};

// One accessor walks through all the steps, so each row starts from the key that the row before it
// left open. Reordering rows changes the expected paths.
TEST_F(Registry, KeyPathsAreRelativeToTheOpenKeyUnlessTheyBeginWithABackslash) {
    TRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    // A row that cannot be opened repeats the path of the row before it: "Missing" may not be
    // created, so PrefixExpert\Prefixes stays open. The first row also shows that a trailing
    // backslash is dropped from the reported path.
    const struct {
        const char* Key;
        bool CanCreate;
        bool Opens;
        const char* Path;  // CurrentPath afterwards
    } steps[] = {
        {"Software\\Borland\\Delphi\\5.0\\Fernhold\\", true, true, "Software\\Borland\\Delphi\\5.0\\Fernhold"},
        {"PrefixExpert\\Prefixes", true, true, "Software\\Borland\\Delphi\\5.0\\Fernhold\\PrefixExpert\\Prefixes"},
        {"Missing", false, false, "Software\\Borland\\Delphi\\5.0\\Fernhold\\PrefixExpert\\Prefixes"},
        {"\\Software\\Borland", false, true, "Software\\Borland"},
        {"delphi\\5.0", false, true, "Software\\Borland\\delphi\\5.0"},  // found ignoring case, named as asked
        {"", false, true, "Software\\Borland\\delphi\\5.0"},
        {"A\\\\B", true, false, "Software\\Borland\\delphi\\5.0"},  // no empty names in a path
        {"\\", false, true, ""},                                    // the root key itself
    };
    for (const auto& s : steps) {
        EXPECT_EQ(reg.OpenKey(s.Key, s.CanCreate), s.Opens) << s.Key;
        // Checked after failures as well, since a failed OpenKey must leave the earlier key open.
        EXPECT_EQ(reg.CurrentPath(), s.Path) << s.Key;
    }
    EXPECT_TRUE(store.KeyExists(HKEY_CURRENT_USER, "Software\\Borland\\Delphi\\5.0\\Fernhold\\PrefixExpert\\Prefixes"));
    EXPECT_FALSE(store.KeyExists(HKEY_CURRENT_USER,
                                 "Software\\Borland\\Delphi\\5.0\\Fernhold\\PrefixExpert\\Prefixes\\Missing"));
    // Opening "delphi\5.0" must find the existing key. A second entry here would mean that the
    // other spelling had created a key, and a lower-case one that it had renamed it.
    EXPECT_EQ(store.GetKeyNames(HKEY_CURRENT_USER, "Software\\Borland"), std::vector<std::string>{"Delphi"});

    // With no key open, a relative path starts at the root key.
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_TRUE(reg.KeyExists("Software\\Borland"));
    EXPECT_TRUE(reg.OpenKey("SOFTWARE", false));
    // Resolved below the open Software key, while the leading backslash in the next check starts
    // at the root key, which has no Borland of its own.
    EXPECT_TRUE(reg.KeyExists("Borland\\Delphi"));
    EXPECT_FALSE(reg.KeyExists("\\Borland"));

    // Another root key closes the open one and has keys of its own.
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_EQ(reg.CurrentPath(), "");
    // Software exists under HKEY_CURRENT_USER by now, so a false answer shows that the roots do
    // not share keys.
    EXPECT_FALSE(reg.KeyExists("Software"));
}

TEST_F(Registry, KeysAreCreatedListedAndDeletedWithTheirSubtrees) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Fernhold", true));
    EXPECT_FALSE(reg.HasSubKeys());
    // Toolbar does not exist yet, so this makes both levels. CreateKey does not move the accessor:
    // the values written below still go to Software\Fernhold.
    EXPECT_TRUE(reg.CreateKey("Toolbar\\Deep"));
    // The leading backslash makes the path absolute, so EditorEnh ends up beside Toolbar and not
    // beneath an open key.
    EXPECT_TRUE(reg.CreateKey("\\Software\\Fernhold\\EditorEnh"));
    EXPECT_TRUE(reg.HasSubKeys());
    reg.WriteString("Zeta", "z");
    reg.WriteString("Alpha", "a");

    rtl::TStringList list;
    // The listing calls must replace what the list holds. Without this line a version that only
    // appends would pass the first check.
    list.Add("stale line");
    reg.GetKeyNames(&list);
    // Key names come sorted, for Toolbar was created first. Value names, checked next, are not
    // sorted.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"EditorEnh", "Toolbar"}));
    reg.GetValueNames(&list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Zeta", "Alpha"}));  // in the order they were written

    EXPECT_TRUE(reg.DeleteKey("toolbar"));
    EXPECT_FALSE(reg.KeyExists("Toolbar\\Deep"));
    // The key went with the call above, so a second deletion reports false and does not raise.
    EXPECT_FALSE(reg.DeleteKey("Toolbar"));
    reg.CloseKey();
    // With no key open the list is emptied, although the root key has Software below it. OpenKey
    // and KeyExists differ here: they take the root key as their start.
    reg.GetKeyNames(&list);
    EXPECT_EQ(list.Count(), 0);
}

// Writes one value of each kind, checks the stored form in the store, then reads back under other
// letter cases. Later checks rely on Caption being the first value written.
TEST_F(Registry, ValuesAreTypedAndFoundIgnoringCase) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Fernhold", true));
    reg.WriteString("Caption", "Fernhold");
    reg.WriteExpandString("Help", "%APPDATA%\\fh.chm");
    reg.WriteInteger("ShortCut", 32833);  // Alt+A
    reg.WriteInteger("Minus", -2);
    reg.WriteBool("Active", true);
    // The length is passed separately because the data has a zero byte in the middle, which would
    // end a C string after one byte.
    reg.WriteBinaryData("Blob", "\x01\x00\x02", 3);

    EXPECT_EQ(Stored("Software\\Fernhold", "ShortCut"), TRegValue::Integer(0x8041));
    // A negative number is kept as its 32-bit two's complement: 4294967296 - 2 = 4294967294, or
    // 0xfffffffe. ReadInteger turns it back into -2.
    EXPECT_EQ(Stored("Software\\Fernhold", "Minus"), TRegValue::Integer(0xfffffffeu));
    EXPECT_EQ(Stored("Software\\Fernhold", "Active"), TRegValue::Integer(1));

    EXPECT_EQ(reg.ReadString("CAPTION"), "Fernhold");
    EXPECT_EQ(reg.ReadString("help"), "%APPDATA%\\fh.chm");
    EXPECT_EQ(reg.ReadInteger("shortcut"), 32833);
    EXPECT_EQ(reg.ReadInteger("Minus"), -2);
    EXPECT_TRUE(reg.ReadBool("active"));
    char buf[8] = {};
    // The result is the number of bytes copied, 3, not the buffer's size of 8.
    EXPECT_EQ(reg.ReadBinaryData("blob", buf, sizeof buf), 3);
    EXPECT_EQ(std::string(buf, 3), std::string("\x01\x00\x02", 3));

    // Asking for the type of an absent value gives rdUnknown and does not raise, unlike reading
    // it.
    const std::pair<const char*, TRegDataType> types[] = {{"Caption", rdString},
                                                          {"Help", rdExpandString},
                                                          {"ShortCut", rdInteger},
                                                          {"Blob", rdBinary},
                                                          {"None", rdUnknown}};
    for (const auto& [name, type] : types) EXPECT_EQ(reg.GetDataType(name), type) << name;
    EXPECT_EQ(reg.GetDataSize("Caption"), 9);  // with its terminating NUL
    // An absent value gives -1, which no stored value can have as its size.
    EXPECT_EQ(reg.GetDataSize("None"), -1);

    // Writing under another case replaces the value and keeps its name.
    reg.WriteString("caption", "again");
    rtl::TStringList names;
    reg.GetValueNames(&names);
    // Index 0 shows that the rewritten value kept its place in the list as well as its first
    // spelling.
    EXPECT_EQ(names.Strings(0), "Caption");
    EXPECT_EQ(reg.ReadString("Caption"), "again");

    EXPECT_TRUE(reg.ValueExists("Blob"));
    EXPECT_TRUE(reg.DeleteValue("BLOB"));
    EXPECT_FALSE(reg.ValueExists("Blob"));
    EXPECT_FALSE(reg.DeleteValue("Blob"));
}

TEST_F(Registry, WrongReadsAndWritesRaiseTheClassLibrarysMessages) {
    TRegistry reg;
    EXPECT_EQ(Error([&] { reg.WriteString("Early", "x"); }), "Failed to set data for 'Early'");  // no key open
    ASSERT_TRUE(reg.OpenKey("Software\\Fernhold", true));
    reg.WriteInteger("ShortCut", 32833);
    reg.WriteString("Name", "x");
    reg.WriteBinaryData("Blob", "abcd", 4);

    char small[2];
    // Each call is wrapped in a lambda so that it runs only inside Error. The lambdas hold reg and
    // small by reference, so both must live until the loop below has ended. Blob has 4 bytes and
    // the buffer room for 2, which is reported with the same message as a wrong type.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { reg.ReadString("ShortCut"); }, "Invalid data type for 'ShortCut'"},
        {[&] { reg.ReadInteger("Name"); }, "Invalid data type for 'Name'"},
        {[&] { reg.ReadBool("Blob"); }, "Invalid data type for 'Blob'"},
        {[&] { reg.ReadBinaryData("Name", small, 2); }, "Invalid data type for 'Name'"},
        {[&] { reg.ReadBinaryData("Blob", small, 2); }, "Invalid data type for 'Blob'"},  // too small a buffer
        {[&] { reg.ReadInteger("Absent"); }, "Failed to get data for 'Absent'"},
        {[&] { reg.ReadString("Absent"); }, "Failed to get data for 'Absent'"},
    };
    for (const auto& [f, msg] : cases) EXPECT_EQ(Error(f), msg);

    // The leading backslash is needed because Software\Fernhold is already open, and a relative
    // path would be looked up beneath it.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Fernhold"));
    EXPECT_EQ(reg.ReadInteger("ShortCut"), 32833);
    // On a key opened for reading only a write raises, while DeleteValue in the next line just
    // returns false.
    EXPECT_EQ(Error([&] { reg.WriteInteger("ShortCut", 0); }), "Failed to set data for 'ShortCut'");
    EXPECT_FALSE(reg.DeleteValue("ShortCut"));
    EXPECT_EQ(Stored("Software\\Fernhold", "ShortCut"), TRegValue::Integer(32833));
    // Opening for reading only creates nothing, so an absent key is reported as false.
    EXPECT_FALSE(reg.OpenKeyReadOnly("Nowhere"));
}

TEST_F(Registry, WithoutAStoreEveryUseRaises) {
    // Undoes what SetUp installed. TearDown clears it once more, which changes nothing.
    SetRegistryStore(nullptr);
    // Stands outside Error, so the plain constructor must work without a store. The TRegIniFile
    // constructor in the list must raise, since it opens its key at once.
    TRegistry reg;
    const std::function<void()> uses[] = {
        [&] { reg.OpenKey("Software", true); },
        [&] { reg.KeyExists("Software"); },
        [&] { reg.ValueExists("x"); },
        [&] { TRegIniFile ini("Software\\Fernhold\\"); },
    };
    // Looks for a part of the message only, so the rest of its wording may change. The streamed
    // Error(use) runs the call a second time, and only when the check has failed.
    for (const auto& use : uses)
        EXPECT_NE(Error(use).find("no settings store is installed"), std::string::npos) << Error(use);
}

// ---- TRegIniFile ---------------------------------------------------------------------

const char* kRoot = "Software\\Borland\\Delphi\\5.0\\Fernhold\\";
// The same path without the trailing backslash, as CurrentPath reports it and as section names are
// joined to it below.
const char* kKey = "Software\\Borland\\Delphi\\5.0\\Fernhold";

TEST_F(Registry, TheIniFormOpensItsKeyCreatingIt) {
    TRegIniFile ini(kRoot);
    // FileName returns the text as it was given, with the trailing backslash that CurrentPath
    // leaves out.
    EXPECT_EQ(ini.FileName(), kRoot);
    EXPECT_EQ(ini.CurrentPath(), kKey);
    EXPECT_TRUE(store.KeyExists(HKEY_CURRENT_USER, kKey));
}

TEST_F(Registry, TheIniFormStoresIntegersAndBooleansAsStrings) {
    {
        // The block ends this accessor's life before the values are read, so the second one can
        // only get them from the store.
        TRegIniFile ini(kRoot);
        ini.WriteInteger("QuotedStrExpert", "ShortCut", 32833);  // Alt+A
        ini.WriteBool("QuotedStrExpert", "Active", false);
        ini.WriteBool("PrefixExpert", "Active", true);
        ini.WriteInteger("CorrectProperty", "Compare0", -7);
        ini.WriteString("CommentStriper", "FileMask", "*.pas");
        EXPECT_EQ(ini.CurrentPath(), kKey);  // section work leaves the key as it was
    }
    const std::string qs = std::string(kKey) + "\\QuotedStrExpert";
    // TRegistry stores the same number as an integer value. The INI form must write text, so the
    // type matters here as much as the digits.
    EXPECT_EQ(Stored(qs, "ShortCut"), TRegValue::String("32833"));
    EXPECT_EQ(Stored(qs, "Active"), TRegValue::String("0"));
    EXPECT_EQ(Stored(std::string(kKey) + "\\PrefixExpert", "Active"), TRegValue::String("1"));

    // A new accessor for each load, as the experts use it.
    TRegIniFile ini(kRoot);
    // Each default differs from the stored value, here 0 against 32833, so falling back to the
    // default would fail the check.
    EXPECT_EQ(ini.ReadInteger("QuotedStrExpert", "ShortCut", 0), 32833);
    EXPECT_FALSE(ini.ReadBool("QuotedStrExpert", "Active", true));
    EXPECT_TRUE(ini.ReadBool("prefixexpert", "active", false));
    EXPECT_EQ(ini.ReadInteger("CorrectProperty", "Compare0", 0), -7);
    EXPECT_EQ(ini.ReadString("CommentStriper", "FileMask", ""), "*.pas");
}

TEST_F(Registry, TheIniFormReadsDefaultsForWhatIsAbsentOrNoNumber) {
    // The section is filled through the store because the INI form writes numbers as strings and
    // could not produce the integer and binary values needed below.
    store.CreateKey(HKEY_CURRENT_USER, std::string(kKey) + "\\S");
    const std::string s = std::string(kKey) + "\\S";
    // Each text serves as both the value's name and its data, and nullopt stands for "read as the
    // default". Leading blanks and the hexadecimal prefixes $ and 0x are accepted. 2147483648 is
    // one above INT32_MAX and so counts as no number, and so does a text with something left over,
    // such as "12a".
    const std::pair<const char*, std::optional<int32_t>> texts[] = {
        {"12", 12},         {" 12", 12},           {"-2147483648", INT32_MIN},   {"2147483647", INT32_MAX},
        {"$8041", 32833},   {"0x8041", 32833},     {"2147483648", std::nullopt}, {"12a", std::nullopt},
        {"", std::nullopt}, {"1.5", std::nullopt}, {"- 1", std::nullopt},
    };
    for (const auto& [text, value] : texts) store.WriteValue(HKEY_CURRENT_USER, s, text, TRegValue::String(text));
    store.WriteValue(HKEY_CURRENT_USER, s, "Dword", TRegValue::Integer(32833));
    store.WriteValue(HKEY_CURRENT_USER, s, "DwordZero", TRegValue::Integer(0));
    store.WriteValue(HKEY_CURRENT_USER, s, "Binary", TRegValue::Binary("\x01"));

    TRegIniFile ini(kRoot);
    // 99 is the result of no valid text in the table, so a default cannot be mistaken for a parsed
    // number: "12" must give 12 and "12a" must give 99.
    for (const auto& [text, value] : texts) EXPECT_EQ(ini.ReadInteger("S", text, 99), value.value_or(99)) << text;
    EXPECT_EQ(ini.ReadInteger("S", "Dword", 0), 32833);  // a dword value is read too
    // The default is true, so false can only come from the stored zero.
    EXPECT_FALSE(ini.ReadBool("S", "DwordZero", true));
    EXPECT_EQ(ini.ReadInteger("S", "Absent", 5), 5);
    EXPECT_EQ(ini.ReadInteger("NoSection", "ShortCut", 5), 5);
    EXPECT_TRUE(ini.ReadBool("NoSection", "Active", true));
    // ReadBool falls back to its default for a text that is no number, just as ReadInteger does.
    EXPECT_TRUE(ini.ReadBool("S", "12a", true));
    EXPECT_EQ(ini.ReadString("NoSection", "Prefix", "Error"), "Error");
    EXPECT_FALSE(store.KeyExists(HKEY_CURRENT_USER, std::string(kKey) + "\\NoSection"));  // reading creates nothing

    // Data of another kind is an error, as in the accessor.
    EXPECT_EQ(Error([&] { ini.ReadInteger("S", "Binary", 0); }), "Invalid data type for 'Binary'");
    // The two reads are not symmetrical: ReadInteger takes strings and integer values, but
    // ReadString does not turn an integer into text.
    EXPECT_EQ(Error([&] { ini.ReadString("S", "Dword", ""); }), "Invalid data type for 'Dword'");
    // Reading a section moves to it for a while, so the earlier key has to be restored on the
    // exception path too.
    EXPECT_EQ(ini.CurrentPath(), kKey);  // also after the error
}

TEST_F(Registry, TheIniFormListsAndErasesSections) {
    TRegIniFile ini(kRoot);
    // A section name may be a path, and the write creates the missing levels, here PrefixExpert
    // and then Prefixes.
    ini.WriteString("PrefixExpert\\Prefixes", "TEdit", "edt");
    ini.WriteString("PrefixExpert\\Prefixes", "TButton", "btn");
    ini.WriteBool("EditorEnh", "SelectAllMenu", true);
    ini.WriteString("", "TopLevel", "x");  // "" is the key itself

    rtl::TStringList list;
    ini.ReadSection("PrefixExpert\\Prefixes", &list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"TEdit", "TButton"}));
    ini.ReadSectionValues("PrefixExpert\\Prefixes", &list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"TEdit=edt", "TButton=btn"}));
    // The list still holds two lines from the call before, so this also shows that an absent
    // section empties it.
    ini.ReadSection("Absent", &list);
    EXPECT_EQ(list.Count(), 0);
    ini.ReadSections(&list);
    // Only the direct subkeys count as sections: Prefixes lies one level deeper and is not listed.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"EditorEnh", "PrefixExpert"}));
    EXPECT_EQ(ini.ReadString("", "TopLevel", ""), "x");

    // In the INI form DeleteKey removes a single value from a section. TRegistry's method of that
    // name removes a key with its whole subtree, which is what EraseSection does here.
    ini.DeleteKey("PrefixExpert\\Prefixes", "tedit");
    ini.ReadSection("PrefixExpert\\Prefixes", &list);
    EXPECT_EQ(Lines(list), std::vector<std::string>{"TButton"});
    ini.DeleteKey("Absent", "TButton");  // nothing to do

    ini.EraseSection("PrefixExpert");
    EXPECT_FALSE(store.KeyExists(HKEY_CURRENT_USER, std::string(kKey) + "\\PrefixExpert\\Prefixes"));
    // The neighbouring section must survive the erasing.
    EXPECT_TRUE(store.KeyExists(HKEY_CURRENT_USER, std::string(kKey) + "\\EditorEnh"));
}

}  // namespace
