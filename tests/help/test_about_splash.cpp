// The about box read from its design and shown through the UI driver, its logo and
// scrolling text moving with the clock, the home page link; the splash logo on the
// IDE's splash screen, with and without a usable logo; the GIF images they show.
#include <gtest/gtest.h>

#include <memory>

#include "framework/CAbout.h"
#include "framework/FHSplash.h"
#include "headless/HeadlessIDE.h"
#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/RxCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/Windows.h"

namespace {

using vcl::TRecordingUIDriver;

// A GIF of `frames` 1 x 1 frames, the first `delays` of them with a graphic control.
std::string TinyGif(int frames, std::initializer_list<unsigned> delays = {}) {
    // The lengths are given because the data holds zero bytes, at which a plain literal would be
    // cut off. The parts add up to 6 + 7 + 6 = 19 bytes before the first frame, and the tests with
    // damaged data cut at offsets counted from that.
    std::string g = std::string("GIF89a") + std::string("\x01\x00\x01\x00\x80\x00\x00", 7) + std::string(6, '\0');
    auto delay = delays.begin();
    for (int f = 0; f < frames; ++f) {
        // Once the list of delays is used up, the remaining frames get no control block at all,
        // which is a different case from a delay of 0.
        if (delay != delays.end()) {
            unsigned d = *delay++;
            // The delay is stored low byte first, so 5 becomes the bytes 5 and 0.
            g += std::string("\x21\xF9\x04\x00", 4) + static_cast<char>(d & 0xFF) + static_cast<char>(d >> 8) +
                 std::string("\x00\x00", 2);
        }
        // Each frame takes 15 bytes, so without delays the first one fills offsets 19 to 33.
        g += std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
    }
    return g + ";";
}

TEST(GIFImage, HeaderFramesAndDelays) {
    vcl::TGIFImage gif;
    // Covers three cases: a delay of 5 gives 50 ms, a delay of 0 falls back to 100 ms, and the
    // third frame has no control block and gets 100 ms too.
    gif.LoadFromData(TinyGif(3, {5, 0}));
    EXPECT_EQ(gif.Width(), 1);
    EXPECT_EQ(gif.FrameCount(), 3);
    // Hundredths of a second; frames without a delay stay 100 ms.
    EXPECT_EQ(gif.FrameDelay(0), 50u);
    EXPECT_EQ(gif.FrameDelay(1), 100u);
    EXPECT_EQ(gif.FrameDelay(2), 100u);

    gif.LoadFromResourceName(rtl::HInstance(), "logo1");  // names without regard to case
    EXPECT_EQ(gif.Width(), 240);
    EXPECT_EQ(gif.Height(), 60);
    EXPECT_EQ(gif.FrameCount(), 8);
    // The about box test relies on this 120 ms when it moves the clock on by whole frames.
    EXPECT_EQ(gif.FrameDelay(7), 120u);
    EXPECT_THROW(gif.LoadFromResourceName(rtl::HInstance(), "Logo2"), rtl::EResNotFound);
}

TEST(GIFImage, DataThatIsNoGifLeavesTheImageAsItWas) {
    std::string good = TinyGif(2);
    // `good` is 50 bytes: 19 before the frames, two frames of 15, and the closing ";". Cutting at
    // 9 stops before the colour table, which starts at 13, and cutting at 15 stops inside it.
    // Dropping the last 6 bytes damages the second frame, which is refused although the first is
    // whole. Offset 29 is the code size byte, 10 bytes into the first frame.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a GIF", "PNG\r\n" + good.substr(6)},
        {"cut in the header", good.substr(0, 9)},
        {"colour table cut", good.substr(0, 15)},
        {"no frame", good.substr(0, 19) + ";"},
        {"frame cut", good.substr(0, good.size() - 6)},
        {"unknown block", good.substr(0, 19) + "\x77"},
        {"bad code size", good.substr(0, 29) + '\x0F' + good.substr(30)},
    };
    vcl::TGIFImage gif;
    // Four frames, because the data below never has more than two: a count of 4 afterwards shows
    // that the failed load changed nothing.
    gif.LoadFromData(TinyGif(4));
    for (const auto& [what, data] : cases) {
        EXPECT_THROW(gif.LoadFromData(data), vcl::EInvalidGraphic) << what;
        EXPECT_EQ(gif.FrameCount(), 4) << what;
    }
    // A file cut right after a complete frame still shows its frames.
    gif.LoadFromData(good.substr(0, good.size() - 1));
    EXPECT_EQ(gif.FrameCount(), 2);
}

// Gives each test an application, a driver that records dialogs instead of showing them, and a
// shell handler that notes what would have been opened.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<vcl::TApplication>();
        vcl::SetUIDriver(&ui_);
        // The handler stores the request as "Open" and the target, and starts nothing. Its 42
        // counts as success, since ShellExecute reports failure with values up to 32.
        win::SetShellHandler([this](const win::TShellRequest& r) {
            shell_.push_back(r.Operation + " " + r.File);
            return 42;
        });
    }
    void TearDown() override {
        // The handler and the driver are reached through pointers into this fixture, so both are
        // unhooked before it goes away. The application is destroyed here as well, while the other
        // members still exist.
        win::SetShellHandler(nullptr);
        vcl::SetUIDriver(nullptr);
        app_.reset();
    }
    std::unique_ptr<vcl::TApplication> app_;
    TRecordingUIDriver ui_;
    std::vector<std::string> shell_;
};

TEST_F(AboutBox, TheDesignLoadsAndTheBoxShowsModally) {
    // The checks on the open box sit in a callback. Without this flag the test would pass if the
    // callback were never called.
    bool ran = false;
    // Runs while ShowAboutBox is waiting for its dialog, the one time the form can be inspected,
    // since it is freed afterwards.
    ui_.AnswerModal([&](vcl::TCustomForm& form) {
        ran = true;
        // Casting to a reference throws if some other form is shown, so nothing below works on the
        // wrong type.
        auto& about = dynamic_cast<fh::TFormAbout&>(form);
        EXPECT_EQ(about.Caption(), "About Fernhold");
        EXPECT_EQ(about.Width(), 358);
        EXPECT_EQ(about.Height(), 297);
        EXPECT_EQ(about.BorderStyle(), vcl::bsDialog);
        EXPECT_EQ(about.BorderIcons(), vcl::TBorderIcons{vcl::biSystemMenu});
        EXPECT_EQ(about.Position(), vcl::poScreenCenter);

        vcl::TRxGIFAnimator& logo = *about.RxGIFAnimator1;
        EXPECT_EQ(logo.Parent(), &about);
        EXPECT_EQ(logo.Align(), vcl::alTop);
        EXPECT_EQ(logo.Height(), 79);
        EXPECT_TRUE(logo.Stretch());
        EXPECT_EQ(logo.Image().FrameCount(), 8);
        EXPECT_TRUE(logo.Animating());

        vcl::TSecretPanel& text = *about.SecretPanel1;
        EXPECT_EQ(text.Height(), 177);
        EXPECT_TRUE(text.Active());
        EXPECT_TRUE(text.Cycled());
        std::vector<std::string> lines;
        for (int i = 0; i < text.Lines().Count(); ++i) lines.push_back(text.Lines().Strings(i));
        EXPECT_EQ(lines, fh::AboutText());

        EXPECT_EQ(about.Label1->Caption(), FERNHOLD_HOMEPAGE);
        EXPECT_EQ(about.Label1->Font().Color(), vcl::clBlue);
        EXPECT_EQ(about.Label1->Font().Style(), vcl::TFontStyles{vcl::fsUnderline});
        EXPECT_EQ(about.Label1->Cursor(), vcl::crHandPoint);
        // Goes through the shell handler; the request it leaves in shell_ is checked after the box
        // has closed.
        about.Label1->Click();

        // The logo's frames and the text move on with the clock while the box is open.
        vcl::Application->AdvanceClock(3 * 120);
        EXPECT_EQ(logo.FrameIndex(), 3);
        EXPECT_EQ(text.ScrollOffset(), 3 * 120 / 30);

        EXPECT_EQ(about.Button1->Caption(), "OK");
        about.Button1->Click();
        return vcl::mrNone;  // the button's result ends the run
    });
    fh::ShowAboutBox();
    ASSERT_TRUE(ran);
    // Stops the test here if the count is wrong, as the lines below index the first record.
    ASSERT_EQ(ui_.Records().size(), 1u);
    EXPECT_EQ(ui_.Records()[0].Kind, TRecordingUIDriver::TKind::ukModalForm);
    EXPECT_EQ(ui_.Records()[0].Text, "TFormAbout");
    EXPECT_EQ(ui_.Records()[0].Answer, vcl::mrOk);
    EXPECT_EQ(shell_, std::vector<std::string>{std::string("Open ") + FERNHOLD_HOMEPAGE});
    // Freed after use: no about box is left among the application's forms.
    EXPECT_EQ(vcl::Application->FindComponent("FormAbout"), nullptr);
}

TEST_F(AboutBox, TheAboutTextHasItsFiveLines) {
    std::vector<std::string> text = fh::AboutText();
    ASSERT_EQ(text.size(), 5u);
    // Only the start and the closing bracket are compared, so the text between the brackets may
    // vary.
    EXPECT_TRUE(text[0].starts_with("Fernhold For Delphi ver 1.2 (")) << text[0];
    EXPECT_TRUE(text[0].ends_with(")")) << text[0];
    EXPECT_EQ(text[2], FERNHOLD_HOMEPAGE);
    EXPECT_EQ(text[3], "");
    EXPECT_TRUE(text[4].starts_with("Support: ")) << text[4];
}

TEST_F(AboutBox, TheScrollingTextStartsAgainOrStopsAtItsEnd) {
    vcl::TSecretPanel panel(nullptr);
    panel.SetHeight(20);
    panel.Lines().Add("one");
    panel.Lines().Add("two");
    // The text travels the height of the panel plus its own two lines before it is out of sight.
    // With a line height of 13, for example, that is 20 + 26 = 46 steps.
    int travel = 20 + 2 * panel.Font().CharHeight();
    panel.SetActive(true);
    // Step is called directly, so the test does not depend on the clock. Each call moves the text
    // by one.
    for (int i = 0; i < travel; ++i) panel.Step();
    EXPECT_EQ(panel.ScrollOffset(), travel);
    panel.Step();  // the last line has left the panel: a cycled panel starts again
    EXPECT_EQ(panel.ScrollOffset(), 0);
    EXPECT_TRUE(panel.Active());
    panel.SetCycled(false);
    // One step more than the travel: the offset is back at 0 from the restart above, so the first
    // `travel` steps reach the end and the last one stops the panel.
    for (int i = 0; i <= travel; ++i) panel.Step();
    EXPECT_FALSE(panel.Active());
}

// The splash screen as the IDE has it while it starts: a form of the application.
class Splash : public AboutBox {
protected:
    // The expert is given no form; it finds the splash screen through the application by this
    // name, so both the owner and the name matter.
    vcl::TForm* SplashScreen(int width) {
        auto* form = new vcl::TForm(vcl::Application);
        form->SetName("SplashScreen");
        form->SetWidth(width);
        return form;
    }
    // Returns the logo among the components the form owns, or null if there is none. A second one
    // is reported as a failure, so a caller also learns that the logo was not added twice.
    static vcl::TRxGIFAnimator* LogoOn(vcl::TForm* form) {
        vcl::TRxGIFAnimator* found = nullptr;
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* a = dynamic_cast<vcl::TRxGIFAnimator*>(form->Components(i))) {
                EXPECT_EQ(found, nullptr) << "one logo only";
                found = a;
            }
        return found;
    }
};

TEST_F(Splash, TheLogoIsCentredOnTheSplashScreen) {
    // (width - 240) div 2, truncated toward zero for a splash narrower than the logo.
    const std::pair<int, int> cases[] = {{500, 130}, {241, 0}, {100, -70}, {101, -69}};
    for (auto [width, left] : cases) {
        vcl::TForm* splash = SplashScreen(width);
        // Constructing the expert is the whole action: the logo is in place when the constructor
        // returns.
        fh::TFHSplashExpert expert;
        vcl::TRxGIFAnimator* logo = LogoOn(splash);
        ASSERT_NE(logo, nullptr) << width;
        EXPECT_EQ(logo->Parent(), splash);
        EXPECT_EQ(logo->Left(), left) << width;
        EXPECT_EQ(logo->Top(), 50);
        EXPECT_EQ(logo->Width(), 240);
        EXPECT_EQ(logo->Image().FrameCount(), 8);
        EXPECT_TRUE(logo->Animating());
        EXPECT_TRUE(logo->Visible());
        // Also clears the way for the next round, which makes another form with the same name. The
        // expert is destroyed after this, so it outlives the splash screen it worked on.
        delete splash;  // the logo goes with its splash screen
    }
}

TEST_F(Splash, WithoutASplashScreenNothingHappens) {
    fh::TFHSplashExpert expert;
    // Nothing was created in place of the absent splash screen.
    EXPECT_EQ(vcl::Application->ComponentCount(), 0);
    // With the application gone, the constructor below must manage without one. TearDown resets
    // the pointer again, which does nothing when it is already empty.
    app_.reset();  // before the host made its application
    fh::TFHSplashExpert early;
}

TEST_F(Splash, ASplashScreenThatIsNoFormIsAnInvalidCast) {
    auto* other = new rtl::TComponent(vcl::Application);
    other->SetName("SplashScreen");
    // An absent splash screen is passed over quietly, but a component with the right name and the
    // wrong type makes the constructor throw.
    EXPECT_THROW(fh::TFHSplashExpert(), rtl::EInvalidCast);
}

TEST_F(Splash, ALogoThatCannotBeLoadedLeavesTheSplashScreenWithoutIt) {
    // Starts like a GIF but ends after 8 bytes, inside the header, so the resource is found and
    // then fails to load.
    static const unsigned char junk[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0};
    static const unsigned char other[] = {0};
    // The name is right but the type is "IMG", so a lookup for a GIF finds nothing. The entry of
    // null pointers ends each table.
    static const rtl::TResourceEntry noLogo[] = {{"IMG", "LOGO1", other, 1}, {nullptr, nullptr, nullptr, 0}};
    static const rtl::TResourceEntry badLogo[] = {{"GIF", "LOGO1", junk, sizeof junk}, {nullptr, nullptr, nullptr, 0}};
    for (const rtl::TResourceEntry* module : {noLogo, badLogo}) {
        vcl::TForm* splash = SplashScreen(400);
        // The expert takes its logo from the table passed in. A missing logo and a damaged one end
        // the same way: no exception leaves the constructor and no animator stays on the form.
        EXPECT_NO_THROW(fh::TFHSplashExpert{module});
        EXPECT_EQ(LogoOn(splash), nullptr);
        delete splash;
    }
}

// Takes the whole path, from the built library loaded into a headless IDE, through the action it
// registers, to the dialog. No answer is prepared for the driver; the test needs only the record
// that the box was shown.
TEST(AboutCommand, TheLoadedAddInsAboutCommandShowsTheBox) {
    vcl::TMemoryRegistryStore store;
    TRecordingUIDriver ui;
    vcl::SetUIDriver(&ui);
    {
        // Lives in an inner block so that the IDE is destroyed before the driver is unhooked and
        // before the store it was given goes away.
        headless::THeadlessIDE ide(store);
        ide.LoadAddIn(std::string(FH_BIN_DIR) + "/libfernhold.so");
        // The command is found by its component name on the main form. Null means that the add-in
        // did not register it or that it is no action, and the test stops there.
        auto* about = dynamic_cast<vcl::TAction*>(ide.MainForm().FindComponent("FHABOUT"));
        ASSERT_NE(about, nullptr);
        about->Execute();
        ASSERT_EQ(ui.Records().size(), 1u);
        EXPECT_EQ(ui.Records()[0].Text, "TFormAbout");
        EXPECT_EQ(ui.Records()[0].Caption, "About Fernhold");
    }
    vcl::SetUIDriver(nullptr);
}

}  // namespace
