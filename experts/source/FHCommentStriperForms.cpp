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

namespace {

// The design's component of that name and class; a design without it is not the form's.
template <class T>
T* DesignComponent(vcl::TCustomForm& form, const std::string& name) {
    if (auto* c = dynamic_cast<T*>(form.FindComponent(name))) return c;
    throw rtl::EReadError(form.ClassName() + ": the design has no " + name);
}

}  // namespace

// ---- TFormComment ----------------------------------------------------------------------

const rtl::TTypeData* TFormComment::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data = rtl::TPublisher<TFormComment>(cls)
                                           .Method<&TFormComment::FormShow>("FormShow")
                                           .Method<&TFormComment::ActionStripeUpdate>("ActionStripeUpdate")
                                           .Method<&TFormComment::ActionStripeExecute>("ActionStripeExecute")
                                           .Method<&TFormComment::btnHelpClick>("btnHelpClick")
                                           .Build();
    return &data;
}

TFormComment::TFormComment(rtl::TComponent* owner) : vcl::TForm(owner) {
    rtl::ReadFormResource(*this, "TFormComment");
    gbWhere = DesignComponent<vcl::TGroupBox>(*this, "gbWhere");
    rbCurrFile = DesignComponent<vcl::TRadioButton>(*this, "rbCurrFile");
    rbAllProject = DesignComponent<vcl::TRadioButton>(*this, "rbAllProject");
    rbAllGroup = DesignComponent<vcl::TRadioButton>(*this, "rbAllGroup");
    rbDirectory = DesignComponent<TFHRadioGroupBox>(*this, "rbDirectory");
    lblDirs = DesignComponent<vcl::TLabel>(*this, "lblDirs");
    cbDirs = DesignComponent<vcl::TComboBox>(*this, "cbDirs");
    btnDirs = DesignComponent<vcl::TButton>(*this, "btnDirs");
    ckStripeTodo = DesignComponent<vcl::TCheckBox>(*this, "ckStripeTodo");
    ckPrompt = DesignComponent<vcl::TCheckBox>(*this, "ckPrompt");
    btnStripe = DesignComponent<vcl::TButton>(*this, "btnStripe");
    Button2 = DesignComponent<vcl::TButton>(*this, "Button2");
    btnHelp = DesignComponent<vcl::TButton>(*this, "btnHelp");
    ActionList1 = DesignComponent<vcl::TActionList>(*this, "ActionList1");
    ActionStripe = DesignComponent<vcl::TAction>(*this, "ActionStripe");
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

void TFormComment::FormShow(rtl::TObject*) {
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
        if (PropertyExists(control, "Checked") && GetBooleanProperty(control, "Checked")) {
            enabled = control->Enabled();
            break;
        }
    }
    ActionStripe->SetEnabled(enabled);
}

void TFormComment::ActionStripeExecute(rtl::TObject*) { SetModalResult(vcl::mrOk); }

void TFormComment::btnHelpClick(rtl::TObject*) { ShowHelp(CommentStriperHelpContext); }

// ---- TFormProgress -----------------------------------------------------------------------

TFormProgress::TFormProgress(rtl::TComponent* owner) : vcl::TForm(owner) {
    rtl::ReadFormResource(*this, "TFormProgress");
    Label1 = DesignComponent<vcl::TLabel>(*this, "Label1");
    lblFile = DesignComponent<vcl::TLabel>(*this, "lblFile");
    ProgBar = DesignComponent<vcl::TProgressBar>(*this, "ProgBar");
    FMax = ProgBar->Max();
    DoCreate();
}

TFormProgress::~TFormProgress() = default;

void TFormProgress::SetMax(int max) {
    FMax = max;
    ProgBar->SetPosition(ProgBar->Min());
    ProgBar->SetMax(max);
}

void TFormProgress::SetFileName(const std::string& fileName) {
    FFileName = fileName;
    lblFile->SetCaption(fileName);
    if (vcl::Application) vcl::Application->ProcessMessages();
}

void TFormProgress::StepIt() { ProgBar->StepIt(); }

// ---- the striper's windows ----------------------------------------------------------------

bool ExecuteCommentDialog(TCommentStripChoices& choices) {
    std::unique_ptr<TFormComment> dialog(new TFormComment(nullptr));
    dialog->SetRemoveTodo(choices.RemoveTodo);
    dialog->SetPromptOnStripe(choices.PromptOnStripe);
    dialog->SetWhere(choices.Where);
    if (dialog->ShowModal() != vcl::mrOk) return false;
    choices.RemoveTodo = dialog->RemoveTodo();
    choices.PromptOnStripe = dialog->PromptOnStripe();
    choices.Where = dialog->Where();
    return true;
}

std::unique_ptr<TCommentStripProgress> CreateCommentProgress() {
    auto progress = std::make_unique<TFormProgress>(nullptr);
    progress->Show();
    return progress;
}

}  // namespace fh
