// Dialogs: message boxes, message dialogs, file dialogs and the UI driver behind them.
//
// Nothing here draws. Every modal interaction (a modal form, a message box, a file
// dialog) goes through the UI driver that the host installs: a scripted one for tests
// and batch commands, a terminal one for interactive sessions. Without one, the
// default driver writes the text to standard error and answers the default button,
// so nothing blocks: OK (or the box's default button), Cancel for a modal form and
// for a file dialog.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Forms.h"
#include "Windows.h"

namespace vcl {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// A set of message-dialog buttons.
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYes = 1u << 0;
constexpr TMsgDlgButtons mbNo = 1u << 1;
constexpr TMsgDlgButtons mbOK = 1u << 2;
constexpr TMsgDlgButtons mbCancel = 1u << 3;
constexpr TMsgDlgButtons mbAbort = 1u << 4;
constexpr TMsgDlgButtons mbRetry = 1u << 5;
constexpr TMsgDlgButtons mbIgnore = 1u << 6;
constexpr TMsgDlgButtons mbAll = 1u << 7;
constexpr TMsgDlgButtons mbNoToAll = 1u << 8;
constexpr TMsgDlgButtons mbYesToAll = 1u << 9;
constexpr TMsgDlgButtons mbHelp = 1u << 10;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// The caption a message dialog of that type has: "Warning", "Error", "Information",
// "Confirm", or the application's title for mtCustom.
std::string MsgDlgCaption(TMsgDlgType type);
// The modal result of the default button of a message dialog: OK, else Yes, else
// Retry, else the first button in the order above (mrOk for an empty set).
TModalResult MsgDlgDefaultResult(TMsgDlgButtons buttons);
// The answer of the default button of a message box with these MB_ flags
// (MB_DEFBUTTON2 and MB_DEFBUTTON3 pick the second and third button).
int MessageBoxDefaultAnswer(unsigned flags);

class TOpenDialog;

class TUIDriver {
public:
    virtual ~TUIDriver() = default;
    // Runs the form as a modal dialog until it ends; answers how it ended (the form's
    // ModalResult once its buttons set one, mrCancel when it was closed).
    virtual TModalResult ShowModal(TCustomForm& form) = 0;
    // A message box of the system: MB_ flags in, ID answer out.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                    int helpContext) = 0;
    // A plain message with an OK button; by default a custom message dialog.
    virtual void ShowMessage(const std::string& text);
    // Lets the user pick a file for an open or save dialog: true with the dialog's
    // FileName set to the choice, false when cancelled.
    virtual bool ExecuteFileDialog(TOpenDialog& dialog) = 0;
};

// The installed driver (not owned), or nullptr for the default one.
void SetUIDriver(TUIDriver* driver);
TUIDriver& UIDriver();

void ShowMessage(const std::string& text);
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);

// The file dialogs. Execute asks the UI driver; a chosen name without extension gets
// DefaultExt, as the system's dialog adds it.
class TOpenDialog : public rtl::TComponent {
    FH_PUBLISHED(TOpenDialog, rtl::TComponent)
public:
    explicit TOpenDialog(rtl::TComponent* owner) : rtl::TComponent(owner) {}
    ~TOpenDialog() override;

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& ext) { defaultExt_ = ext; }
    // "Description|*.ext|..." pairs.
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& dir) { initialDir_ = dir; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    virtual bool IsSaveDialog() const { return false; }
    bool Execute();

private:
    std::string fileName_, defaultExt_, filter_, initialDir_, title_;
    int filterIndex_ = 1;
};

class TSaveDialog : public TOpenDialog {
    FH_PUBLISHED(TSaveDialog, TOpenDialog)
public:
    using TOpenDialog::TOpenDialog;
    ~TSaveDialog() override;
    bool IsSaveDialog() const override { return true; }
};

// The driver of tests and scripts: records every interaction and answers from a
// queue of scripted answers, in order. A box with only an OK button needs no answer
// (it takes none from the queue); any other interaction takes the next answer, or,
// when the queue is empty, gets the default driver's answer and is marked unscripted.
class TRecordingUIDriver : public TUIDriver {
public:
    enum class TKind { ukMessageBox, ukMessageDlg, ukShowMessage, ukModalForm, ukFileDialog };
    struct TRecord {
        TKind Kind;
        std::string Text;     // message text; the form's class name; the dialog's filter
        std::string Caption;  // box caption; the form's caption; the dialog's title
        unsigned Flags;       // MB_ flags; message-dialog buttons; 1 for a save dialog
        int Answer;           // ID value, modal result, or 1 / 0 for a file dialog
        bool Scripted;        // the answer came from the queue
    };
    using TModalScript = std::function<TModalResult(TCustomForm&)>;

    // The next answer: an ID value for a message box, a modal result for a message
    // dialog or a modal form.
    void Answer(int answer);
    // The next modal form runs this script on the form; its result is the answer.
    void AnswerModal(TModalScript script);
    // The next file dialog picks this file ("" cancels it).
    void AnswerFile(const std::string& fileName);

    const std::vector<TRecord>& Records() const { return records_; }
    int PendingAnswers() const { return static_cast<int>(answers_.size()); }
    void Clear();

    TModalResult ShowModal(TCustomForm& form) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            int helpContext) override;
    void ShowMessage(const std::string& text) override;
    bool ExecuteFileDialog(TOpenDialog& dialog) override;

private:
    struct TAnswer {
        enum { aValue, aModal, aFile } Kind = aValue;
        int Value = 0;
        TModalScript Script;
        std::string File;
    };
    // Takes the next answer, which must be of the given kinds (EInvalidOperation
    // "Scripted answer does not fit a <what>" otherwise); false when none is queued.
    bool Next(TAnswer& answer, bool allowModal, bool allowFile, const char* what);

    std::deque<TAnswer> answers_;
    std::vector<TRecord> records_;
};

}  // namespace vcl
