/*
 * Implements the four modal dialogs of the prefix expert: the range choice, the name suggestion,
 * the prefix prompt and the table configuration. The functions that run them create a dialog, pass
 * the inputs in, call ShowModal and copy the results out, so the expert deals in plain values and
 * not in controls. Inputs have to be set before ShowModal, because a FormShow handler may read
 * them. In the configuration dialog the list rows are the table being edited, and FormClose turns
 * them back into table lines.
 */
#include "experts/forms/FHPrefixForms.h"

#include <memory>

#include "experts/forms/FHPrefix.h"
#include "experts/forms/FHPrefixTable.h"
#include "framework/FHTextUtils.h"
#include "framework/HtmlHlp.h"
#include "framework/controls/FHCheckGroupBox.h"
#include "framework/controls/REEdit.h"
#include "ide/FHOTALib.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/StdCtrls.h"
#include "platform/Streaming.h"
#include "platform/TypInfo.h"

namespace fh {

// ---- TFormPrefix --------------------------------------------------------------------------

const rtl::TTypeData* TFormPrefix::PublishedData(const rtl::TClassInfo& cls) {
    // Publishes the handlers under the names by which a form resource refers to them, so a method
    // renamed in C++ still has to be published under the old string. The static is built on the
    // first call and shared by later ones.
    static const rtl::TTypeData data = rtl::TPublisher<TFormPrefix>(cls)
                                           .Method<&TFormPrefix::FormShow>("FormShow")
                                           .Method<&TFormPrefix::btnHelpClick>("btnHelpClick")
                                           .Build();
    return &data;
}

TFormPrefix::TFormPrefix(rtl::TComponent* owner) : vcl::TForm(owner) {
    // The resource is read first, since DesignComponent looks its components up by name, and
    // DoCreate comes last so that anything it sets off finds the fields filled.
    rtl::ReadFormResource(*this, "TFormPrefix");
    GroupBox1 = rtl::DesignComponent<vcl::TGroupBox>(*this, "GroupBox1");
    rbAll = rtl::DesignComponent<vcl::TRadioButton>(*this, "rbAll");
    rbCurrent = rtl::DesignComponent<vcl::TRadioButton>(*this, "rbCurrent");
    btnPrefix = rtl::DesignComponent<vcl::TButton>(*this, "btnPrefix");
    Button2 = rtl::DesignComponent<vcl::TButton>(*this, "Button2");
    btnHelp = rtl::DesignComponent<vcl::TButton>(*this, "btnHelp");
    DoCreate();
}

TFormPrefix::~TFormPrefix() = default;

// The current form can be chosen only while the IDE's current file is a form file. Disabling the
// button does not uncheck it, so ExecutePrefixRangeDialog tests both states.
void TFormPrefix::FormShow(rtl::TObject*) { rbCurrent->SetEnabled(IsDfmFileName(GetCurrentIdeFile())); }

void TFormPrefix::btnHelpClick(rtl::TObject*) { ShowHelp(PrefixHelpContext); }

bool TFormPrefix::CurrentForm() const { return rbCurrent->Checked(); }

// ---- TFormSuggest -------------------------------------------------------------------------

const rtl::TTypeData* TFormSuggest::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data = rtl::TPublisher<TFormSuggest>(cls)
                                           .Method<&TFormSuggest::FormShow>("FormShow")
                                           .Method<&TFormSuggest::actOkExecute>("actOkExecute")
                                           .Build();
    return &data;
}

TFormSuggest::TFormSuggest(rtl::TComponent* owner) : vcl::TForm(owner) {
    rtl::ReadFormResource(*this, "TFormSuggest");
    lblFileName = rtl::DesignComponent<vcl::TLabel>(*this, "lblFileName");
    lblOldName = rtl::DesignComponent<vcl::TLabel>(*this, "lblOldName");
    lblPrefix = rtl::DesignComponent<vcl::TLabel>(*this, "lblPrefix");
    edtName = rtl::DesignComponent<vcl::TEdit>(*this, "edtName");
    btnConfirm = rtl::DesignComponent<vcl::TButton>(*this, "btnConfirm");
    btnCancel = rtl::DesignComponent<vcl::TButton>(*this, "btnCancel");
    actOk = rtl::DesignComponent<vcl::TAction>(*this, "actOk");
    SetActiveControl(edtName);
    DoCreate();
}

TFormSuggest::~TFormSuggest() = default;

void TFormSuggest::Setup(const std::string& prefix, const std::string& fileName, const std::string& oldName,
                         const std::string& newName) {
    FPrefix = prefix;
    FNewName = newName;
    lblFileName->SetCaption(fileName);
    lblOldName->SetCaption(oldName);
}

void TFormSuggest::FormShow(rtl::TObject*) {
    lblPrefix->SetCaption(FPrefix);
    // The label shows the prefix and the edit the rest: btnOk with prefix btn gives Ok. The cut
    // goes by length, so the new name is expected to begin with the prefix. A name no longer than
    // the prefix gives an empty edit, and substr is not asked for a position past the end.
    edtName->SetText(FNewName.size() > FPrefix.size() ? FNewName.substr(FPrefix.size()) : std::string());
}

void TFormSuggest::actOkExecute(rtl::TObject*) {
    // The prefix is put back in front, so an accepted name begins with it, and an empty edit gives
    // the prefix alone. The expert calls this dialog with a prefix that is not empty, so an empty
    // result of ShowSuggestDialog stands for Cancel.
    FNewName = FPrefix + edtName->Text();
    SetModalResult(vcl::mrOk);
}

// ---- TFormInput ----------------------------------------------------------------------------

const rtl::TTypeData* TFormInput::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data = rtl::TPublisher<TFormInput>(cls)
                                           .Method<&TFormInput::actOKUpdate>("actOKUpdate")
                                           .Method<&TFormInput::actOKExecute>("actOKExecute")
                                           .Build();
    return &data;
}

TFormInput::TFormInput(rtl::TComponent* owner) : vcl::TForm(owner) {
    rtl::ReadFormResource(*this, "TFormInput");
    lblPrompt = rtl::DesignComponent<vcl::TLabel>(*this, "lblPrompt");
    reePrefix = rtl::DesignComponent<TREEdit>(*this, "reePrefix");
    chkNoPrompt = rtl::DesignComponent<vcl::TCheckBox>(*this, "chkNoPrompt");
    Button1 = rtl::DesignComponent<vcl::TButton>(*this, "Button1");
    Button2 = rtl::DesignComponent<vcl::TButton>(*this, "Button2");
    actOK = rtl::DesignComponent<vcl::TAction>(*this, "actOK");
    SetActiveControl(reePrefix);
    DoCreate();
}

TFormInput::~TFormInput() = default;

void TFormInput::SetPrompt(const std::string& prompt) { lblPrompt->SetCaption(prompt); }

// OK stays disabled until the edit holds text that passes its own check.
void TFormInput::actOKUpdate(rtl::TObject*) { actOK->SetEnabled(!reePrefix->Empty() && reePrefix->Valid()); }

void TFormInput::actOKExecute(rtl::TObject*) {
    // The button may be clicked by a script without the update having run.
    if (reePrefix->Empty() || !reePrefix->Valid()) return;
    SetModalResult(vcl::mrOk);
}

std::string TFormInput::Prefix() const { return reePrefix->Text(); }

bool TFormInput::ShowAgain() const { return !chkNoPrompt->Checked(); }

// ---- TFormConfigPrefix ---------------------------------------------------------------------

namespace {

constexpr const char* PrefixFileFilter = "Prefix Define File(*.pre)|*.pre";

}  // namespace

const rtl::TTypeData* TFormConfigPrefix::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data = rtl::TPublisher<TFormConfigPrefix>(cls)
                                           .Method<&TFormConfigPrefix::lvCompClick>("lvCompClick")
                                           .Method<&TFormConfigPrefix::actModifyUpdate>("actModifyUpdate")
                                           .Method<&TFormConfigPrefix::actModifyExecute>("actModifyExecute")
                                           .Method<&TFormConfigPrefix::actOKExecute>("actOKExecute")
                                           .Method<&TFormConfigPrefix::actLoadExecute>("actLoadExecute")
                                           .Method<&TFormConfigPrefix::actSaveUpdate>("actSaveUpdate")
                                           .Method<&TFormConfigPrefix::actSaveExecute>("actSaveExecute")
                                           .Method<&TFormConfigPrefix::FormClose>("FormClose")
                                           .Build();
    return &data;
}

TFormConfigPrefix::TFormConfigPrefix(rtl::TComponent* owner)
    : vcl::TForm(owner), FTable(std::make_unique<rtl::TStringList>()) {
    rtl::ReadFormResource(*this, "TFormConfigPrefix");
    fhcgAutoPrefix = rtl::DesignComponent<TFHCheckGroupBox>(*this, "fhcgAutoPrefix");
    ckbPopSuggestDlg = rtl::DesignComponent<vcl::TCheckBox>(*this, "ckbPopSuggestDlg");
    chkShowPrefixdef = rtl::DesignComponent<vcl::TCheckBox>(*this, "chkShowPrefixdef");
    reePrefix = rtl::DesignComponent<TREEdit>(*this, "reePrefix");
    lvComp = rtl::DesignComponent<vcl::TListView>(*this, "lvComp");
    actModify = rtl::DesignComponent<vcl::TAction>(*this, "actModify");
    actOK = rtl::DesignComponent<vcl::TAction>(*this, "actOK");
    actLoad = rtl::DesignComponent<vcl::TAction>(*this, "actLoad");
    actSave = rtl::DesignComponent<vcl::TAction>(*this, "actSave");
    // These two dialogs are made in code and not looked up among the resource's components; the
    // form owns them and frees them with itself.
    OpenPrefixDialog = new vcl::TOpenDialog(this);
    OpenPrefixDialog->SetName("OpenPrefixDialog");
    SavePrefixDialog = new vcl::TSaveDialog(this);
    SavePrefixDialog->SetName("SavePrefixDialog");
    for (vcl::TOpenDialog* dialog : {OpenPrefixDialog, static_cast<vcl::TOpenDialog*>(SavePrefixDialog)}) {
        dialog->SetDefaultExt("pre");
        dialog->SetFilter(PrefixFileFilter);
    }
    DoCreate();
}

TFormConfigPrefix::~TFormConfigPrefix() = default;

void TFormConfigPrefix::SetSettings(bool autoPrefix, bool popSuggestDlg, bool popPrefixDefine) {
    ckbPopSuggestDlg->SetChecked(popSuggestDlg);
    chkShowPrefixdef->SetChecked(popPrefixDefine);
    fhcgAutoPrefix->SetChecked(autoPrefix);
}

bool TFormConfigPrefix::AutoPrefix() const { return fhcgAutoPrefix->Checked(); }
bool TFormConfigPrefix::PopSuggestDlg() const { return ckbPopSuggestDlg->Checked(); }
bool TFormConfigPrefix::PopPrefixDefine() const { return chkShowPrefixdef->Checked(); }

// The installed components supply the classes and the table supplies the prefixes, so a class
// without a prefix can be given one in the list. Without a list of installed components the rows
// come from the table alone.
void TFormConfigPrefix::SetTable(const rtl::TStrings& table) {
    FTable->Assign(table);
    lvComp->Items().Clear();
    rtl::TStringList names;
    if (std::unique_ptr<rtl::TStringList> installed = GetInstalledComponentNames())
        for (int i = 0; i < installed->Count(); ++i) names.Add(installed->Strings(i) + "=");
    std::unique_ptr<rtl::TStringList> merged = MergeNameValueLists(names, *FTable);
    lvComp->Items().BeginUpdate();
    for (int i = 0; i < merged->Count(); ++i) {
        vcl::TListItem* row = lvComp->Items().Add();
        row->SetCaption(merged->Names(i));
        // The prefix is the first subitem, and a row gets one even when the prefix is empty:
        // lvCompClick reads index 0 without checking the count.
        row->SubItems().Add(merged->ValueFromIndex(i));
    }
    lvComp->Items().EndUpdate();
}

void TFormConfigPrefix::lvCompClick(rtl::TObject*) {
    if (vcl::TListItem* row = lvComp->Selected()) reePrefix->SetText(row->SubItems().Strings(0));
}

// Needs a selected row and a valid prefix. An empty edit does not count as valid, so this action
// replaces a prefix and does not clear one.
void TFormConfigPrefix::actModifyUpdate(rtl::TObject*) {
    actModify->SetEnabled(lvComp->Selected() && !reePrefix->Empty() && reePrefix->Valid());
}

void TFormConfigPrefix::actModifyExecute(rtl::TObject*) {
    vcl::TListItem* row = lvComp->Selected();
    // Repeats the conditions of actModifyUpdate, since an action can be executed without its
    // update having run.
    if (!row || reePrefix->Empty() || !reePrefix->Valid()) return;
    // Clearing first puts the new prefix at index 0, where lvCompClick and RowsToTable look for
    // it.
    row->SubItems().Clear();
    row->SubItems().Add(reePrefix->Text());
}

void TFormConfigPrefix::actOKExecute(rtl::TObject*) { SetModalResult(vcl::mrOk); }

// The file is read into a local table, so one that cannot be opened or parsed is reported and the
// rows stay as they were.
void TFormConfigPrefix::actLoadExecute(rtl::TObject*) {
    if (!OpenPrefixDialog->Execute()) return;
    rtl::TStringList table;
    try {
        LoadPrefixFile(table, OpenPrefixDialog->FileName());
    } catch (const rtl::Exception& e) {
        vcl::UIDriver().MessageBox(e.Message(), "Error", win::MB_OK);
        return;
    }
    // Captions alone are taken, with empty values: the classes in view go into the merge while
    // their present prefixes are dropped. If TEdit shows edt and the file has no line for TEdit,
    // edt is gone after loading.
    rtl::TStringList rows;
    for (int i = 0; i < lvComp->Items().Count(); ++i) rows.Add(lvComp->Items().Item(i)->Caption() + "=");
    std::unique_ptr<rtl::TStringList> merged = MergeNameValueLists(rows, table);
    lvComp->Items().BeginUpdate();
    lvComp->Items().Clear();
    for (int i = 0; i < merged->Count(); ++i) {
        vcl::TListItem* row = lvComp->Items().Add();
        row->SetCaption(merged->Names(i));
        row->SubItems().Add(merged->ValueFromIndex(i));
    }
    lvComp->Items().EndUpdate();
}

void TFormConfigPrefix::actSaveUpdate(rtl::TObject*) { actSave->SetEnabled(lvComp->Items().Count() > 0); }

// Saves the rows as they stand in the list, including changes not yet confirmed with OK. If
// SavePrefixFile raises, for a malformed prefix or a failed write, the message is shown and the
// dialog stays open.
void TFormConfigPrefix::actSaveExecute(rtl::TObject*) {
    if (lvComp->Items().Count() == 0 || !SavePrefixDialog->Execute()) return;
    rtl::TStringList table;
    RowsToTable(table);
    try {
        SavePrefixFile(table, SavePrefixDialog->FileName());
    } catch (const rtl::Exception& e) {
        vcl::UIDriver().MessageBox(e.Message(), "Error", win::MB_OK);
    }
}

// Rebuilds the table from the rows in list order and leaves out classes without a prefix: the rows
// TEdit with edt and TLabel with nothing give the single line TEdit=edt. SavePrefixFile depends on
// this, as it refuses a line with an empty prefix.
void TFormConfigPrefix::RowsToTable(rtl::TStrings& table) const {
    table.Clear();
    for (int i = 0; i < lvComp->Items().Count(); ++i) {
        vcl::TListItem* row = lvComp->Items().Item(i);
        const std::string prefix = row->SubItems().Count() > 0 ? row->SubItems().Strings(0) : std::string();
        if (!rtl::Trim(prefix).empty()) table.Add(rtl::Format("%s=%s", {row->Caption(), prefix}));
    }
}

// On Cancel this changes no more than FTable, the dialog's own copy, which
// ExecuteConfigPrefixDialog does not read unless OK was pressed.
void TFormConfigPrefix::FormClose(rtl::TObject*, vcl::TCloseAction&) { RowsToTable(*FTable); }

// ---- the dialogs of the expert ---------------------------------------------------------------

bool ExecutePrefixRangeDialog(bool& currentForm) {
    std::unique_ptr<TFormPrefix> dialog(new TFormPrefix(nullptr));
    if (dialog->ShowModal() != vcl::mrOk) return false;
    // A checked but disabled button counts as not chosen, and Run then takes the whole project. On
    // Cancel currentForm is left alone.
    currentForm = dialog->CurrentForm() && dialog->rbCurrent->Enabled();
    return true;
}

std::string ShowSuggestDialog(const std::string& prefix, const std::string& fileName, const std::string& oldName,
                              const std::string& newName) {
    std::unique_ptr<TFormSuggest> dialog(new TFormSuggest(vcl::Application));
    dialog->Setup(prefix, fileName, oldName, newName);
    if (dialog->ShowModal() != vcl::mrOk) return "";
    return dialog->NewName();
}

bool ExecuteInputPrefixDialog(const std::string& prompt, std::string& prefix, bool& showAgain) {
    std::unique_ptr<TFormInput> dialog(new TFormInput(vcl::Application));
    dialog->SetPrompt(prompt);
    const bool ok = dialog->ShowModal() == vcl::mrOk;
    // Read before the result is looked at, because the check box counts on Cancel too; prefix is
    // written on OK alone.
    showAgain = dialog->ShowAgain();
    if (ok) prefix = dialog->Prefix();
    return ok;
}

}  // namespace fh

namespace fh {

bool ExecuteConfigPrefixDialog(bool& autoPrefix, bool& popSuggestDlg, bool& popPrefixDefine, rtl::TStrings& table) {
    std::unique_ptr<TFormConfigPrefix> dialog(new TFormConfigPrefix(vcl::Application));
    dialog->SetSettings(autoPrefix, popSuggestDlg, popPrefixDefine);
    dialog->SetTable(table);
    // The caller's values are replaced after OK only. Table() is up to date at this point because
    // closing the form ran FormClose.
    if (dialog->ShowModal() != vcl::mrOk) return false;
    autoPrefix = dialog->AutoPrefix();
    popSuggestDlg = dialog->PopSuggestDlg();
    popPrefixDefine = dialog->PopPrefixDefine();
    table.Assign(dialog->Table());
    return true;
}

}  // namespace fh
