// .reg text: export and import against a settings store.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "headless/settings/RegFile.h"
#include "headless/settings/SqliteRegistryStore.h"
#include "platform/Registry.h"

using headless::ExportRegFile;
using headless::ImportRegFile;
using vcl::HKEY_CURRENT_USER;
using vcl::TRegValue;

namespace {

// Checks ImportRegFile and ExportRegFile against a settings store, mostly by round trip: the
// fixture's text goes in, then the store is read value by value or exported and compared with the
// same text. Import adds to what the store already holds, so the tests of deletions and errors
// load the fixture first and a second text after it. The error test sees that nothing changed by
// exporting again, and so depends on the exact round trip. Fixture reads in binary mode to keep
// line ends unaltered, and a file that cannot be opened gives an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(FH_TEST_DATA) + "/reg/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Works on its own copy and drops each carriage return, which turns CRLF line ends into LF.
std::string WithoutCr(std::string s) {
    std::erase(s, '\r');
    return s;
}

// Exports start at this key, so the exact comparison needs a fixture with nothing outside it.
const char* kRoot = "Software\\Fernhold";

TEST(RegFile, ImportThenExportGivesTheFileBackByteForByte) {
    std::string text = Fixture("fernhold.reg");
    // An unreadable fixture comes back empty; stopping here says so more plainly than the import's
    // complaint about the first line.
    ASSERT_FALSE(text.empty());
    vcl::TMemoryRegistryStore store;
    ImportRegFile(store, text);
    EXPECT_EQ(ExportRegFile(store, HKEY_CURRENT_USER, kRoot), text);
}

TEST(RegFile, ImportedValuesHaveTheirTypesAndData) {
    vcl::TMemoryRegistryStore store;
    ImportRegFile(store, WithoutCr(Fixture("fernhold.reg")));  // LF line ends read alike
    // A value that is not there reads as an empty optional, which equals no TRegValue, so a lost
    // value fails its comparison.
    auto read = [&](const char* key, const char* name) { return store.ReadValue(HKEY_CURRENT_USER, key, name); };
    // The empty name stands for the key's default value.
    EXPECT_EQ(read("Software\\Fernhold", ""), TRegValue::String("Fernhold settings"));
    EXPECT_EQ(read("Software\\Fernhold", "Path"), TRegValue::String("C:\\Program Files\\Fernhold\\"));
    EXPECT_EQ(read("Software\\Fernhold", "Quote"), TRegValue::String("say \"hi\""));
    EXPECT_EQ(read("Software\\Fernhold\\EditorEnh", "ShortCut"), TRegValue::Integer(0x8041));
    // Dwords are unsigned here: the value with all 32 bits set reads as 0xffffffff, not as -1.
    EXPECT_EQ(read("Software\\Fernhold\\EditorEnh", "Negative"), TRegValue::Integer(0xffffffffu));
    EXPECT_EQ(read("Software\\Fernhold\\PrefixExpert", "Expand"), TRegValue::ExpandString("%TEMP%\\fh"));
    EXPECT_EQ(read("Software\\Fernhold\\PrefixExpert", "List"), TRegValue::MultiString({"one", "two"}));
    EXPECT_EQ(read("Software\\Fernhold\\PrefixExpert", "Lines"), TRegValue::String("a\r\nb"));
    EXPECT_EQ(read("Software\\Fernhold\\PrefixExpert", "NoBytes"), TRegValue::Binary(""));
    std::string blob;
    // Bytes 0 to 59 in rising order, so a lost or swapped byte would show.
    for (int i = 0; i < 60; ++i) blob += static_cast<char>(i);
    EXPECT_EQ(read("Software\\Fernhold\\PrefixExpert", "Blob"), TRegValue::Binary(blob));
    EXPECT_TRUE(store.KeyExists(HKEY_CURRENT_USER, "Software\\Fernhold\\empty"));
}

TEST(RegFile, TheSqliteStoreExportsTheSameText) {
    std::string path = ::testing::TempDir() + "fh-regfile.db";
    // A database left by an earlier run would add its own content; SQLite's -wal and -shm side
    // files belong to it and go with it.
    std::remove(path.c_str());
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    std::string text = Fixture("fernhold.reg");
    {
        // The inner scope closes this store, so the export below has to read what reached the
        // file.
        headless::TSqliteRegistryStore store(path);
        ImportRegFile(store, text);
    }
    headless::TSqliteRegistryStore store(path);
    EXPECT_EQ(ExportRegFile(store, HKEY_CURRENT_USER, kRoot), text);
}

TEST(RegFile, DeletionsAndCommentsAreApplied) {
    vcl::TMemoryRegistryStore store;
    ImportRegFile(store, Fixture("fernhold.reg"));
    // The second text uses each way of changing things: [-key] removes a key with its subkeys, =-
    // removes one value, and a plain line replaces one. Names match in other letter case, and
    // blanks around = are accepted.
    ImportRegFile(store,
                  "REGEDIT4\n"
                  "; tidy up\n"
                  "[-HKEY_CURRENT_USER\\Software\\Fernhold\\PrefixExpert]\n"
                  "[hkey_current_user\\software\\fernhold\\EditorEnh]\n"
                  "\"shortcut\"=-\n"
                  "\"Active\" = \"0\"\n");
    EXPECT_FALSE(store.KeyExists(HKEY_CURRENT_USER, "Software\\Fernhold\\PrefixExpert\\Prefixes"));
    EXPECT_EQ(store.GetValueNames(HKEY_CURRENT_USER, "Software\\Fernhold\\EditorEnh"),
              (std::vector<std::string>{"Active", "Negative"}));
    EXPECT_EQ(store.ReadValue(HKEY_CURRENT_USER, "Software\\Fernhold\\EditorEnh", "Active"), TRegValue::String("0"));
}

TEST(RegFile, ErrorsNameTheLineAndChangeNothing) {
    // Every bad text but the header cases begins with four good lines (1-4): none of
    // their changes may be made.
    const std::string good =
        "REGEDIT4\n"
        "[-HKEY_CURRENT_USER\\Software\\Fernhold\\EditorEnh]\n"
        "[HKEY_CURRENT_USER\\Software\\Fernhold]\n"
        "\"Path\"=-\n";
    const struct {
        std::string Text;
        const char* Expected;
    } cases[] = {
        {"", "Line 1: the first line must be REGEDIT4"},
        {"Windows Registry Editor Version 5.00\r\n", "Line 1: the first line must be REGEDIT4"},
        {"REGEDIT4\n\"v\"=\"x\"\n", "Line 2: a value must follow a [key] section"},
        {good + "[HKEY_NOWHERE\\X]\n", "Line 5: unknown root key 'HKEY_NOWHERE'"},
        {good + "[HKEY_CURRENT_USER\\A\\\\B]\n", "Line 5: invalid key path"},
        {good + "[HKEY_CURRENT_USER\\A\n", "Line 5: a key section must end with ]"},
        {good + "[-HKEY_CURRENT_USER]\n", "Line 5: a root key cannot be deleted"},
        {good + "[-HKEY_CURRENT_USER\\A]\n\"v\"=\"x\"\n", "Line 6: a value cannot follow a [-key] section"},
        {good + "\"v\"=\"x\n", "Line 5: the quoted text has no closing \""},
        {good + "\"v\"=\"a\\nb\"\n", "Line 5: a \\ in a quoted text must be followed by \\ or \""},
        {good + "\"v\"=\"x\" junk\n", "Line 5: unexpected text after the quoted value"},
        {good + "\"v\"\n", "Line 5: the value name must be followed by ="},
        {good + "\"v\"=dword:123456789\n", "Line 5: a dword needs 1 to 8 hex digits"},
        {good + "\"v\"=dword:12g4\n", "Line 5: a dword needs 1 to 8 hex digits"},
        {good + "\"v\"=hex(b):00,00,00,00,00,00,00,00\n", "Line 5: the value type hex(11) is not supported"},
        {good + "\"v\"=hex(4):01,02\n", "Line 5: hex(4) data must be 4 bytes"},
        {good + "\"v\"=hex:01,02,\\\n  03,zz,04\n", "Line 6: invalid hex byte 'zz'"},
        {good + "\"v\"=hex:01,,02\n", "Line 5: invalid hex byte ''"},
        {good + "\"v\"=hex:01,\\\n", "Line 5: the hex data continues past the end of the text"},
        {good + "\"v\"=true\n", "Line 5: the value data must be"},
        {good + "v=1\n", "Line 5: a line must be a [key] section"},
    };
    const std::string fixture = Fixture("fernhold.reg");
    for (const auto& c : cases) {
        // A new store for each case keeps one case's outcome from reaching the next.
        vcl::TMemoryRegistryStore store;
        ImportRegFile(store, fixture);
        try {
            ImportRegFile(store, c.Text);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for: " << c.Text;
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(e.Message().starts_with(c.Expected)) << e.Message();
        }
        // A partly applied text would show here, since the good lines would have removed the
        // EditorEnh key and the Path value.
        EXPECT_EQ(ExportRegFile(store, HKEY_CURRENT_USER, kRoot), fixture) << c.Text;
    }
}

TEST(RegFile, ExportNeedsAnExistingKeyAndRepresentableNames) {
    vcl::TMemoryRegistryStore store;
    // A key that does not exist raises instead of giving a text with just the header.
    EXPECT_THROW(ExportRegFile(store, HKEY_CURRENT_USER, "Software\\None"), rtl::ERegistryException);
    store.CreateKey(HKEY_CURRENT_USER, "K");
    // The store accepts a name with a line break, but .reg text is read line by line, so the
    // refusal has to come from the export.
    store.WriteValue(HKEY_CURRENT_USER, "K", "two\nlines", TRegValue::Integer(1));
    EXPECT_THROW(ExportRegFile(store, HKEY_CURRENT_USER, "K"), rtl::Exception);
}

}  // namespace
