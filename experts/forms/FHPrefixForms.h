// FHPrefixForms: the prefix expert's dialogs. TFormPrefix asks for the range of an
// on-demand pass, TFormSuggest lets the user edit a proposed component name, TFormInput
// asks for the prefix of a class that has none. Their designs are the form resources of
// the same names. The functions of FHPrefix.h run them, one dialog per use.
#pragma once

#include <memory>
#include <string>

#include "platform/Forms.h"

namespace vcl {
class TAction;
class TActionList;
class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListView;
class TOpenDialog;
class TRadioButton;
class TSaveDialog;
}  // namespace vcl

namespace fh {

class TREEdit;
class TFHCheckGroupBox;

// The help topic of the range dialog.
inline constexpr int PrefixHelpContext = 8;

class TFormPrefix : public vcl::TForm {
    FH_PUBLISHED(TFormPrefix, vcl::TForm)
public:
    explicit TFormPrefix(rtl::TComponent* owner);
    ~TFormPrefix() override;

    // "Current Form" can be chosen only while a form file is in front.
    void FormShow(rtl::TObject* sender);
    void btnHelpClick(rtl::TObject* sender);
    bool CurrentForm() const;

    vcl::TGroupBox* GroupBox1 = nullptr;
    vcl::TRadioButton* rbAll = nullptr;
    vcl::TRadioButton* rbCurrent = nullptr;
    vcl::TButton* btnPrefix = nullptr;
    vcl::TButton* Button2 = nullptr;
    vcl::TButton* btnHelp = nullptr;
};

class TFormSuggest : public vcl::TForm {
    FH_PUBLISHED(TFormSuggest, vcl::TForm)
public:
    explicit TFormSuggest(rtl::TComponent* owner);
    ~TFormSuggest() override;

    // The values shown; call before the modal run.
    void Setup(const std::string& prefix, const std::string& fileName, const std::string& oldName,
               const std::string& newName);
    // Shows the prefix and the proposed name without its prefix in the edit.
    void FormShow(rtl::TObject* sender);
    // The new name is the prefix followed by the edit's text; closes with OK.
    void actOkExecute(rtl::TObject* sender);
    const std::string& NewName() const { return FNewName; }

    vcl::TLabel* lblFileName = nullptr;
    vcl::TLabel* lblOldName = nullptr;
    vcl::TLabel* lblPrefix = nullptr;
    vcl::TEdit* edtName = nullptr;
    vcl::TButton* btnConfirm = nullptr;
    vcl::TButton* btnCancel = nullptr;
    vcl::TAction* actOk = nullptr;

private:
    std::string FPrefix;
    std::string FNewName;
};

class TFormInput : public vcl::TForm {
    FH_PUBLISHED(TFormInput, vcl::TForm)
public:
    explicit TFormInput(rtl::TComponent* owner);
    ~TFormInput() override;

    void SetPrompt(const std::string& prompt);
    // OK is enabled only while the edit holds a complete prefix.
    void actOKUpdate(rtl::TObject* sender);
    void actOKExecute(rtl::TObject* sender);
    std::string Prefix() const;
    bool ShowAgain() const;

    vcl::TLabel* lblPrompt = nullptr;
    TREEdit* reePrefix = nullptr;
    vcl::TCheckBox* chkNoPrompt = nullptr;
    vcl::TButton* Button1 = nullptr;
    vcl::TButton* Button2 = nullptr;
    vcl::TAction* actOK = nullptr;
};

// The expert's configuration dialog: the three settings and the prefix table, one row
// per installed component class (and per table line of a class that is not installed).
// A prefix define file is loaded in place of every row's prefix: rows the file does not
// name lose theirs, classes it names that have no row get one.
class TFormConfigPrefix : public vcl::TForm {
    FH_PUBLISHED(TFormConfigPrefix, vcl::TForm)
public:
    explicit TFormConfigPrefix(rtl::TComponent* owner);
    ~TFormConfigPrefix() override;

    void SetSettings(bool autoPrefix, bool popSuggestDlg, bool popPrefixDefine);
    bool AutoPrefix() const;
    bool PopSuggestDlg() const;
    bool PopPrefixDefine() const;
    // Copies the table and fills the rows from it.
    void SetTable(const rtl::TStrings& table);
    // The table as the rows give it, rebuilt whenever the dialog closes.
    const rtl::TStringList& Table() const { return *FTable; }

    void lvCompClick(rtl::TObject* sender);
    void actModifyUpdate(rtl::TObject* sender);
    void actModifyExecute(rtl::TObject* sender);
    void actOKExecute(rtl::TObject* sender);
    void actLoadExecute(rtl::TObject* sender);
    void actSaveUpdate(rtl::TObject* sender);
    void actSaveExecute(rtl::TObject* sender);
    void FormClose(rtl::TObject* sender, vcl::TCloseAction& action);

    TFHCheckGroupBox* fhcgAutoPrefix = nullptr;
    vcl::TCheckBox* ckbPopSuggestDlg = nullptr;
    vcl::TCheckBox* chkShowPrefixdef = nullptr;
    TREEdit* reePrefix = nullptr;
    vcl::TListView* lvComp = nullptr;
    vcl::TAction* actModify = nullptr;
    vcl::TAction* actOK = nullptr;
    vcl::TAction* actLoad = nullptr;
    vcl::TAction* actSave = nullptr;
    vcl::TOpenDialog* OpenPrefixDialog = nullptr;
    vcl::TSaveDialog* SavePrefixDialog = nullptr;

private:
    // The rows with a prefix as table lines, in row order.
    void RowsToTable(rtl::TStrings& table) const;
    std::unique_ptr<rtl::TStringList> FTable;
};

}  // namespace fh
