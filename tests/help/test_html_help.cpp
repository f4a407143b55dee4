// Help through the HTML Help control found in the registry: the headless IDE's own
// control bound and showing topics, controls that cannot be bound (the user is told
// the viewer is not available and nothing is called), the help file next to the
// module, and the menu's "Contents..." of the loaded add-in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "framework/HtmlHlp.h"
#include "headless/HeadlessIDE.h"
#include "headless/help/HelpViewer.h"
#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "tests/headless/EditorsFixture.h"

namespace {

using vcl::TRecordingUIDriver;

class HtmlHelp : public ::testing::Test {
protected:
    void SetUp() override {
        fh::UnloadHtmlHelp();
        vcl::SetUIDriver(&ui_);
    }
    void TearDown() override {
        fh::UnloadHtmlHelp();
        ide_.reset();
        vcl::SetUIDriver(nullptr);
    }
    void StartIDE() { ide_ = std::make_unique<headless::THeadlessIDE>(store_); }
    // Registers `path` as the control, as an installer would.
    void RegisterControl(const std::string& path) {
        vcl::TInstalledRegistryStore installed(store_);
        vcl::TRegistry reg;
        reg.SetRootKey(vcl::HKEY_CLASSES_ROOT);
        ASSERT_TRUE(reg.OpenKey(fh::HtmlHelpServerKey, true));
        reg.WriteString("", path);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& r : ui_.Records()) {
            EXPECT_EQ(r.Kind, TRecordingUIDriver::TKind::ukShowMessage);
            texts.push_back(r.Text);
        }
        return texts;
    }

    vcl::TMemoryRegistryStore store_;
    TRecordingUIDriver ui_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
};

TEST_F(HtmlHelp, TheIDEsControlShowsTheTopicOfEachContextNumber) {
    StartIDE();
    {
        vcl::TRegistry reg;
        reg.SetRootKey(vcl::HKEY_CLASSES_ROOT);
        ASSERT_TRUE(reg.OpenKeyReadOnly(fh::HtmlHelpServerKey));
        EXPECT_TRUE(std::filesystem::equivalent(reg.ReadString(""), std::string(FH_BIN_DIR) + "/libfh_htmlhelp.so"));
    }
    EXPECT_FALSE(fh::HtmlHelpLoaded());
    const std::pair<int, const char*> topics[] = {{1, "Fernhold Help\n\nFernhold\nFernhold adds the menu Fernhold"},
                                                  {5, "Configuration: Experts\n\n"},
                                                  {6, "Configuration: IDE Enhancements\n\n"},
                                                  {8, "Prefix Expert\n\n"},
                                                  {10, "Correct Property\n\n"},
                                                  {13, "Comment Striper\n\n"}};
    for (auto [context, start] : topics) {
        ui_.Clear();
        fh::ShowHelp(context);
        // The first request bound the control; the others use it as it is.
        EXPECT_TRUE(fh::HtmlHelpLoaded());
        std::vector<std::string> shown = Messages();
        ASSERT_EQ(shown.size(), 1u) << context;
        EXPECT_EQ(shown[0].substr(0, std::string(start).size()), start) << context;
    }
    ui_.Clear();
    fh::ShowHelp(1);
    EXPECT_NE(Messages().at(0).find("- Comment Striper removes the comments"), std::string::npos);

    ui_.Clear();
    fh::ShowHelp(2);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"The help file " + fh::HelpFileName() + " has no topic for context 2."});
}

TEST_F(HtmlHelp, UnloadingClosesTheControlAndTheNextRequestBindsItAgain) {
    StartIDE();
    fh::ShowHelp(1);
    ASSERT_TRUE(fh::HtmlHelpLoaded());
    EXPECT_TRUE(fh::UnloadHtmlHelp());
    EXPECT_FALSE(fh::HtmlHelpLoaded());
    EXPECT_TRUE(fh::UnloadHtmlHelp());  // nothing bound: nothing to do
    ui_.Clear();
    fh::ShowHelp(13);
    EXPECT_TRUE(fh::HtmlHelpLoaded());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].substr(0, 15), "Comment Striper");
}

// The wide entry of the IDE's control takes the file name in UTF-16: characters of two,
// three and four bytes in UTF-8 and, as the platform holds it, a lone surrogate.
TEST_F(HtmlHelp, TheControlsWideEntryTakesTheFileNameInUtf16) {
    void* control = dlopen(FH_BIN_DIR "/libfh_htmlhelp.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(control, nullptr) << dlerror();
    auto wide = reinterpret_cast<fh::THtmlHelpW>(dlsym(control, "HtmlHelpW"));
    ASSERT_NE(wide, nullptr);
    TTempFolder folder;
    std::u16string base;  // the folder's name is plain ASCII
    for (char c : folder.Path()) base += static_cast<char16_t>(c);
    const std::pair<std::u16string, std::string> names[] = {
        {u"Hilfe \u00C4\u20AC\xD83D\xDE00", "Hilfe \xC3\x84\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {u"lone \xD800", "lone \xED\xA0\x80"},
    };
    for (const auto& [name, bytes] : names) {
        SCOPED_TRACE(bytes);
        const std::string file = folder.Path() + "/" + bytes + "/FHHelp.chm";
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::filesystem::copy_file(std::string(FH_BIN_DIR) + "/Help/FHHelp.chm", file);
        ui_.Clear();
        const std::u16string path = base + u"/" + name + u"/FHHelp.chm";
        EXPECT_NE(wide(0, path.c_str(), fh::HH_HELP_CONTEXT, 1), 0u);
        std::vector<std::string> shown = Messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].substr(0, 15), "Fernhold Help\n\n");
    }
    EXPECT_EQ(dlclose(control), 0);
}

TEST_F(HtmlHelp, AControlThatCannotBeBoundIsNeverCalled) {
    // A library that exists but has neither entry point.
    std::string noEntries = std::string(FH_BIN_DIR) + "/libfh_platform.so";
    ASSERT_TRUE(std::filesystem::exists(noEntries));
    const std::pair<const char*, std::string> cases[] = {
        {"not registered", ""},
        {"registered without a path", "-"},
        {"file missing", std::string(FH_BIN_DIR) + "/no_such_htmlhelp.so"},
        {"not a library", std::string(FH_BIN_DIR) + "/Help/FHHelp.chm"},
        {"no entry points", noEntries},
        {"only the ANSI entry point", std::string(FH_BIN_DIR) + "/libfh_htmlhelp_ansi_only.so"},
    };
    for (const auto& [what, path] : cases) {
        store_.DeleteKey(vcl::HKEY_CLASSES_ROOT, "CLSID");
        if (!path.empty()) RegisterControl(path == "-" ? "" : path);
        vcl::TInstalledRegistryStore installed(store_);
        ui_.Clear();
        EXPECT_FALSE(fh::LoadHtmlHelp()) << what;
        fh::ShowHelp(1);
        EXPECT_FALSE(fh::HtmlHelpLoaded()) << what;
        // Only the notice: the control, had it been called, would have shown the topic.
        EXPECT_EQ(Messages(), std::vector<std::string>{fh::HelpViewerNotAvailable}) << what;
    }
}

TEST_F(HtmlHelp, WithoutARegistryTheViewerIsNotAvailable) {
    ASSERT_EQ(vcl::RegistryStore(), nullptr);
    fh::ShowHelp(1);
    EXPECT_EQ(Messages(), std::vector<std::string>{fh::HelpViewerNotAvailable});
}

TEST_F(HtmlHelp, TheHelpFileLiesInAHelpFolderNextToTheModule) {
    // The add-in's code is linked into this program, whose folder holds the help folder.
    std::string file = fh::HelpFileName();
    EXPECT_TRUE(file.ends_with("/Help/FHHelp.chm")) << file;
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(file).parent_path().parent_path(),
                                            std::filesystem::read_symlink("/proc/self/exe").parent_path()));
    EXPECT_TRUE(std::filesystem::equivalent(file, std::string(FH_BIN_DIR) + "/Help/FHHelp.chm"));
}

TEST_F(HtmlHelp, TheMenusContentsCommandOfTheLoadedAddInOpensTopicOne) {
    StartIDE();
    ide_->LoadAddIn(std::string(FH_BIN_DIR) + "/libfernhold.so");
    auto* contents = dynamic_cast<vcl::TAction*>(ide_->MainForm().FindComponent("FHCONTENTS"));
    ASSERT_NE(contents, nullptr);
    ui_.Clear();
    contents->Execute();
    std::vector<std::string> shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, 15), "Fernhold Help\n\n");
}

}  // namespace
