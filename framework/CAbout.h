// CAbout: the about box, opened by the "About..." command: the animated logo, the about
// text scrolling below it, the home page link and the OK button. Its design is the
// form resource "TFormAbout".
#pragma once

#include <string>
#include <vector>

#include "platform/Forms.h"

namespace vcl {
class TButton;
class TLabel;
class TRxGIFAnimator;
class TSecretPanel;
}  // namespace vcl

namespace fh {

class TFormAbout : public vcl::TForm {
    FH_PUBLISHED(TFormAbout, vcl::TForm)
public:
    // Reads the design; its OnCreate puts the logo and the about text in. Raises the
    // resource-not-found error when the library has no "Logo1" image.
    explicit TFormAbout(rtl::TComponent* owner);
    ~TFormAbout() override;

    vcl::TRxGIFAnimator* RxGIFAnimator1 = nullptr;
    vcl::TSecretPanel* SecretPanel1 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TButton* Button1 = nullptr;

    // Loads the logo and starts it, and puts the about text into the scrolling panel.
    void FormCreate(rtl::TObject* sender);
    // Opens the home page.
    void Label1Click(rtl::TObject* sender);
};

// The five lines of the about text: the product line with its credit, the second
// credit, the home page, an empty line, the support line.
std::vector<std::string> AboutText();

// Shows the about box modally and frees it afterwards.
void ShowAboutBox();

}  // namespace fh
