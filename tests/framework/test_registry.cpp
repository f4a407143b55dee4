// The expert registry, the expert base classes and the action manager, in this process:
// the framework's code linked into the test, the headless IDE as its host.
#include <gtest/gtest.h>

#include "framework/FHExperts.h"
#include "headless/HeadlessIDE.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/Registry.h"
#include "tests/testkit/ProbeExperts.h"

namespace {

using probes::TProbeEnhExpert;
using probes::TProbeExpert;

// Gives each test a fresh store, headless IDE and expert registry. The tests build their own
// TFHExperts when they need the action manager, after registering the probes it should pick up. No
// UI driver is set, since no dialog is opened here.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        // Published before the framework is initialized and withdrawn after it is finalized, so
        // the framework has its host for its whole life.
        fh::BorlandIDEServices =
            rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide_->Services()));
        fh::FHExpertInitialization();
    }
    void TearDown() override {
        fh::FHExpertFinalization();
        fh::BorlandIDEServices = nullptr;
        ide_.reset();
    }

    static rtl::IPtr<rtl::IInterface> Probe(const std::string& name, const std::string& section,
                                            const std::string& icon = "") {
        // The action's name is derived from the section: "ProbeOne" gives "ProbeOneAction". The
        // main form must be present under its expected name, otherwise the constructor raises. The
        // returned reference owns the probe.
        return rtl::IPtr<rtl::IInterface>(
            static_cast<fh::IFHEWizard*>(new TProbeExpert(name, section, section + "Action", icon)));
    }
    static std::string Value(const std::string& section, const std::string& name) {
        vcl::TRegIniFile ini("Software\\Borland\\Delphi\\5.0\\Fernhold\\");
        // Reads through the ini class, as the experts do, and returns "<absent>" when nothing is
        // stored under the name.
        return ini.ReadString(section, name, "<absent>");
    }

    vcl::TMemoryRegistryStore store_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
};

TEST_F(Registry, LookUpOutsideTheListGivesNothingOrRaises) {
    fh::RegisterExpert(Probe("Probe One", "ProbeOne"));
    rtl::IPtr<fh::IFHEWizard> found;
    // With one expert registered, 0 is the only valid index; -1 and 1 are the nearest ones on
    // either side.
    for (int index : {-1, 1}) {
        EXPECT_FALSE(fh::ExpertAt(index, found)) << index;
        EXPECT_FALSE(found);
        EXPECT_FALSE(fh::EnhExpertAt(index, found)) << index;
    }
    // ASSERT, because the next line dereferences what was found.
    ASSERT_TRUE(fh::ExpertAt(0, found));
    EXPECT_EQ(found->GetName(), "Probe One");
    EXPECT_FALSE(fh::FindExpert("PROBE ONE", found));  // exact, with case

    rtl::IPtr<fh::TFHExperts> wizard(new fh::TFHExperts());
    EXPECT_EQ(fh::GlobalExperts, wizard.get());
    for (int index : {-1, 1}) {
        try {
            wizard->GetExpert(index);
            ADD_FAILURE() << "no error for " << index;
        } catch (const rtl::EListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
        // This tries -2 and 0. No enhancement is registered, so even 0 is out of range.
        EXPECT_THROW(wizard->GetEnhExpert(index - 1), rtl::EListError);
    }
    // Drops the last reference. The destructor must clear GlobalExperts, which the constructor had
    // set to this object.
    wizard = nullptr;
    EXPECT_EQ(fh::GlobalExperts, nullptr);
}

TEST_F(Registry, RegistrationRequiresTheExpertInterfaces) {
    // "专家必须实现IFHEWizard接口" / "IDE增强特性必须实现IFHEIDEEnhConfigIntf接口"
    rtl::IPtr<rtl::IInterface> plain(new rtl::TInterfacedObject());
    try {
        fh::RegisterExpert(plain);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "\xd7\xa8\xbc\xd2\xb1\xd8\xd0\xeb\xca\xb5\xcf\xd6IFHEWizard\xbd\xd3\xbf\xda");
    }
    try {
        // The probe is a valid ordinary expert, so the refusal comes from the missing enhancement
        // interface alone.
        fh::RegisterEnhExpert(Probe("Probe One", "ProbeOne"));
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(
            e.Message(),
            "IDE\xd4\xf6\xc7\xbf\xcc\xd8\xd0\xd4\xb1\xd8\xd0\xeb\xca\xb5\xcf\xd6IFHEIDEEnhConfigIntf\xbd\xd3\xbf\xda");
    }
    // Takes the expert list away, so that the lookup meets the state outside the framework's
    // lifetime and raises an assertion.
    fh::FHExpertFinalization();
    rtl::IPtr<fh::IFHEWizard> found;
    try {
        fh::FindExpert("x", found);
        FAIL();
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(),
                  "\xb4\xed\xce\xf3\xa3\xba"
                  "FHExpertList \xce\xaa\xbf\xd5\xd6\xb8\xd5\xeb!");
    }
    // TearDown finalizes again, so the framework is brought back to the state it expects.
    fh::FHExpertInitialization();
}

TEST_F(Registry, SavingWritesActiveAndShortCutAsTheAccessorStoresThem) {
    auto expert = Probe("Probe One", "ProbeOne");
    rtl::IPtr<fh::IFHEActionIntf> action;
    ASSERT_TRUE(rtl::Supports(expert, action));
    action->GetAction()->SetShortCut(vcl::TextToShortCut("Alt+A"));
    rtl::IPtr<fh::IFHEWizard> wizard;
    ASSERT_TRUE(rtl::Supports(expert, wizard));
    wizard->SaveSettings();
    EXPECT_EQ(Value("ProbeOne", "Active"), "1");
    // The code is 32768 for Alt plus 65 for 'A'.
    EXPECT_EQ(Value("ProbeOne", "ShortCut"), "32833");
    // Switching the expert off also hides its action, as checked below, and the new state reaches
    // the store with the next save.
    wizard->SetActive(false);
    wizard->SaveSettings();
    EXPECT_EQ(Value("ProbeOne", "Active"), "0");
    EXPECT_FALSE(action->GetAction()->Visible());
    wizard->LoadSettings();
    EXPECT_FALSE(wizard->GetActive());
    EXPECT_EQ(action->GetAction()->ShortCut(), 32833);
}

TEST_F(Registry, IconIsHandedOutOnlyWhenItLoaded) {
    struct Case {
        const char* Icon;
        bool Loaded;
    };
    // An expert without an icon name reports false and hands out nothing. A name that does not
    // exist is a different case, tested further down: it raises and leaves the pointer null.
    for (Case c : {Case{"", false}, Case{"idi_quoted", true}}) {
        rtl::IPtr<fh::IFHEActionIntf> expert;
        ASSERT_TRUE(rtl::Supports(Probe(std::string("Probe ") + c.Icon, std::string("P") + c.Icon, c.Icon), expert));
        std::unique_ptr<vcl::TIcon> icon;
        EXPECT_EQ(expert->GetIcon(icon), c.Loaded) << c.Icon;
        EXPECT_EQ(icon != nullptr, c.Loaded) << c.Icon;
    }
    rtl::IPtr<fh::IFHEActionIntf> missing;
    ASSERT_TRUE(rtl::Supports(Probe("Probe Missing", "PMissing", "IDI_NOSUCHICON"), missing));
    std::unique_ptr<vcl::TIcon> icon;
    EXPECT_THROW(missing->GetIcon(icon), rtl::EResNotFound);
    EXPECT_EQ(icon, nullptr);
}

TEST_F(Registry, ShortcutLinesAreRecordedUpdatedAndRemovedByName) {
    fh::RegisterExpert(Probe("Probe One", "ProbeOne"));
    fh::RegisterExpert(Probe("Probe Two", "ProbeTwo"));
    fh::RegisterExpert(Probe("Probe Three", "ProbeThree"));
    rtl::IPtr<fh::TFHExperts> wizard(new fh::TFHExperts());
    fh::TFHActionManager& manager = *wizard->Manager();
    // Building the wizard records one "name=code" line per action in registration order, with 0
    // for an action without a shortcut.
    EXPECT_EQ(manager.ShortCuts().Text(), "ProbeOneAction=0\r\nProbeTwoAction=0\r\nProbeThreeAction=0\r\n");

    // The name is matched without regard to case, and the line is replaced in place with the
    // spelling passed in.
    manager.UpdateShortCut("probetwoaction", 32833);
    EXPECT_EQ(manager.ShortCuts().Text(), "ProbeOneAction=0\r\nprobetwoaction=32833\r\nProbeThreeAction=0\r\n");
    try {
        manager.UpdateShortCut("NoSuchAction", 1);
        FAIL();
    } catch (const rtl::Exception& e) {
        // "无效的Action Name，无法找到对应的ShortCut"
        EXPECT_EQ(e.Message(),
                  "\xce\xde\xd0\xa7\xb5\xc4"
                  "Action Name\xa3\xac\xce\xde\xb7\xa8\xd5\xd2\xb5\xbd\xb6\xd4\xd3\xa6\xb5\xc4ShortCut");
    }

    // Removing finds the line by name even though the action's shortcut changed meanwhile.
    rtl::IPtr<fh::IFHEActionIntf> two;
    ASSERT_TRUE(rtl::Supports(wizard->GetExpert(1), two));
    // The action now has F9 while its line still says 32833, so a search for the complete
    // "name=code" text would miss it.
    two->GetAction()->SetShortCut(vcl::TextToShortCut("F9"));
    manager.RemoveExpertAction(two);
    EXPECT_FALSE(two->GetAction()->OnExecute);
    EXPECT_EQ(manager.ShortCuts().Text(), "ProbeOneAction=0\r\nProbeThreeAction=0\r\n");
    // The timer skips an action that has no line instead of failing, and goes on with
    // the actions after it.
    rtl::IPtr<fh::IFHEActionIntf> three;
    ASSERT_TRUE(rtl::Supports(wizard->GetExpert(2), three));
    // Record and action are made to disagree on purpose. When the timer runs, the record wins and
    // F8 goes back to 32833.
    manager.UpdateShortCut("ProbeThreeAction", 32833);
    three->GetAction()->SetShortCut(vcl::TextToShortCut("F8"));
    ide_->Application().AdvanceClock(10000);
    // Without a line there is nothing to re-apply, so F9 stays.
    EXPECT_EQ(two->GetAction()->ShortCut(), vcl::TextToShortCut("F9"));
    EXPECT_EQ(three->GetAction()->ShortCut(), 32833);
    try {
        // The line is already gone, so a second removal raises.
        manager.RemoveExpertAction(two);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "\xce\xde\xb7\xa8\xc9\xbe\xb3\xfdShortCut");  // "无法删除ShortCut"
    }
}

TEST_F(Registry, MissingMainWindowStopsTheExpertAndTheManager) {
    // The framework finds the IDE's main window by this name, so renaming the form makes it look
    // missing.
    ide_->MainForm().SetName("NotTheAppBuilder");
    try {
        Probe("Probe One", "ProbeOne");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Can not Find AppBuilder Class");
    }
    int before = ide_->MainMenu().Items()->Count();
    // The constructor raises halfway, so it has to take back its menu and leave GlobalExperts
    // null, as the next two checks show.
    EXPECT_THROW(rtl::IPtr<fh::TFHExperts>(new fh::TFHExperts()), rtl::Exception);
    EXPECT_EQ(ide_->MainMenu().Items()->Count(), before);  // the half-built menu went again
    EXPECT_EQ(fh::GlobalExperts, nullptr);
    ide_->MainForm().SetName("AppBuilder");
}

}  // namespace
