// The add-in's spine in the headless IDE: the real add-in library, and the test kit
// (the same add-in with a unit of probe experts), loaded as the IDE loads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/FHExperts.h"
#include "headless/HeadlessIDE.h"
#include "headless/settings/SqliteRegistryStore.h"
#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"
#include "platform/Registry.h"
#include "platform/Windows.h"

namespace {

// Runs the add-in from load to unload inside a headless IDE and checks what it leaves in the menu,
// the action list, the settings and the message records. A test first puts values into the memory
// store, then starts the IDE with one of the two libraries, and afterwards looks at menus and
// actions by component name. The probe experts report through a log file whose path reaches them
// in an environment variable, so it must be set before the library loads. Tear-down unloads the
// add-in while the store, the UI driver and the log are still there.
const std::string ProductLibrary = std::string(FH_BIN_DIR) + "/libfernhold.so";
const std::string TestKitLibrary = std::string(FH_BIN_DIR) + "/libfernhold_testkit.so";
// Ends in a backslash so that a section name can be appended directly.
const std::string Root = "Software\\Borland\\Delphi\\5.0\\Fernhold\\";

class Spine : public ::testing::Test {
protected:
    // Everything the library may use while loading is set up here, before a test calls Start.
    void SetUp() override {
        // Process id and test name keep tests that run at the same time from writing into one log.
        logPath_ = (std::filesystem::temp_directory_path() /
                    ("fh_spine_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log"))
                       .string();
        std::filesystem::remove(logPath_);
        setenv("FH_TESTKIT_LOG", logPath_.c_str(), 1);
        // A failure mode inherited from the environment would make every kit load fail, so each
        // test starts without one.
        unsetenv("FH_TESTKIT_FAIL");
        vcl::SetUIDriver(&ui_);
        win::SetShellHandler([this](const win::TShellRequest& r) {
            shell_.push_back(r.Operation + " " + r.File);
            return 42;
        });
    }
    // The IDE goes first, because unloading still writes destroy lines and may show messages. The
    // driver and the handler point into this fixture and must be withdrawn before it dies; the log
    // is removed last, after its final writer.
    void TearDown() override {
        ide_.reset();
        vcl::SetUIDriver(nullptr);
        win::SetShellHandler(nullptr);
        unsetenv("FH_TESTKIT_LOG");
        unsetenv("FH_TESTKIT_FAIL");
        std::filesystem::remove(logPath_);
    }

    // Writes through the global registry store, which is set only for the duration of the call.
    // Call it before Start when the value is meant to be seen at start-up.
    void Store(const std::string& section, const std::string& name, const std::string& value) {
        vcl::SetRegistryStore(&store_);
        vcl::TRegIniFile ini(Root);
        ini.WriteString(section, name, value);
        vcl::SetRegistryStore(nullptr);
    }

    // The IDE is stored before the add-in loads, so TearDown cleans up even if the load throws.
    void Start(const std::string& library = TestKitLibrary) {
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        ide_->LoadAddIn(library);
    }

    // Reads the file afresh, so the result is a snapshot: lines written later need another call. A
    // missing file gives an empty list.
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        std::ifstream in(logPath_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Compares component names, not captions, and answers null when the menu is absent, which
    // several tests expect after an unload.
    vcl::TMenuItem* TopMenu(const std::string& name) const {
        vcl::TMenuItem* bar = ide_->MainMenu().Items();
        for (int i = 0; i < bar->Count(); ++i)
            if (bar->Items(i)->Name() == name) return bar->Items(i);
        return nullptr;
    }

    // Null means either that no such component exists or that it is not an action.
    vcl::TAction* Action(const std::string& name) const {
        return dynamic_cast<vcl::TAction*>(ide_->MainForm().FindComponent(name));
    }

    // "caption [name] shortcut" per item, sub-items indented, hidden items marked.
    static void Dump(vcl::TMenuItem* item, int depth, std::ostringstream& out) {
        out << std::string(depth * 2, ' ') << item->Caption() << " [" << item->Name() << "]";
        if (item->ShortCut()) out << " " << vcl::ShortCutToText(item->ShortCut());
        if (!item->Visible()) out << " hidden";
        out << "\n";
        for (int i = 0; i < item->Count(); ++i) Dump(item->Items(i), depth + 1, out);
    }
    // Empty text when the add-in has no menu, so comparisons fail readably instead of following a
    // null pointer.
    std::string FernholdMenu() const {
        std::ostringstream out;
        if (vcl::TMenuItem* menu = TopMenu("FernholdMenu")) Dump(menu, 0, out);
        return out.str();
    }

    // Declared before ide_ and therefore destroyed after it; the IDE works on this store for its
    // whole life.
    vcl::TMemoryRegistryStore store_;
    vcl::TRecordingUIDriver ui_;
    std::vector<std::string> shell_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    std::string logPath_;
};

// The common tail of the full menu dumps below. The indentation is two blanks per level, as Dump
// writes it, so the Help entries stand at four.
const char* const FrameworkItems =
    "  - [FHSeparator]\n"
    "  Configuration... [FHCONFIGMenuItem]\n"
    "  Help... [FHHELP]\n"
    "    Contents... [FHCONTENTSMenuItem]\n"
    "    HomePage [FHHOMEPAGEMenuItem]\n"
    "    - [FHSeparator2]\n"
    "    About... [FHABOUTMenuItem]\n";

TEST_F(Spine, RealLibraryPutsTheFrameworkMenuBeforeTheLastTwoTopMenus) {
    Start(ProductLibrary);
    std::vector<std::string> captions;
    vcl::TMenuItem* bar = ide_->MainMenu().Items();
    // Captions may carry hotkey markers; stripping them leaves the plain words to compare.
    for (int i = 0; i < bar->Count(); ++i) captions.push_back(vcl::StripHotkey(bar->Items(i)->Caption()));
    EXPECT_EQ(captions, (std::vector<std::string>{"File", "Edit", "Search", "View", "Project", "Run", "Component",
                                                  "Database", "Fernhold", "Tools", "Help"}));
    // The experts' items in registration order, above the framework's own items.
    EXPECT_EQ(FernholdMenu(), std::string("Fernhold [FernholdMenu]\n"
                                          "  QuotedStr Expert [QuotedStrActionMenuItem]\n"
                                          "  Prefix Expert [PrefixActionMenuItem]\n"
                                          "  Run Without Debugging [RunNoDebugActionMenuItem]\n"
                                          "  Comment Striper [CommentActionMenuItem]\n") +
                                  FrameworkItems);
    // Each framework action must be found in the main form and also belong to the IDE's own action
    // list, not to a list of the add-in.
    for (const char* name : {"FHCONFIG", "FHCONTENTS", "FHHOMEPAGE", "FHABOUT"}) {
        vcl::TAction* action = Action(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->Category(), "Fernhold");
        EXPECT_EQ(action->ActionList(), &ide_->ActionList()) << name;
    }
}

// The kit has probes whose captions differ only in case, "Probe One" and "probe one"; both must
// get an item of their own.
TEST_F(Spine, WithNoSettingsEveryExpertIsActiveWithoutShortcut) {
    Start();
    EXPECT_EQ(FernholdMenu(), std::string("Fernhold [FernholdMenu]\n"
                                          "  Probe One [ProbeOneActionMenuItem]\n"
                                          "  Probe Two [ProbeTwoActionMenuItem]\n"
                                          "  probe one [ProbeLowerActionMenuItem]\n") +
                                  FrameworkItems);
    // The icon of the first probe went into the IDE's image list; the others have none.
    EXPECT_EQ(Action("ProbeOneAction")->ImageIndex(), 0);
    EXPECT_EQ(ide_->ImageList().Count(), 1);
    EXPECT_EQ(Action("ProbeTwoAction")->ImageIndex(), -1);
    // The enhancement expert was loaded too.
    auto log = Log();
    // This expert has no menu item, so the log is the only evidence of its load.
    EXPECT_NE(std::find(log.begin(), log.end(), "active ProbeEnh 1"), log.end());
}

TEST_F(Spine, StoredSettingsApplyAtStartUp) {
    Store("ProbeTwo", "Active", "0");
    Store("ProbeOne", "ShortCut", "32833");     // Alt+A, stored as the unsigned code it is
    Store("ProbeLower", "ShortCut", "-32703");  // the same code written as a signed number
    Start();
    // Switching off hides the action but does not remove it: Action still finds it.
    EXPECT_FALSE(Action("ProbeTwoAction")->Visible());
    EXPECT_EQ(Action("ProbeOneAction")->ShortCut(), 32833);
    EXPECT_EQ(Action("ProbeLowerAction")->ShortCut(), 32833);
    EXPECT_NE(FernholdMenu().find("Probe One [ProbeOneActionMenuItem] Alt+A\n"), std::string::npos);
    EXPECT_NE(FernholdMenu().find("Probe Two [ProbeTwoActionMenuItem] hidden\n"), std::string::npos);
}

// One bad value must not cost the settings beside it or those of other experts, and the user gets
// a single message for all of them.
TEST_F(Spine, AStoredValueTheAddInCannotUseIsNamedAndEveryOtherSettingLoads) {
    vcl::SetRegistryStore(&store_);
    // The two bytes would be 0x8041, Alt+A, if read as a little-endian word. The type decides, so
    // they are refused all the same.
    vcl::TRegIniFile(Root + "ProbeOne").WriteBinaryData("ShortCut", "\x41\x80", 2);
    vcl::SetRegistryStore(nullptr);
    Store("ProbeOne", "Active", "0");        // read although the shortcut beside it is not
    Store("ProbeTwo", "ShortCut", "70000");  // beyond 16 bits: no code
    Store("ProbeLower", "ShortCut", "32833");
    Start();
    EXPECT_FALSE(Action("ProbeOneAction")->Visible());
    EXPECT_EQ(Action("ProbeOneAction")->ShortCut(), 0);
    EXPECT_EQ(Action("ProbeTwoAction")->ShortCut(), 0);
    EXPECT_EQ(Action("ProbeLowerAction")->ShortCut(), 32833);
    // The warning does not abort the load.
    EXPECT_EQ(ide_->AddIns().size(), 1u);
    // One warning through the host's UI driver names both values.
    ASSERT_EQ(ui_.Records().size(), 1u);
    EXPECT_EQ(ui_.Records()[0].Kind, vcl::TRecordingUIDriver::TKind::ukMessageDlg);
    EXPECT_EQ(ui_.Records()[0].Caption, "Warning");
    EXPECT_EQ(
        ui_.Records()[0].Text,
        "Fernhold cannot use these settings (below HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold):\n"
        "  ProbeOne\\ShortCut: binary data is not a number; the default 0 is used\n"
        "  ProbeTwo\\ShortCut: 70000 is not a shortcut code; the default 0 is used");
}

TEST_F(Spine, TheAddInStartsOverAStoreThatCannotBeWritten) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("fh_spine_ro_" + std::to_string(::getpid()) + ".db")).string();
    {
        // The block closes the writable store before the same file is opened read-only.
        headless::TSqliteRegistryStore writable(path);
        vcl::SetRegistryStore(&writable);
        vcl::TRegIniFile(Root).WriteString("QuotedStrExpert", "ShortCut", "32833");
        vcl::SetRegistryStore(nullptr);
    }
    {
        headless::TSqliteRegistryStore readOnly(path, headless::TStoreAccess::saReadOnly);
        ide_ = std::make_unique<headless::THeadlessIDE>(readOnly);
        ide_->LoadAddIn(ProductLibrary);
        EXPECT_EQ(Action("QuotedStrAction")->ShortCut(), 32833);
        EXPECT_NE(Action("CommentAction"), nullptr);
        // Being unable to write is no reason for a message at start-up.
        EXPECT_TRUE(ui_.Records().empty());
        // The IDE uses readOnly, which dies at the end of this block, so it cannot be left to
        // TearDown.
        ide_.reset();
    }
    // SQLite may leave its write-ahead log and shared-memory file beside the database.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

TEST_F(Spine, ShortcutChangedBehindTheAddInsBackIsReappliedByTimerAndMenuClick) {
    Store("ProbeOne", "ShortCut", std::to_string(vcl::TextToShortCut("Ctrl+Alt+N")));
    Start();
    vcl::TAction* action = Action("ProbeOneAction");
    action->SetShortCut(vcl::TextToShortCut("F9"));
    // The timer's interval is 10000: at 9999 the foreign F9 must still stand, and one step more
    // brings the stored shortcut back.
    ide_->Application().AdvanceClock(9999);
    EXPECT_EQ(vcl::ShortCutToText(action->ShortCut()), "F9");
    ide_->Application().AdvanceClock(1);
    EXPECT_EQ(vcl::ShortCutToText(action->ShortCut()), "Ctrl+Alt+N");

    action->SetShortCut(0);
    // The clock does not move between the change and this click, so the click alone restores the
    // shortcut.
    TopMenu("FernholdMenu")->Click();
    EXPECT_EQ(vcl::ShortCutToText(action->ShortCut()), "Ctrl+Alt+N");
}

// Hiding an expert must not lose its shortcut, or switching it on again would bring it back
// without one. The menu and the action must each refuse to run it.
TEST_F(Spine, SwitchedOffExpertKeepsItsShortcutButNeverExecutes) {
    Store("ProbeOne", "Active", "0");
    Store("ProbeOne", "ShortCut", std::to_string(vcl::TextToShortCut("Ctrl+Alt+N")));
    Store("ProbeTwo", "ShortCut", std::to_string(vcl::TextToShortCut("Ctrl+Alt+M")));
    Start();
    EXPECT_EQ(vcl::ShortCutToText(Action("ProbeOneAction")->ShortCut()), "Ctrl+Alt+N");
    // One timer tick passes, to show that the periodic reapplying leaves the shortcut of a hidden
    // action alone.
    ide_->Application().AdvanceClock(10000);
    EXPECT_EQ(vcl::ShortCutToText(Action("ProbeOneAction")->ShortCut()), "Ctrl+Alt+N");

    EXPECT_FALSE(ide_->MainMenu().IsShortCut(vcl::TextToShortCut("Ctrl+Alt+N")));
    Action("ProbeOneAction")->Execute();
    // Asking the menu also runs the matching action, which is why the log holds exactly one
    // execution of ProbeTwo below.
    EXPECT_TRUE(ide_->MainMenu().IsShortCut(vcl::TextToShortCut("Ctrl+Alt+M")));
    auto log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "execute ProbeOne"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "execute ProbeTwo"), 1);
}

TEST_F(Spine, DuplicateNameIsDroppedAndDestroyedWithItsAction) {
    Start();
    auto log = Log();
    auto created = std::find(log.begin(), log.end(), "create ProbeOneCopy");
    auto destroyed = std::find(log.begin(), log.end(), "destroy ProbeOneCopy");
    ASSERT_NE(created, log.end());
    ASSERT_NE(destroyed, log.end());
    // Both iterators point into one log, so their order is the order of the events.
    EXPECT_LT(created, destroyed);
    // Its creator released it at load; no action of it is left to call into the freed expert.
    EXPECT_EQ(Action("ProbeOneCopyAction"), nullptr);
    EXPECT_EQ(FernholdMenu().find("ProbeOneCopy"), std::string::npos);
}

// Termination and unloading are separate steps: the first takes away the menu, the wizard and the
// framework actions, the second destroys the experts.
TEST_F(Spine, TerminateRemovesTheMenuAndUnloadDestroysTheExpertsInListOrder) {
    Start();
    int before = ide_->MainMenu().Items()->Count();
    ide_->AddIns().front()->Terminate();
    EXPECT_EQ(ide_->MainMenu().Items()->Count(), before - 1);
    EXPECT_EQ(TopMenu("FernholdMenu"), nullptr);
    EXPECT_TRUE(ide_->Services().Wizards().empty());
    // The framework actions went with the manager, out of the main window and its list.
    for (const char* name : {"FHCONFIG", "FHCONTENTS", "FHHOMEPAGE", "FHABOUT"}) EXPECT_EQ(Action(name), nullptr);
    for (int i = 0; i < ide_->ActionList().ActionCount(); ++i)
        EXPECT_NE(ide_->ActionList().Actions(i)->Category(), "Fernhold");
    // The experts live on until the library goes; a timer tick now finds nothing to do.
    auto log = Log();
    // The one destroy line is that of the duplicate ProbeOneCopy, dropped during the load.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("destroy", 0) == 0; }), 1);
    // Two intervals pass between termination and unload, when a timer still running would call on
    // a manager that is gone.
    ide_->Application().AdvanceClock(20000);

    log.clear();
    // Starting the log over leaves only the lines of the unload for the comparison. This relies on
    // the kit opening the file by its path again.
    std::filesystem::remove(logPath_);
    ide_->UnloadAddIns();
    // The order is part of the contract: the probe unit shuts down while its experts still exist,
    // then they go in list order.
    EXPECT_EQ(Log(), (std::vector<std::string>{"probe unit shut down", "destroy ProbeEnh", "destroy ProbeEnhTwo",
                                               "destroy ProbeOne", "destroy ProbeTwo", "destroy ProbePlain",
                                               "destroy ProbeLower"}));
    EXPECT_EQ(Action("ProbeOneAction"), nullptr);
}

TEST_F(Spine, AddInLoadsAgainAfterItWasUnloaded) {
    Store("ProbeOne", "ShortCut", "32833");
    Start();
    std::string first = FernholdMenu();
    // The store belongs to the fixture and survives the unload, so the second load must find the
    // same shortcut.
    ide_->UnloadAddIns();
    EXPECT_EQ(TopMenu("FernholdMenu"), nullptr);
    ide_->LoadAddIn(TestKitLibrary);
    EXPECT_EQ(FernholdMenu(), first);
    EXPECT_EQ(Action("ProbeOneAction")->ShortCut(), 32833);
}

TEST_F(Spine, FailingUnitStartUpUnloadsCleanlyAndShowsTheMessage) {
    setenv("FH_TESTKIT_FAIL", "startup", 1);
    // Built here and not through Start, so that only the load itself stands inside the throw
    // check.
    ide_ = std::make_unique<headless::THeadlessIDE>(store_);
    EXPECT_THROW(ide_->LoadAddIn(TestKitLibrary), rtl::Exception);
    ASSERT_EQ(ui_.Records().size(), 1u);
    EXPECT_EQ(ui_.Records()[0].Text, "probe unit start-up failed");
    EXPECT_EQ(TopMenu("FernholdMenu"), nullptr);
    EXPECT_TRUE(ide_->AddIns().empty());
    // ProbeOne existed before the failure, so undoing the start-up has to destroy it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"create ProbeOne", "destroy ProbeOne"}));
}

TEST_F(Spine, FailingSettingsLoadUnloadsCleanlyLeavingNoTimerNorMenu) {
    setenv("FH_TESTKIT_FAIL", "load", 1);
    ide_ = std::make_unique<headless::THeadlessIDE>(store_);
    // Counted before the load, as the failed attempt must leave the menu bar as it found it.
    int before = ide_->MainMenu().Items()->Count();
    EXPECT_THROW(ide_->LoadAddIn(TestKitLibrary), rtl::Exception);
    ASSERT_EQ(ui_.Records().size(), 1u);
    EXPECT_EQ(ui_.Records()[0].Text, "probe settings unreadable");
    EXPECT_EQ(ide_->MainMenu().Items()->Count(), before);
    EXPECT_EQ(Action("FHCONFIG"), nullptr);
    EXPECT_EQ(Action("ProbeOneAction"), nullptr);
    // Three timer intervals pass; a timer left behind would fire into a library that is no longer
    // loaded.
    ide_->Application().AdvanceClock(30000);  // no timer of the add-in is left to fire
    auto log = Log();
    // ProbeLower is the last expert in the list, so its line at the end shows that the clean-up
    // ran through and that nothing was logged after it.
    EXPECT_EQ(log.back(), "destroy ProbeLower");
    EXPECT_TRUE(ide_->Services().Wizards().empty());
}

TEST_F(Spine, FrameworkCommands) {
    Start(ProductLibrary);
    ASSERT_TRUE(Action("FHHOMEPAGE")->Execute());
    // The handler set in SetUp records the operation and the target, so no browser is opened.
    EXPECT_EQ(shell_, (std::vector<std::string>{"open " FERNHOLD_HOMEPAGE}));

    // The wizard hands out its manager's interface; the about message is the framework's own text.
    auto wizards = ide_->Services().Wizards();
    ASSERT_EQ(wizards.size(), 1u);
    EXPECT_EQ(wizards[0]->GetIDString(), "moorfield.FHExperts");
    EXPECT_EQ(wizards[0]->GetName(), "FHExperts");
    EXPECT_EQ(wizards[0]->GetState(), ota::wsEnabled);
    // The interface pointers are locals and are released when the test body ends, before TearDown
    // unloads the library that implements them.
    rtl::IPtr<fh::IFHEActionManager> manager;
    ASSERT_TRUE(rtl::Supports(wizards[0], manager));
    EXPECT_EQ(manager->GetMenu(), TopMenu("FernholdMenu"));
    // Drops earlier records, so the one counted below can only come from the about call.
    ui_.Clear();
    manager->ShowAboutMessage();
    ASSERT_EQ(ui_.Records().size(), 1u);
    // Compared as raw GBK bytes, written as escapes so that the encoding of this source does not
    // matter.
    EXPECT_EQ(ui_.Records()[0].Text, "\xb9\xd8\xd3\xda...");  // "关于..."
}

}  // namespace
