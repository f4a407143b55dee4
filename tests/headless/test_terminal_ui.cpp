// The interactive driver: a dialog shown on a terminal and answered by typing.
#include <gtest/gtest.h>

#include <sstream>

#include "headless/TerminalUI.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

using namespace vcl;

class TerminalUI : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<TApplication>();
        form_ = new TForm(app_.get());
        form_->SetName("FormDemo");
        form_->SetCaption("Comment Striper");
        file_ = Radio("rbFile", "&Current file");
        project_ = Radio("rbProject", "Current project");
        file_->SetChecked(true);
        todo_ = new TCheckBox(form_);
        todo_->SetName("cbTodo");
        todo_->SetCaption("Remove TODO");
        todo_->SetParent(form_);
        filter_ = new TEdit(form_);
        filter_->SetName("edFilter");
        filter_->SetParent(form_);
        ok_ = Button("btnOK", "OK", mrOk);
        ok_->SetDefault(true);
        Button("btnCancel", "Cancel", mrCancel);
    }

    TRadioButton* Radio(const char* name, const char* caption) {
        auto* r = new TRadioButton(form_);
        r->SetName(name);
        r->SetCaption(caption);
        r->SetParent(form_);
        return r;
    }
    TButton* Button(const char* name, const char* caption, TModalResult result) {
        auto* b = new TButton(form_);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetModalResult(result);
        b->SetParent(form_);
        return b;
    }
    TModalResult Run(const std::string& typed) {
        std::istringstream in(typed);
        headless::TTerminalUIDriver driver(in, out_);
        return form_->ShowModal();
    }

    std::unique_ptr<TApplication> app_;
    TForm* form_ = nullptr;
    TRadioButton *file_ = nullptr, *project_ = nullptr;
    TCheckBox* todo_ = nullptr;
    TEdit* filter_ = nullptr;
    TButton* ok_ = nullptr;
    std::ostringstream out_;
};

TEST_F(TerminalUI, ShowsTheControlsAndActsOnTheAnswers) {
    EXPECT_EQ(Run("rbProject\ncbTodo\nedFilter=*.pas\nnoSuchThing\n\n"), mrOk);
    EXPECT_TRUE(project_->Checked());
    EXPECT_FALSE(file_->Checked());
    EXPECT_TRUE(todo_->Checked());
    EXPECT_EQ(filter_->Text(), "*.pas");
    std::string shown = out_.str();
    EXPECT_EQ(shown.rfind("== Comment Striper ==\n"
                          "  (*) rbFile  Current file\n"
                          "  ( ) rbProject  Current project\n"
                          "  [ ] cbTodo  Remove TODO\n"
                          "  edFilter = ''\n"
                          "  <btnOK> OK (default)   <btnCancel> Cancel\n",
                          0),
              0u)
        << shown;
    EXPECT_NE(shown.find("No control is named 'noSuchThing'"), std::string::npos);
}

TEST_F(TerminalUI, EndOfInputCancelsAndDisabledControlsRefuse) {
    todo_->SetEnabled(false);
    EXPECT_EQ(Run("cbTodo\n"), mrCancel);
    EXPECT_FALSE(todo_->Checked());
    EXPECT_NE(out_.str().find("cbTodo is disabled."), std::string::npos);
    EXPECT_EQ(Run("btnCancel\n"), mrCancel);
}

TEST_F(TerminalUI, MessageBoxesTakeAWordOrItsBeginning) {
    struct Case {
        unsigned Flags;
        const char* Typed;
        int Answer;
    };
    for (Case c : {Case{win::MB_YESNO, "n\n", win::IDNO}, Case{win::MB_YESNO, "\n", win::IDYES},
                   Case{win::MB_YESNOCANCEL | win::MB_DEFBUTTON3, "\n", win::IDCANCEL},
                   Case{win::MB_YESNOCANCEL, "maybe\ncancel\n", win::IDCANCEL}, Case{win::MB_OK, "", win::IDOK},
                   Case{win::MB_OKCANCEL, "", win::IDOK}}) {
        std::istringstream in(c.Typed);
        std::ostringstream out;
        headless::TTerminalUIDriver driver(in, out);
        EXPECT_EQ(app_->MessageBox("Save changes?", "Fernhold", c.Flags), c.Answer) << c.Typed;
    }
}

}  // namespace
