/*
 * Shows a modal about box with an animated logo, scrolling text and a link to the home page. The
 * constructor reads the design, binds the component fields and then fires the create handler,
 * which fills the components from AboutText and the image resource. The texts are build settings
 * with defaults here.
 */
#include "framework/CAbout.h"

#include <memory>

#include "platform/RxCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/Streaming.h"
#include "platform/TypInfo.h"
#include "platform/Windows.h"

// Settings of the build (see addin/CMakeLists.txt).
#ifndef FERNHOLD_HOMEPAGE
#define FERNHOLD_HOMEPAGE "https://fernhold.dev/"
#endif
#ifndef FERNHOLD_CREDIT
#define FERNHOLD_CREDIT "by the Fernhold team"
#endif
#ifndef FERNHOLD_CREDIT2
#define FERNHOLD_CREDIT2 ""
#endif
#ifndef FERNHOLD_SUPPORT
#define FERNHOLD_SUPPORT ""
#endif

namespace fh {

const rtl::TTypeData* TFormAbout::PublishedData(const rtl::TClassInfo& cls) {
    // Built once, on the first call, and shared from then on. The names are how the form resource
    // refers to its event handlers, so renaming a method must leave its string matching the
    // resource.
    static const rtl::TTypeData data = rtl::TPublisher<TFormAbout>(cls)
                                           .Method<&TFormAbout::FormCreate>("FormCreate")
                                           .Method<&TFormAbout::Label1Click>("Label1Click")
                                           .Build();
    return &data;
}

TFormAbout::TFormAbout(rtl::TComponent* owner) : vcl::TForm(owner) {
    // The order matters: reading the resource creates the components, DesignComponent then finds
    // them by name, and DoCreate comes last because FormCreate uses the pointers.
    rtl::ReadFormResource(*this, "TFormAbout");
    RxGIFAnimator1 = rtl::DesignComponent<vcl::TRxGIFAnimator>(*this, "RxGIFAnimator1");
    SecretPanel1 = rtl::DesignComponent<vcl::TSecretPanel>(*this, "SecretPanel1");
    Label1 = rtl::DesignComponent<vcl::TLabel>(*this, "Label1");
    Button1 = rtl::DesignComponent<vcl::TButton>(*this, "Button1");
    DoCreate();
}

TFormAbout::~TFormAbout() = default;

std::vector<std::string> AboutText() {
    return {std::string("Fernhold For Delphi ver 1.2 (") + FERNHOLD_CREDIT + ")", FERNHOLD_CREDIT2, FERNHOLD_HOMEPAGE,
            "", std::string("Support: ") + FERNHOLD_SUPPORT};
}

void TFormAbout::FormCreate(rtl::TObject*) {
    {
        vcl::TGIFImage logo;
        logo.LoadFromResourceName(rtl::HInstance(), "Logo1");
        RxGIFAnimator1->SetImage(logo);
    }
    RxGIFAnimator1->SetAnimate(true);
    rtl::TStringList text;
    for (const std::string& line : AboutText()) text.Add(line);
    SecretPanel1->SetLines(text);
    Label1->SetCaption(FERNHOLD_HOMEPAGE);
}

void TFormAbout::Label1Click(rtl::TObject*) {
    win::ShellExecute("Open", FERNHOLD_HOMEPAGE, "", "", win::SW_SHOWNORMAL);
}

void ShowAboutBox() {
    // The unique_ptr frees the form even when ShowModal throws.
    std::unique_ptr<TFormAbout> form(new TFormAbout(vcl::Application));
    form->ShowModal();
}

}  // namespace fh
