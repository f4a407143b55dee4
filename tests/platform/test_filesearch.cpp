// The file masks of a folder search, read as git reads its ignore files, and the walk:
// name order, folders entered once, a loop and a link to nothing named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/FileSearch.h"

namespace {

namespace fs = std::filesystem;

bool Never(const std::string&) { return false; }
bool Always(const std::string&) { return true; }

TEST(FileMasks, SelectAsGitsIgnoreFilesRead) {
    const struct {
        const char* Masks;
        const char* Path;
        bool Selected;
    } cases[] = {
        {"*.pas", "Main.pas", true},
        {"*.pas", "sub/deep/Main.pas", true},  // a name at any depth
        {"*.pas", "Main.pp", false},
        {"*.pas;*.pp", "sub/Tools.pp", true},
        {"sub/*.pas", "sub/Main.pas", true},  // with '/': the path below the folder
        {"sub/*.pas", "other/sub/Main.pas", false},
        {"sub/*.pas", "sub/deep/Main.pas", false},  // '*' stays in one folder
        {"sub/**/*.pas", "sub/deep/er/Main.pas", true},
        {"sub/**/*.pas", "sub/Main.pas", true},  // "**/" may be no folder
        {"/Main.pas", "Main.pas", true},         // anchored
        {"/Main.pas", "sub/Main.pas", false},
        {"U?.pas", "U1.pas", true},
        {"U?.pas", "U12.pas", false},
        {"[A-C]*.pas", "Bravo.pas", true},
        {"[!A-C]*.pas", "Bravo.pas", false},
        {"*.pas;!backup", "backup/Old.pas", false},  // an excluded folder goes whole
        {"*.pas;!backup", "src/backup/Old.pas", false},
        {"*.pas;!/backup", "src/backup/Old.pas", true},
        {"*.pas; !*_test.pas ", "unit_test.pas", false},
        {"\\[x\\].pas", "[x].pas", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtl::TFileMasks(c.Masks).Selects(c.Path, Never), c.Selected) << c.Masks << " / " << c.Path;
    // Without an including mask the default decides; an exclusion still holds.
    EXPECT_TRUE(rtl::TFileMasks("").Selects("x.txt", Always));
    EXPECT_FALSE(rtl::TFileMasks("!*.txt").Selects("x.txt", Always));
    std::string anchored = "/";
    anchored += rtl::MaskLiteral("a[1]*.inc");
    EXPECT_TRUE(rtl::TFileMasks(anchored).Selects("a[1]*.inc", Never));
    EXPECT_FALSE(rtl::TFileMasks(anchored).Selects("a1x.inc", Never));
}

TEST(FileSearch, WalksInNameOrderEachFolderOnceAndNamesWhatItCannotEnter) {
    const fs::path root = fs::temp_directory_path() / ("fh_filesearch_" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* f : {"b.pas", "a/z.pas", "a/y.txt", "c/d/x.pas"}) {
        fs::create_directories((root / f).parent_path());
        std::ofstream(root / f) << "x";
    }
    fs::create_directory_symlink(root / "c", root / "a/to_c");  // c again, by another way
    fs::create_directory_symlink(root, root / "c/d/up");        // a loop
    fs::create_symlink(root / "gone.pas", root / "c/dangling.pas");
    const rtl::TFileSearchResult r = rtl::FindFiles(root.string(), rtl::TFileMasks("*.pas"), Never);
    std::vector<std::string> files;
    for (const std::string& f : r.Files) files.push_back(fs::path(f).lexically_relative(root).string());
    EXPECT_EQ(files, (std::vector<std::string>{"a/to_c/d/x.pas", "a/z.pas", "b.pas"}));
    ASSERT_EQ(r.Problems.size(), 2u);
    EXPECT_EQ(r.Problems[0].Path, (root / "a/to_c/d/up").string());
    EXPECT_NE(r.Problems[0].Reason.find("loop"), std::string::npos);
    EXPECT_EQ(r.Problems[1].Path, (root / "a/to_c/dangling.pas").string());
    EXPECT_EQ(r.Problems[1].Reason, "a symbolic link to nothing");
    fs::remove_all(root);
}

}  // namespace
