/*
 * Carries every modal interaction from its caller to a replaceable driver and back. The free
 * functions and the file dialogs' Execute ask UIDriver() on each call, which yields the installed
 * driver or, when none is set, the built-in one that only writes to standard error. The recording
 * driver takes its answers from the front of a queue and appends a record for each interaction.
 * Both drivers take unscripted answers for boxes and message dialogs from the same two default
 * functions, so they agree. The rest builds the property tables of the file dialogs.
 */
#include "Dialogs.h"
#include "TypInfo.h"

#include <cstdio>
#include <utility>

namespace vcl {

namespace {

// Lists the buttons in the order that the default-button flags count them, so reordering an entry
// changes what MessageBoxDefaultAnswer picks. The list is never empty: plain OK boxes and unknown
// types both end in the default case.
std::vector<int> MessageBoxButtons(unsigned flags) {
    switch (flags & win::MB_TYPEMASK) {
        case win::MB_OKCANCEL: return {win::IDOK, win::IDCANCEL};
        case win::MB_ABORTRETRYIGNORE: return {win::IDABORT, win::IDRETRY, win::IDIGNORE};
        case win::MB_YESNOCANCEL: return {win::IDYES, win::IDNO, win::IDCANCEL};
        case win::MB_YESNO: return {win::IDYES, win::IDNO};
        case win::MB_RETRYCANCEL: return {win::IDRETRY, win::IDCANCEL};
        default: return {win::IDOK};
    }
}

// A box the user can only acknowledge needs no scripted answer.
bool OnlyOK(TMsgDlgButtons buttons) { return (buttons & ~mbHelp) == mbOK || (buttons & ~mbHelp) == 0; }

// Without an installed driver: the text goes to standard error and the default
// button answers, so a run without a user never blocks.
class TDefaultUIDriver : public TUIDriver {
public:
    TModalResult ShowModal(TCustomForm& form) override {
        std::fprintf(stderr, "[%s] dialog \"%s\" cancelled (no user interface)\n", form.ClassName().c_str(),
                     form.Caption().c_str());
        // The form's own code never gets to run here; callers see the same result as for a form
        // the user closed.
        return mrCancel;
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return MessageBoxDefaultAnswer(flags);
    }
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int) override {
        std::fprintf(stderr, "%s: %s\n", MsgDlgCaption(type).c_str(), text.c_str());
        return MsgDlgDefaultResult(buttons);
    }
    bool ExecuteFileDialog(TOpenDialog& dialog) override {
        std::fprintf(stderr, "%s dialog \"%s\" cancelled (no user interface)\n",
                     dialog.IsSaveDialog() ? "Save" : "Open", dialog.Title().c_str());
        return false;
    }
};

// The pointer is only borrowed: an installed driver must stay alive until SetUIDriver replaces it
// or resets it with nullptr.
TDefaultUIDriver DefaultDriver;
TUIDriver* InstalledDriver = nullptr;

}  // namespace

std::string MsgDlgCaption(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtWarning: return "Warning";
        case TMsgDlgType::mtError: return "Error";
        case TMsgDlgType::mtInformation: return "Information";
        case TMsgDlgType::mtConfirmation: return "Confirm";
        case TMsgDlgType::mtCustom: break;
    }
    // Reached for mtCustom. The caption is empty as long as there is no Application object, so a
    // message can be shown before it exists.
    return Application ? Application->Title() : std::string();
}

TModalResult MsgDlgDefaultResult(TMsgDlgButtons buttons) {
    static const std::pair<TMsgDlgButtons, TModalResult> order[] = {
        {mbYes, mrYes},     {mbNo, mrNo},         {mbOK, mrOk},   {mbCancel, mrCancel},   {mbAbort, mrAbort},
        {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll}, {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}};
    // These three checks outrank the table, which is otherwise searched in its own order. Abort,
    // Retry and Ignore together give mrRetry although mbAbort stands earlier in the table, while
    // No with Cancel falls through to the table and gives mrNo. mbHelp is not in the table, so a
    // set with Help alone ends at mrOk.
    if (buttons & mbOK) return mrOk;
    if (buttons & mbYes) return mrYes;
    if (buttons & mbRetry) return mrRetry;
    for (auto& [button, result] : order)
        if (buttons & button) return result;
    return mrOk;
}

int MessageBoxDefaultAnswer(unsigned flags) {
    std::vector<int> buttons = MessageBoxButtons(flags);
    // The default-button flags count in steps of 0x100, so the shift turns them into an index from
    // 0. MB_YESNO with MB_DEFBUTTON2 gives index 1 and IDNO; with MB_DEFBUTTON3 the index is 2,
    // past the two buttons, and the first one, IDYES, answers.
    size_t index = (flags & win::MB_DEFMASK) >> 8;
    return buttons[index < buttons.size() ? index : 0];
}

void TUIDriver::ShowMessage(const std::string& text) { MessageDlg(text, TMsgDlgType::mtCustom, mbOK, 0); }

void SetUIDriver(TUIDriver* driver) { InstalledDriver = driver; }

TUIDriver& UIDriver() { return InstalledDriver ? *InstalledDriver : DefaultDriver; }

void ShowMessage(const std::string& text) { UIDriver().ShowMessage(text); }

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    return UIDriver().MessageDlg(text, type, buttons, helpContext);
}

bool TOpenDialog::Execute() {
    // On cancel the stored file name stays as the driver left it, and no extension is added.
    if (!UIDriver().ExecuteFileDialog(*this)) return false;
    std::string ext = defaultExt_;
    // Drops one leading dot, so ".txt" and "txt" work alike; the dot is put back when the
    // extension is appended.
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (!ext.empty() && !fileName_.empty()) {
        // Only the part after the last slash decides, so a dot in a directory name does not count
        // as an extension: "/data.v1/report" with "txt" becomes "/data.v1/report.txt". A name
        // ending in a slash has an empty last part and stays unchanged.
        size_t slash = fileName_.find_last_of('/');
        std::string base = slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1);
        if (!base.empty() && base.find('.') == std::string::npos) fileName_ += "." + ext;
    }
    return true;
}

// ---- TRecordingUIDriver -------------------------------------------------------------

void TRecordingUIDriver::Answer(int answer) {
    TAnswer a;
    a.Kind = TAnswer::aValue;
    a.Value = answer;
    answers_.push_back(std::move(a));
}

void TRecordingUIDriver::AnswerModal(TModalScript script) {
    TAnswer a;
    a.Kind = TAnswer::aModal;
    a.Script = std::move(script);
    answers_.push_back(std::move(a));
}

void TRecordingUIDriver::AnswerFile(const std::string& fileName) {
    TAnswer a;
    a.Kind = TAnswer::aFile;
    a.File = fileName;
    answers_.push_back(std::move(a));
}

void TRecordingUIDriver::Clear() {
    answers_.clear();
    records_.clear();
}

bool TRecordingUIDriver::Next(TAnswer& answer, bool allowModal, bool allowFile, const char* what) {
    if (answers_.empty()) return false;
    const TAnswer& front = answers_.front();
    // A file answer fits only a file dialog, a script only a modal form, and a plain value
    // anything except a file dialog.
    bool fits = front.Kind == TAnswer::aFile ? allowFile : front.Kind == TAnswer::aModal ? allowModal : !allowFile;
    // Thrown before anything is removed, so the answer that does not fit is still at the front of
    // the queue.
    if (!fits) throw EInvalidOperation(std::string("Scripted answer does not fit a ") + what);
    answer = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

TModalResult TRecordingUIDriver::ShowModal(TCustomForm& form) {
    // Recorded first: the script may open further boxes from inside the form.
    size_t at = records_.size();
    // The record is reached by index afterwards, since boxes opened by the script append to the
    // vector and may move its elements. It starts as an unscripted mrCancel, which stays in place
    // if taking the answer throws.
    records_.push_back({TKind::ukModalForm, form.ClassName(), form.Caption(), 0, mrCancel, false});
    TAnswer answer;
    TModalResult result = mrCancel;
    if (Next(answer, true, false, "modal form")) {
        records_[at].Scripted = true;
        if (answer.Kind == TAnswer::aModal) {
            // A script may return mrNone to let the form decide: then the form's ModalResult
            // counts, and if that is mrNone too, the form is taken as cancelled. An empty script
            // goes the same way.
            result = answer.Script ? answer.Script(form) : mrNone;
            if (result == mrNone) result = form.ModalResult();
            if (result == mrNone) result = mrCancel;
        } else {
            result = answer.Value;
        }
    }
    records_[at].Answer = result;
    return result;
}

int TRecordingUIDriver::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    // Starts with the default answer, which a scripted one overwrites. The record is appended only
    // at the end, so a misfit answer that throws leaves no record, unlike in ShowModal.
    TRecord record{TKind::ukMessageBox, text, caption, flags, MessageBoxDefaultAnswer(flags), false};
    TAnswer answer;
    if (MessageBoxButtons(flags).size() > 1 && Next(answer, false, false, "message box")) {
        record.Answer = answer.Value;
        record.Scripted = true;
    }
    records_.push_back(record);
    return record.Answer;
}

TModalResult TRecordingUIDriver::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    TRecord record{TKind::ukMessageDlg, text, MsgDlgCaption(type), buttons, MsgDlgDefaultResult(buttons), false};
    TAnswer answer;
    // Help is ignored in this test: OK with Help still takes nothing from the queue, so scripts
    // need not allow for it.
    if (!OnlyOK(buttons) && Next(answer, false, false, "message dialog")) {
        record.Answer = answer.Value;
        record.Scripted = true;
    }
    records_.push_back(record);
    return record.Answer;
}

void TRecordingUIDriver::ShowMessage(const std::string& text) {
    // Recorded directly instead of through MessageDlg, which gives it a kind of its own and
    // exactly one record.
    records_.push_back({TKind::ukShowMessage, text, MsgDlgCaption(TMsgDlgType::mtCustom), mbOK, mrOk, false});
}

bool TRecordingUIDriver::ExecuteFileDialog(TOpenDialog& dialog) {
    TRecord record{TKind::ukFileDialog, dialog.Filter(), dialog.Title(), dialog.IsSaveDialog() ? 1u : 0u, 0, false};
    TAnswer answer;
    if (Next(answer, false, true, "file dialog")) {
        record.Scripted = true;
        // An empty name is a scripted cancel: the record is marked scripted with answer 0, and the
        // dialog keeps its previous file name.
        if (!answer.File.empty()) {
            dialog.SetFileName(answer.File);
            record.Answer = 1;
        }
    }
    records_.push_back(record);
    return record.Answer == 1;
}

// ---- published properties ----------------------------------------------------------------

const rtl::TTypeData* TOpenDialog::PublishedData(const rtl::TClassInfo& cls) {
    // The order of the names matters: the default of Options below, 1 << 2, stands for the third
    // one, ofHideReadOnly.
    static const rtl::TTypeInfo option = rtl::MakeEnumType(
        "TOpenOption",
        {"ofReadOnly",     "ofOverwritePrompt",  "ofHideReadOnly",       "ofNoChangeDir",         "ofShowHelp",
         "ofNoValidate",   "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",       "ofFileMustExist",
         "ofCreatePrompt", "ofShareAware",       "ofNoReadOnlyReturn",   "ofNoTestFileCreate",    "ofNoNetworkButton",
         "ofNoLongNames",  "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing"});
    static const rtl::TTypeInfo optionsType = rtl::MakeSetType("TOpenOptions", option);
    using CloseQueryEvent = rtl::Event<void(rtl::TObject * sender, bool& canClose)>;
    using C = TOpenDialog;
    // Built once, on the first call, and static because callers receive a pointer to it. The
    // default of 1 given for FilterIndex must match the initial value of filterIndex_ in the
    // class.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Value("Ctl3D", rtl::BooleanTypeInfo(), 1)
            .Property("DefaultExt", rtl::StringTypeInfo(), &C::DefaultExt, &C::SetDefaultExt)
            .Property("FileName", rtl::StringTypeInfo(), &C::FileName, &C::SetFileName)
            .Property("Filter", rtl::StringTypeInfo(), &C::Filter, &C::SetFilter)
            .Property("FilterIndex", rtl::IntegerTypeInfo(), &C::FilterIndex, &C::SetFilterIndex, 1)
            .Value("HelpContext", rtl::IntegerTypeInfo(), 0)
            .ValueObject("HistoryList", rtl::TStrings::StaticClass())
            .Property("InitialDir", rtl::StringTypeInfo(), &C::InitialDir, &C::SetInitialDir)
            .Value("Options", optionsType, 1 << 2)
            .Property("Title", rtl::StringTypeInfo(), &C::Title, &C::SetTitle)
            .ValueEvent<CloseQueryEvent>("OnCanClose", "TCloseQueryEvent")
            .ValueEvent<rtl::TNotifyEvent>("OnClose", "TNotifyEvent")
            .ValueEvent<rtl::TNotifyEvent>("OnFolderChange", "TNotifyEvent")
            .ValueEvent<rtl::TNotifyEvent>("OnSelectionChange", "TNotifyEvent")
            .ValueEvent<rtl::TNotifyEvent>("OnShow", "TNotifyEvent")
            .ValueEvent<rtl::TNotifyEvent>("OnTypeChange", "TNotifyEvent")
            .Creatable()
            .Build();
    return &data;
}

const rtl::TTypeData* TSaveDialog::PublishedData(const rtl::TClassInfo& cls) {
    // Adds no properties of its own; the separate table registers the save dialog as a creatable
    // class.
    static const rtl::TTypeData data = rtl::TPublisher<TSaveDialog>(cls).Creatable().Build();
    return &data;
}

TOpenDialog::~TOpenDialog() = default;
TSaveDialog::~TSaveDialog() = default;

}  // namespace vcl
