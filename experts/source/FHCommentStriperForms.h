// FHCommentStriperForms: the comment striper's two windows. TFormComment asks for the
// scope of a strip, whether to-do comments go and the syntax mode the files start in; TFormProgress shows the file in work
// while the strip runs. Their designs are the form resources "TFormComment" and
// "TFormProgress". ExecuteCommentDialog and CreateCommentProgress (FHCommentStriper.h)
// run them for the striper's menu command.
#pragma once

#include <string>

#include "experts/source/FHCommentStriper.h"
#include "platform/Forms.h"

namespace vcl {
class TAction;
class TActionList;
class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TProgressBar;
class TRadioButton;
}  // namespace vcl

namespace fh {

class TFHRadioGroupBox;

// The help topic of the comment striper.
inline constexpr int CommentStriperHelpContext = 13;

class TFormComment : public vcl::TForm {
    FH_PUBLISHED(TFormComment, vcl::TForm)
public:
    // Reads the design.
    explicit TFormComment(rtl::TComponent* owner);
    ~TFormComment() override;

    // The choices, set before the modal run and read after it.
    bool RemoveTodo() const;
    void SetRemoveTodo(bool value);
    bool PromptOnStripe() const;
    void SetPromptOnStripe(bool value);
    // 0 the current file, 1 all files in the project, 2 in the project group; 3 when none
    // of those is checked. Writing 0 to 2 checks that choice, anything else the hidden
    // directory choice.
    int Where() const;
    void SetWhere(int value);
    // The syntax mode files start in: "" for the first line of cbMode (each file's own
    // directives, else not known), else the line's mode name ("ObjFPC"). Writing a name
    // that is no line (letter case ignored) chooses the first line.
    std::string Mode() const;
    void SetMode(const std::string& value);

    // Offers only what the IDE has open: the project and group choices need a project
    // and a group, the current file choice a unit or a project source in front.
    void FormShow(rtl::TObject* sender);
    // "Stripe" is enabled exactly when the first checked choice of gbWhere is enabled.
    void ActionStripeUpdate(rtl::TObject* sender);
    // Accepts the dialog.
    void ActionStripeExecute(rtl::TObject* sender);
    void btnHelpClick(rtl::TObject* sender);

    vcl::TGroupBox* gbWhere = nullptr;
    vcl::TRadioButton* rbCurrFile = nullptr;
    vcl::TRadioButton* rbAllProject = nullptr;
    vcl::TRadioButton* rbAllGroup = nullptr;
    TFHRadioGroupBox* rbDirectory = nullptr;
    vcl::TLabel* lblDirs = nullptr;
    vcl::TComboBox* cbDirs = nullptr;
    vcl::TButton* btnDirs = nullptr;
    vcl::TCheckBox* ckStripeTodo = nullptr;
    vcl::TCheckBox* ckPrompt = nullptr;
    vcl::TLabel* lblMode = nullptr;
    vcl::TComboBox* cbMode = nullptr;
    vcl::TButton* btnStripe = nullptr;
    vcl::TButton* Button2 = nullptr;
    vcl::TButton* btnHelp = nullptr;
    vcl::TActionList* ActionList1 = nullptr;
    vcl::TAction* ActionStripe = nullptr;
};

// Shown, not modal, for one run. It keeps the maximum and the last file name it was
// given; the run steps the bar once per module done.
class TFormProgress : public vcl::TForm, public TCommentStripProgress {
    FH_CLASSINFO(TFormProgress, vcl::TForm)
public:
    // Reads the design; the bar runs from 0 to 100 until a maximum is set.
    explicit TFormProgress(rtl::TComponent* owner);
    ~TFormProgress() override;

    // The number of modules of the scope (or project) that starts now: the count starts
    // again from 0.
    void SetMax(int max) override;
    int Max() const { return FMax; }
    // Shows the file in work, then lets the host process pending messages so that the
    // label repaints during the run.
    void SetFileName(const std::string& fileName) override;
    const std::string& FileName() const { return FFileName; }
    // One module done.
    void StepIt() override;

    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* lblFile = nullptr;
    vcl::TProgressBar* ProgBar = nullptr;

private:
    int FMax = 100;
    std::string FFileName;
};

}  // namespace fh
