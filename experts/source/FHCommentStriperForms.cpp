/*
 * Puts the striper's choices on screen and reads them back, and shows how far a running strip has
 * come. Both windows load their design from a form resource and then bind their fields to its
 * components by name, so the names in code and design must agree. For the dialog, the choices go
 * into the controls before the modal run; showing it then enables only the scopes that can be
 * used, and the controls are read back only after acceptance. The progress window is driven from
 * outside, through the striper's progress interface.
 */
#include "experts/source/FHCommentStriperForms.h"

#include <memory>

#include "experts/forms/FHRTTILib.h"
#include "framework/HtmlHlp.h"
#include "framework/controls/FHRadioGroupBox.h"
#include "ide/FHOTALib.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/Streaming.h"
#include "platform/TypInfo.h"

namespace fh {

// ---- TFormComment ----------------------------------------------------------------------

const rtl::TTypeData* TFormComment::PublishedData(const rtl::TClassInfo& cls) {
    // Built once, on the first call, and shared by later ones. The strings are the names by which
    // the form resource can refer to these handlers, so renaming one here without the design
    // breaks the link.
    static const rtl::TTypeData data = rtl::TPublisher<TFormComment>(cls)
                                           .Method<&TFormComment::FormShow>("FormShow")
                                           .Method<&TFormComment::ActionStripeUpdate>("ActionStripeUpdate")
                                           .Method<&TFormComment::ActionStripeExecute>("ActionStripeExecute")
                                           .Method<&TFormComment::btnHelpClick>("btnHelpClick")
                                           .Build();
    return &data;
}

TFormComment::TFormComment(rtl::TComponent* owner) : vcl::TForm(owner) {
    // The design has to be read first, because the lookups below search the components it creates.
    // DoCreate comes last so that code it triggers finds the fields filled.
    rtl::ReadFormResource(*this, "TFormComment");
    gbWhere = rtl::DesignComponent<vcl::TGroupBox>(*this, "gbWhere");
    rbCurrFile = rtl::DesignComponent<vcl::TRadioButton>(*this, "rbCurrFile");
    rbAllProject = rtl::DesignComponent<vcl::TRadioButton>(*this, "rbAllProject");
    rbAllGroup = rtl::DesignComponent<vcl::TRadioButton>(*this, "rbAllGroup");
    rbDirectory = rtl::DesignComponent<TFHRadioGroupBox>(*this, "rbDirectory");
    lblDirs = rtl::DesignComponent<vcl::TLabel>(*this, "lblDirs");
    cbDirs = rtl::DesignComponent<vcl::TComboBox>(*this, "cbDirs");
    btnDirs = rtl::DesignComponent<vcl::TButton>(*this, "btnDirs");
    ckStripeTodo = rtl::DesignComponent<vcl::TCheckBox>(*this, "ckStripeTodo");
    ckPrompt = rtl::DesignComponent<vcl::TCheckBox>(*this, "ckPrompt");
    lblMode = rtl::DesignComponent<vcl::TLabel>(*this, "lblMode");
    cbMode = rtl::DesignComponent<vcl::TComboBox>(*this, "cbMode");
    btnStripe = rtl::DesignComponent<vcl::TButton>(*this, "btnStripe");
    Button2 = rtl::DesignComponent<vcl::TButton>(*this, "Button2");
    btnHelp = rtl::DesignComponent<vcl::TButton>(*this, "btnHelp");
    ActionList1 = rtl::DesignComponent<vcl::TActionList>(*this, "ActionList1");
    ActionStripe = rtl::DesignComponent<vcl::TAction>(*this, "ActionStripe");
    DoCreate();
}

TFormComment::~TFormComment() = default;

bool TFormComment::RemoveTodo() const { return ckStripeTodo->Checked(); }

void TFormComment::SetRemoveTodo(bool value) { ckStripeTodo->SetChecked(value); }

bool TFormComment::PromptOnStripe() const { return ckPrompt->Checked(); }

void TFormComment::SetPromptOnStripe(bool value) { ckPrompt->SetChecked(value); }

int TFormComment::Where() const {
    if (rbCurrFile->Checked()) return 0;
    if (rbAllProject->Checked()) return 1;
    if (rbAllGroup->Checked()) return 2;
    return 3;
}

void TFormComment::SetWhere(int value) {
    vcl::TRadioButton* const choices[] = {rbCurrFile, rbAllProject, rbAllGroup};
    if (value >= 0 && value <= 2) {
        // A plain radio button does not uncheck the box beside it.
        rbDirectory->SetChecked(false);
        choices[value]->SetChecked(true);
    } else {
        rbDirectory->SetChecked(true);
    }
}

std::string TFormComment::Mode() const {
    const int index = cbMode->ItemIndex();
    // Index 0 and -1 (nothing selected) both give the empty string, so the caption of the first
    // line never leaves the dialog as a mode name.
    return index > 0 ? cbMode->Items().Strings(index) : std::string();
}

void TFormComment::SetMode(const std::string& value) {
    int index = value.empty() ? 0 : cbMode->Items().IndexOf(value);
    cbMode->SetItemIndex(index > 0 ? index : 0);
}

void TFormComment::FormShow(rtl::TObject*) {
    // Only the enabled state changes here, not the checked one, so a scope loaded from earlier
    // choices can end up checked but disabled.
    rbAllProject->SetEnabled(GetCurrentProject() != nullptr);
    rbAllGroup->SetEnabled(GetProjectGroup() != nullptr);
    bool unitOrProject = false;
    if (rtl::IPtr<ota::IOTASourceEditor> editor = GetCurrentSourceEditor()) {
        const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(editor->GetFileName()));
        unitOrProject = ext == ".PAS" || ext == ".DPR";
    }
    rbCurrFile->SetEnabled(unitOrProject);
}

void TFormComment::ActionStripeUpdate(rtl::TObject*) {
    bool enabled = false;
    for (int i = 0; i < gbWhere->ControlCount(); ++i) {
        vcl::TControl* control = gbWhere->Controls(i);
        // The group holds controls of different classes, so the state is read by property name;
        // testing for the property first skips those without one. With the group scope checked but
        // no group open, the search stops there and "Stripe" stays disabled until another scope is
        // picked.
        if (PropertyExists(control, "Checked") && GetBooleanProperty(control, "Checked")) {
            enabled = control->Enabled();
            break;
        }
    }
    ActionStripe->SetEnabled(enabled);
}

// A nonzero modal result ends ShowModal, which returns this value to ExecuteCommentDialog.
void TFormComment::ActionStripeExecute(rtl::TObject*) { SetModalResult(vcl::mrOk); }

void TFormComment::btnHelpClick(rtl::TObject*) { ShowHelp(CommentStriperHelpContext); }

// ---- TFormProgress -----------------------------------------------------------------------

TFormProgress::TFormProgress(rtl::TComponent* owner) : vcl::TForm(owner) {
    rtl::ReadFormResource(*this, "TFormProgress");
    Label1 = rtl::DesignComponent<vcl::TLabel>(*this, "Label1");
    lblFile = rtl::DesignComponent<vcl::TLabel>(*this, "lblFile");
    ProgBar = rtl::DesignComponent<vcl::TProgressBar>(*this, "ProgBar");
    // Takes the design's maximum, so Max() agrees with the bar before SetMax is called.
    FMax = ProgBar->Max();
    DoCreate();
}

TFormProgress::~TFormProgress() = default;

void TFormProgress::SetMax(int max) {
    FMax = max;
    // Rewound before the maximum changes, so that a bar left at 40 is not beyond a new maximum of
    // 5.
    ProgBar->SetPosition(ProgBar->Min());
    ProgBar->SetMax(max);
}

void TFormProgress::SetFileName(const std::string& fileName) {
    FFileName = fileName;
    lblFile->SetCaption(fileName);
    // The caption is already set, so a repaint handled here shows the new name. Other pending
    // messages run too, before this call returns.
    if (vcl::Application) vcl::Application->ProcessMessages();
}

void TFormProgress::StepIt() { ProgBar->StepIt(); }

// ---- the striper's windows ----------------------------------------------------------------

bool ExecuteCommentDialog(TCommentStripChoices& choices) {
    std::unique_ptr<TFormComment> dialog(new TFormComment(nullptr));
    dialog->SetRemoveTodo(choices.RemoveTodo);
    dialog->SetPromptOnStripe(choices.PromptOnStripe);
    dialog->SetWhere(choices.Where);
    dialog->SetMode(choices.Mode);
    // Loading comes before this call because the form's show handler runs inside it. On cancel the
    // function returns before writing anything, so the caller's choices stay as they were.
    if (dialog->ShowModal() != vcl::mrOk) return false;
    choices.RemoveTodo = dialog->RemoveTodo();
    choices.PromptOnStripe = dialog->PromptOnStripe();
    choices.Where = dialog->Where();
    choices.Mode = dialog->Mode();
    return true;
}

std::unique_ptr<TCommentStripProgress> CreateCommentProgress() {
    // Created without an owner, so the returned pointer alone decides how long the window lives.
    auto progress = std::make_unique<TFormProgress>(nullptr);
    progress->Show();
    return progress;
}

}  // namespace fh
