// The editor side of the IDE's services object: module, editor, debugger and tool
// services, the IDE's editor commands found by name, and the known-packages key.
#include "EditorsFixture.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

TEST_F(EditorsTest, TheServicesObjectAnswersForModulesEditorsDebuggerAndTools) {
    rtl::IInterface* services = static_cast<ota::IBorlandIDEServices*>(&ide_->Services());
    rtl::IPtr<ota::IOTAModuleServices> modules;
    rtl::IPtr<ota::IOTAEditorServices> editors;
    rtl::IPtr<ota::IOTADebuggerServices> debugger;
    rtl::IPtr<ota::IToolServices> tools;
    ASSERT_TRUE(rtl::Supports(services, modules));
    ASSERT_TRUE(rtl::Supports(services, editors));
    ASSERT_TRUE(rtl::Supports(services, debugger));
    ASSERT_TRUE(rtl::Supports(services, tools));
    EXPECT_FALSE(modules->CurrentModule());
    EXPECT_FALSE(editors->GetTopView());
    EXPECT_EQ(tools->GetCurrentFile(), "");

    std::string file = folder_.Write("Unit1.pas", "unit Unit1;\r\n");
    // The breakpoint is set before the file is open in an editor, and Other.pas isn't written by
    // this test: file name and line alone identify a breakpoint. Asking for the same pair again
    // returns the existing object, so three calls leave two entries, listed in the order they were
    // made.
    rtl::IPtr<ota::IOTASourceBreakpoint> b = debugger->NewSourceBreakpoint(file, 1);
    debugger->NewSourceBreakpoint(folder_.Path() + "/Other.pas", 9);
    EXPECT_EQ(debugger->NewSourceBreakpoint(file, 1), b);  // already there
    ASSERT_EQ(debugger->GetSourceBkptCount(), 2);
    EXPECT_EQ(debugger->GetSourceBkpt(0)->GetFileName(), file);
    EXPECT_EQ(debugger->GetSourceBkpt(1)->GetLineNumber(), 9);
    EXPECT_THROW(debugger->GetSourceBkpt(2), rtl::EListError);

    Modules().Open(file);
    EXPECT_EQ(tools->GetCurrentFile(), file);
    ASSERT_TRUE(editors->GetTopView());
    EXPECT_EQ(editors->GetTopView()->GetBuffer()->GetFileName(), file);
}

TEST_F(EditorsTest, TheIdesNewEditWindowCommandsOpenAWindowOnTheTopFile) {
    headless::TSourceEditor& e = OpenText("B.pas", "unit B;\r\n");
    // The same command is reached in two ways, each adding one window with one view of the file in
    // front: the main form's menu item takes the count from 1 to 2, the action from 2 to 3.
    auto* item = dynamic_cast<vcl::TMenuItem*>(ide_->MainForm().FindComponent("ViewNewEditorItem"));
    ASSERT_NE(item, nullptr);
    item->Click();
    EXPECT_EQ(e.GetEditViewCount(), 2);
    // The action list hangs off the application object, not the main form, so the lookup goes
    // through this holder component first.
    rtl::TComponent* lists = ide_->Application().FindComponent("EditorActionLists");
    ASSERT_NE(lists, nullptr);
    auto* action = dynamic_cast<vcl::TBasicAction*>(lists->FindComponent("ecNewEditWindow"));
    ASSERT_NE(action, nullptr);
    EXPECT_NE(dynamic_cast<vcl::TCustomActionList*>(lists->FindComponent("BaseActionList")), nullptr);
    action->Execute();
    EXPECT_EQ(e.GetEditViewCount(), 3);
    EXPECT_EQ(Modules().EditWindows().size(), 3u);
}

// A store whose reads fail, as a damaged file's do.
class TFailingStore : public vcl::TMemoryRegistryStore {
public:
    // The rest of the store works as the in-memory one does, so the failure comes from the key
    // check alone.
    bool KeyExists(vcl::HKEY, const std::string&) override {
        throw rtl::ERegistryException("Settings store 'x.db': database disk image is malformed");
    }
};

TEST(EditorsStart, AStoreThatFailsStopsTheIDEWithItsErrorAndLeavesNothingRegistered) {
    TFailingStore store;
    try {
        // The constructor throws, so the destructor of this object never runs: only bases and
        // members already built are destroyed, and anything else the constructor registered has to
        // be undone on the way out.
        headless::THeadlessIDE ide(store);
        ADD_FAILURE() << "the IDE started";
    } catch (const rtl::ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Settings store 'x.db': database disk image is malformed");
    }
    // The IDE's objects went with it (a service left registered would be freed twice,
    // which the sanitizer build reports); the next IDE starts as usual.
    vcl::TMemoryRegistryStore good;
    headless::THeadlessIDE ide(good);
    EXPECT_FALSE(good.GetValueNames(vcl::HKEY_CURRENT_USER, headless::TModuleServices::KnownPackagesKey).empty());
}

TEST(EditorsStart, TheKnownPackagesKeyIsWrittenOnlyWhenAbsent) {
    const std::string key = headless::TModuleServices::KnownPackagesKey;
    {
        vcl::TMemoryRegistryStore store;
        headless::THeadlessIDE ide(store);
        std::vector<std::string> names = store.GetValueNames(vcl::HKEY_CURRENT_USER, key);
        // Guards the loop below, which would pass without checking anything on an empty list.
        ASSERT_FALSE(names.empty());
        for (const std::string& n : names) EXPECT_EQ(rtl::UpperCase(rtl::ExtractFileExt(n)), ".BPL") << n;
    }
    vcl::TMemoryRegistryStore store;
    store.CreateKey(vcl::HKEY_CURRENT_USER, key);
    // The key exists before the IDE starts, with one value. The exact comparison below fails if
    // the start adds its own packages or drops this one.
    store.WriteValue(vcl::HKEY_CURRENT_USER, key, "C:\\Tools\\CodeRush50.bpl", vcl::TRegValue::String("x"));
    headless::THeadlessIDE ide(store);
    EXPECT_EQ(store.GetValueNames(vcl::HKEY_CURRENT_USER, key), std::vector<std::string>{"C:\\Tools\\CodeRush50.bpl"});
}
