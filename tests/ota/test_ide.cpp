// Projects, form file names, IDE windows by name, packages, settings, registration and
// the assertions of missing services.
#include "headless/projects/Projects.h"
#include "ide/FHOTALib.h"
#include "ide/IDEServices.h"
#include "ide/TOTA.h"
#include "ide/host/NotifierObject.h"
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "tests/ota/OtaFixture.h"

namespace {

using namespace otatest;

// Checks the fh helpers that look up modules, projects, windows, settings and packages, and those
// that register notifiers and wizards. The tests on Ide run against the headless IDE, while those
// on MissingServices use TFakeServices, which can withhold its module and package services. Where
// a service is missing, a helper either fails an assertion of unit FHOTALib or quietly answers
// nothing, and the tests pin down which of the two it does. Both fixtures put their services
// object into the global fh::BorlandIDEServices before a test and clear it afterwards.
TEST(IsDfmFileName, ExtensionDfmLetterCaseIgnored) {
    struct Case {
        const char* Name;
        bool Dfm;
    };
    // Only the extension at the very end counts. "dfm" as a folder, at the start of a name, before
    // another extension or as part of a longer one doesn't, while a bare ".dfm" does.
    const Case cases[] = {
        {"C:\\Projects\\Main.dfm", true}, {"/home/me/Main.DFM", true}, {"Main.Dfm", true},  {".dfm", true},
        {"C:\\DFM\\Unit1.pas", false},  // a folder named after form files
        {"/src/dfmtools.pas", false},   // a unit whose name begins with dfm
        {"Main.dfm.bak", false},          {"Main.dfmx", false},        {"Main.pas", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fh::IsDfmFileName(c.Name), c.Dfm) << c.Name;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class Ide : public HeadlessFixture {};

// Goes from no project to one and then to two. Only a single open project is answered without a
// group.
TEST_F(Ide, CurrentProject) {
    EXPECT_FALSE(fh::GetCurrentProject());
    EXPECT_FALSE(fh::GetProjectGroup());

    auto a = Open(DataFile("ProjA.dpr"));
    rtl::IPtr<ota::IOTAProject> project = fh::GetCurrentProject();
    ASSERT_TRUE(project);
    // Letter case is ignored here, so the test doesn't depend on how the IDE spells the path.
    EXPECT_TRUE(rtl::SameText(project->GetFileName(), DataFile("ProjA.dpr")));

    Open(DataFile("ProjB.dpr"));
    EXPECT_FALSE(fh::GetCurrentProject());  // two projects and no group: which one is meant?
    EXPECT_FALSE(fh::GetProjectGroup());
}

TEST_F(Ide, CurrentProjectOfAGroupIsItsActiveProject) {
    auto module = Open(DataFile("Group.bpg"));
    rtl::IPtr<ota::IOTAProjectGroup> group = fh::GetProjectGroup();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetProjectCount(), 2);
    auto* headlessGroup = dynamic_cast<headless::TProjectGroup*>(group.get());
    ASSERT_TRUE(headlessGroup);
    // Project 1 comes first, so a helper that simply took the first project would fail at once.
    // Going back to 0 catches one that held on to its earlier answer.
    for (int i : {1, 0}) {
        ASSERT_TRUE(headlessGroup->SetActiveProject(group->GetProject(i)));
        // Compares the pointers: it has to be the same project object, not just one with the same
        // file name.
        EXPECT_EQ(fh::GetCurrentProject().get(), group->GetProject(i).get()) << i;
    }
}

TEST_F(Ide, ModulesByFileName) {
    EXPECT_EQ(fh::GetModuleCount(), 0);
    auto unit = Open(DataFile("Plain.pas"));
    EXPECT_EQ(fh::GetModuleCount(), 1);
    // The file is opened as Plain.pas and looked up as plain.pas, so the search ignores letter
    // case. The cast gives both sides the same interface type before the pointers are compared.
    EXPECT_EQ(fh::FindModuleByFileName(DataFile("plain.pas")).get(), static_cast<ota::IOTAModule*>(unit.get()));
    EXPECT_FALSE(fh::FindModuleByFileName(DataFile("NoImpl.pas")));
    rtl::IPtr<ota::IOTAModule> module(unit.get());
    EXPECT_TRUE(fh::GetModuleSourceEditor(module, DataFile("PLAIN.pas")));
    // The module is a plain unit, so neither the form file's name nor the request for a form
    // editor finds anything.
    EXPECT_FALSE(fh::GetModuleSourceEditor(module, DataFile("Plain.dfm")));
    EXPECT_FALSE(fh::GetModuleFormEditor(module));
    EXPECT_TRUE(fh::GetModuleFileEditor(module, 0));
    EXPECT_EQ(AssertionOf([] { fh::GetModuleFileEditor(nullptr, 0); }).second, "FHOTALib");
    EXPECT_EQ(fh::GetCurrentIdeFile(), unit->SourceEditor()->GetFileName());
}

// The main form exists from the start, but the palette is optional: without it both palette
// helpers answer null and raise nothing.
TEST_F(Ide, AppBuilderAndAlignPalette) {
    EXPECT_EQ(fh::GetAppBuilderForm(), &ide_->MainForm());
    EXPECT_FALSE(fh::GetAlignPaletteForm());
    EXPECT_FALSE(fh::FindAlignPaletteButton("bnLeft"));

    // The alignment palette as the IDE builds it.
    auto* palette = new vcl::TForm(&ide_->MainForm());
    palette->SetName("AlignPalette");
    EXPECT_FALSE(fh::FindAlignPaletteButton("bnLeft"));  // no panel yet
    auto* panel = new vcl::TWinControl(palette);
    panel->SetName("Panel1");
    panel->SetParent(palette);
    // bnRight is added first, so taking the panel's first control would give the wrong button. The
    // palette owns the buttons, but their parent is the panel.
    for (const char* name : {"bnRight", "bnLeft"}) {
        auto* button = new vcl::TControl(palette);
        button->SetName(name);
        button->SetParent(panel);
    }
    EXPECT_EQ(fh::GetAlignPaletteForm(), palette);
    vcl::TControl* left = fh::FindAlignPaletteButton("bnLeft");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Name(), "bnLeft");
    EXPECT_FALSE(fh::FindAlignPaletteButton("BNLEFT"));  // exact names only
}

// Uses no fixture, since the headless IDE would bring a main form with it. Unlike a missing
// palette, a missing main form raises, and the palette helpers raise the same error because they
// depend on that form.
TEST(AppBuilder, MissingMainForm) {
    EXPECT_EQ(MessageOf([] { fh::GetAppBuilderForm(); }), "Can not Find AppBuilder Class");  // no application
    // From here on there is an application, but still one without a main form.
    vcl::TApplication application;
    EXPECT_EQ(MessageOf([] { fh::GetAlignPaletteForm(); }), "Can not Find AppBuilder Class");
    EXPECT_EQ(MessageOf([] { fh::FindAlignPaletteButton("bnLeft"); }), "Can not Find AppBuilder Class");
}

// The option is stored as text, and any check of it has to compare with "-1": after "1" is
// written, auto save still counts as off.
TEST_F(Ide, EnvironmentOptions) {
    EXPECT_FALSE(fh::IsAutoSaveDesktopOn());
    fh::SetEnvironmentOption("AutoSaveDesktop", "1");
    EXPECT_FALSE(fh::IsAutoSaveDesktopOn());  // only "-1" is on
    fh::EnableAutoSaveDesktop();
    EXPECT_EQ(fh::GetEnvironmentOption("AutoSaveDesktop"), "-1");
    EXPECT_TRUE(fh::IsAutoSaveDesktopOn());
    EXPECT_EQ(fh::GetIdeBaseRegistryKey(), "Software\\Borland\\Delphi\\5.0");
}

TEST_F(Ide, CodeRushPackage) {
    const std::string key = "Software\\Borland\\Delphi\\5.0\\Known IDE Packages";
    EXPECT_FALSE(fh::HasCodeRushPackage());  // the IDE's standard packages
    {
        vcl::TRegistry reg;
        // The second argument false means the key is not to be created, so this also asserts that
        // the headless IDE already set it up.
        ASSERT_TRUE(reg.OpenKey(key, false));
        // The package path is the name of the value. CodeRush appears here in the folder and in
        // the data, but the file name is dclstd50.bpl, so it must not count.
        reg.WriteString("C:\\CodeRush\\Bin\\dclstd50.bpl", "in a CodeRush folder only");
    }
    EXPECT_FALSE(fh::HasCodeRushPackage());  // the file name counts, not its folder
    {
        vcl::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, false));
        // This time the file name itself contains CodeRush, which is enough although the rest of
        // it differs.
        reg.WriteString("$(DELPHI)\\Bin\\dclCodeRush50.bpl", "CodeRush");
    }
    EXPECT_TRUE(fh::HasCodeRushPackage());

    vcl::TRegistry reg;
    // The leading backslash makes the path start at the root key and not at a key that is
    // currently open.
    ASSERT_TRUE(reg.DeleteKey("\\" + key));
    EXPECT_FALSE(fh::HasCodeRushPackage());
    EXPECT_FALSE(reg.KeyExists("\\" + key));  // looking did not create it
}

// Counts opened files and nothing else, so the test can see whether the IDE still calls it.
class TCountingNotifier : public ota::TNotifierObject, public virtual ota::IOTAIDENotifier {
public:
    void FileNotification(ota::TOTAFileNotification code, const std::string&, bool&) override {
        if (code == ota::ofnFileOpened) ++Opened;
    }
    void BeforeCompile(const rtl::IPtr<ota::IOTAProject>&, bool&) override {}
    void AfterCompile(bool) override {}
    int Opened = 0;

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAIDENotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
    }
};

// A wizard that does nothing when executed; it is there to be registered and removed.
class TProbeWizard : public ota::TNotifierObject, public virtual ota::IOTAWizard {
public:
    std::string GetIDString() override { return "Fernhold.Probe"; }
    std::string GetName() override { return "Probe"; }
    ota::TWizardState GetState() override { return ota::wsEnabled; }
    void Execute() override {}

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAWizard>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
    }
};

TEST_F(Ide, RegisteringNotifiersAndWizards) {
    rtl::IPtr<TCountingNotifier> notifier(new TCountingNotifier());
    // The index returned here is what RemoveNotifier needs later. The temporary pointer is gone
    // after the statement, so from then on only the IDE and `notifier` hold the object.
    int index = fh::TFHOTAServices::AddNotifier(rtl::IPtr<ota::IOTAIDENotifier>(notifier.get()));
    ASSERT_GE(index, 0);
    Open(DataFile("Plain.pas"));
    EXPECT_EQ(notifier->Opened, 1);
    fh::TFHOTAServices::RemoveNotifier(index);
    // Opening a second file after the removal must leave the count at 1.
    Open(DataFile("NoImpl.pas"));
    EXPECT_EQ(notifier->Opened, 1);
    EXPECT_EQ(notifier->RefCount(), 1);  // the IDE let it go

    rtl::IPtr<TProbeWizard> wizard(new TProbeWizard());
    int w = fh::TFHOTAWizardServices::AddWizard(rtl::IPtr<ota::IOTAWizard>(wizard.get()));
    ASSERT_GE(w, 0);
    // A size of 1 also shows that no other wizard was registered before this one.
    ASSERT_EQ(ide_->Services().Wizards().size(), 1u);
    fh::TFHOTAWizardServices::RemoveWizard(w);
    EXPECT_TRUE(ide_->Services().Wizards().empty());
}

class MissingServices : public FakeFixture {};

// Services the calling code relies on fail the assertion of the unit; what the IDE may
// lawfully lack answers nothing.
TEST_F(MissingServices, AssertOrAnswerNothing) {
    // The object still answers as IBorlandIDEServices, so the helpers do find a services object
    // but get nothing further from it.
    services_->OfferServices = false;
    // The name beside each call goes into the failure output, as the assertion's message and unit
    // are the same for all of them.
    const std::vector<std::pair<const char*, std::function<void()>>> asserting = {
        {"GetModuleCount", [] { fh::GetModuleCount(); }},
        {"FindModuleByFileName", [] { fh::FindModuleByFileName("x.pas"); }},
        {"GetProjectGroup", [] { fh::GetProjectGroup(); }},
        {"GetCurrentIdeFile", [] { fh::GetCurrentIdeFile(); }},
        {"GetIdeBaseRegistryKey", [] { fh::GetIdeBaseRegistryKey(); }},
        {"GetInstalledComponentNames", [] { fh::GetInstalledComponentNames(); }},
        {"AddNotifier", [] { fh::TFHOTAServices::AddNotifier(nullptr); }},
        {"AddWizard", [] { fh::TFHOTAWizardServices::AddWizard(nullptr); }},
    };
    for (const auto& [name, call] : asserting) {
        auto a = AssertionOf(call);
        EXPECT_EQ(a.first, "Assertion failure") << name;
        EXPECT_EQ(a.second, "FHOTALib") << name;
    }
    // From here on the missing service is tolerated: look-ups answer null or an empty string, and
    // setting an option or removing a registration does nothing.
    EXPECT_FALSE(fh::GetCurrentModule());
    EXPECT_FALSE(fh::GetCurrentProject());
    EXPECT_FALSE(fh::TOTA::ModuleServices());
    EXPECT_EQ(fh::GetEnvironmentOption("AutoSaveDesktop"), "");
    EXPECT_NO_THROW(fh::SetEnvironmentOption("AutoSaveDesktop", "-1"));
    EXPECT_NO_THROW(fh::TFHOTAServices::RemoveNotifier(0));
    EXPECT_NO_THROW(fh::TFHOTAWizardServices::RemoveWizard(0));
    // The framework's own access names the missing service by its identifier, written as
    // the IDE writes one.
    try {
        fh::IDEServices<ota::IOTAWizardServices>();
        // Reached only when the call above returned without raising, which must not go unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "The IDE does not offer the service {5C3A9E02-7B2D-4F61-9A0E-3D1F6B8C2E41}");
    }
}

// OfferServices keeps its default of true, so module services exist here, but the fake never
// offers editor services. That goes unnoticed while there is no current module and fails the
// assertion as soon as there is one.
TEST_F(MissingServices, TopViewNeedsEditorServicesOnceAModuleIsOpen) {
    EXPECT_FALSE(fh::GetTopEditView());  // no module open
    // A module without any file editors is enough, since it only has to be the current one.
    SetCurrent({});
    EXPECT_EQ(AssertionOf([] { fh::GetTopEditView(); }).second, "FHOTALib");
}

TEST_F(MissingServices, InstalledComponentNamesInPackageOrder) {
    // The empty package in the middle adds no name and no blank line, so TTable follows TLabel
    // directly.
    services_->Packages = {{"TButton", "TLabel"}, {}, {"TTable"}};
    std::unique_ptr<rtl::TStringList> names = fh::GetInstalledComponentNames();
    ASSERT_TRUE(names);
    EXPECT_EQ(names->Text(), "TButton\r\nTLabel\r\nTTable\r\n");
}

}  // namespace

namespace {

TEST_F(HeadlessFixture, InstalledComponentNamesOfTheHeadlessIDE) {
    std::unique_ptr<rtl::TStringList> names = fh::GetInstalledComponentNames();
    ASSERT_TRUE(names);
    // The standard package first, in palette order; the database package after it.
    EXPECT_EQ(names->Strings(0), "TMainMenu");
    // IndexOf answers -1 for a name it doesn't find. Once the button's index is at least 0, a
    // greater index for the table shows both that it was found and that it comes later.
    int button = names->IndexOf("TButton"), table = names->IndexOf("TTable");
    EXPECT_GE(button, 0);
    EXPECT_GT(table, button);
}

}  // namespace
