// The prefix expert's configuration dialog and its Configure.
#include "PrefixFixture.h"

#include "experts/forms/FHPrefixFile.h"
#include "experts/forms/FHPrefixForms.h"
#include "framework/controls/FHCheckGroupBox.h"
#include "platform/ComCtrls.h"

namespace prefixtest {
namespace {

// The helpers are static so that the modal answers below, lambdas without captures, can call Row
// as well.
class PrefixConfig : public PrefixTest {
protected:
    // Finds the first row whose caption equals the class name, letter case included. A class
    // without a row gives nullptr, so a caller that goes on to use the row must know that it
    // exists.
    static vcl::TListItem* Row(fh::TFormConfigPrefix& d, const std::string& cls) {
        for (int i = 0; i < d.lvComp->Items().Count(); ++i)
            if (d.lvComp->Items().Item(i)->Caption() == cls) return d.lvComp->Items().Item(i);
        return nullptr;
    }
    // The text "(no row)" keeps a class that is not listed apart from a listed class without a
    // prefix, which gives an empty string.
    static std::string PrefixOf(fh::TFormConfigPrefix& d, const std::string& cls) {
        vcl::TListItem* row = Row(d, cls);
        return row ? row->SubItems().Strings(0) : "(no row)";
    }
    static std::vector<std::string> Lines(const rtl::TStrings& list) {
        std::vector<std::string> lines;
        for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
        return lines;
    }
};

TEST_F(PrefixConfig, RowsForInstalledClassesAndForTableLinesOfOthers) {
    // The dialog is built but never shown, so the tests call its event handlers by hand, with
    // nullptr as the sender.
    fh::TFormConfigPrefix d(nullptr);
    rtl::TStringList table;
    table.Add("TButton=btn");
    table.Add("TMyWidget=wdg");
    d.SetTable(table);
    EXPECT_EQ(PrefixOf(d, "TButton"), "btn");
    EXPECT_EQ(PrefixOf(d, "TMyWidget"), "wdg");  // not installed, still listed
    EXPECT_EQ(PrefixOf(d, "TMemo"), "");         // installed, no prefix
    // Closing rebuilds the table from the rows with a prefix only, in row order (sorted).
    vcl::TCloseAction action = vcl::TCloseAction::caHide;
    // TMemo has a row but no prefix, so it must not turn into a line "TMemo=" here; only the two
    // classes with a prefix are left.
    d.FormClose(nullptr, action);
    EXPECT_EQ(Lines(d.Table()), (std::vector<std::string>{"TButton=btn", "TMyWidget=wdg"}));
}

TEST_F(PrefixConfig, ModifyPrefixNeedsARowAndAValidPrefix) {
    fh::TFormConfigPrefix d(nullptr);
    d.SetTable(rtl::TStringList());
    // Each of the first three cases breaks one condition only: no row, no text, a blank inside the
    // text. The fourth meets them all.
    struct Case {
        bool select;
        const char* text;
        bool enabled;
    } cases[] = {{false, "mem", false}, {true, "", false}, {true, "m m", false}, {true, "mem", true}};
    for (const Case& c : cases) {
        d.lvComp->SetSelected(c.select ? Row(d, "TMemo") : nullptr);
        d.reePrefix->SetText(c.text);
        d.actModifyUpdate(nullptr);
        EXPECT_EQ(d.actModify->Enabled(), c.enabled) << c.select << c.text;
    }
    // Relies on what the last case of the loop left behind: the row of TMemo selected and "mem" in
    // the edit. A case added after it would change what is written here.
    d.actModifyExecute(nullptr);
    EXPECT_EQ(PrefixOf(d, "TMemo"), "mem");
    // Clicking a row copies its prefix into the edit.
    d.reePrefix->SetText("");
    d.lvComp->SetSelected(Row(d, "TMemo"));
    d.lvCompClick(nullptr);
    EXPECT_EQ(d.reePrefix->Text(), "mem");
}

TEST_F(PrefixConfig, EveryWayInTakesThePrefixesTheDialogsTake) {
    const std::string file = dir_ + "/one.pre";
    // The test holds no list of expected answers: IsValidPrefix decides, and the two dialogs, the
    // file loader and the settings text must all agree with it. A rule changed in one place only
    // makes this fail for the texts where the answers differ.
    for (const char* text : {"btn", "_x2", "Btn_1", "", "b n", "a,b", "2b", "b-n", "x.y", "\xc4x"}) {
        fh::TFormInput input(nullptr);
        input.reePrefix->SetText(text);
        input.actOKUpdate(nullptr);
        fh::TFormConfigPrefix config(nullptr);
        config.SetTable(rtl::TStringList());
        config.lvComp->SetSelected(Row(config, "TMemo"));
        config.reePrefix->SetText(text);
        config.actModifyUpdate(nullptr);
        // The stream is a temporary that closes at the end of the statement, so the whole line is
        // on disk before LoadPrefixFile opens the file.
        std::ofstream(file, std::ios::binary) << "TMemo=" << text << "\r\n";
        rtl::TStringList table;
        bool fileTakes = true;
        // Only EPrefixFileError counts as a refusal; another exception would leave the loop and
        // fail the test.
        try {
            fh::LoadPrefixFile(table, file);
        } catch (const fh::EPrefixFileError&) {
            fileTakes = false;
        }
        const bool valid = fh::IsValidPrefix(text);
        EXPECT_EQ(input.actOK->Enabled(), valid) << text;
        EXPECT_EQ(config.actModify->Enabled(), valid) << text;
        EXPECT_EQ(fileTakes, valid) << text;
        std::string problem;
        EXPECT_EQ(fh::SettingFromUserText(fh::PrefixEntrySetting, text, problem).has_value(), valid) << text;
    }
}

TEST_F(PrefixConfig, SavedPrefixFileLoadsBackToTheSamePrefixes) {
    const std::string file = dir_ + "/t.pre";
    {
        // This dialog is gone before the second one is built, so the prefixes checked below can
        // only have come through the file.
        fh::TFormConfigPrefix d(nullptr);
        rtl::TStringList table;
        table.Add("TButton=btn");
        table.Add("TMyWidget=wdg");
        d.SetTable(table);
        // The answer is queued first, because the file dialog asks for it while the action runs.
        ui_.AnswerFile(file);
        d.actSaveExecute(nullptr);
    }
    fh::TFormConfigPrefix d(nullptr);
    // TMemo starts with a prefix here so that a load which merely added the file's lines would be
    // noticed.
    rtl::TStringList other;
    other.Add("TMemo=mem");
    d.SetTable(other);
    ui_.AnswerFile(file);
    d.actLoadExecute(nullptr);
    EXPECT_EQ(PrefixOf(d, "TButton"), "btn");
    EXPECT_EQ(PrefixOf(d, "TMyWidget"), "wdg");
    EXPECT_EQ(PrefixOf(d, "TMemo"), "");  // loading replaces the prefixes
    // A file that is no prefix file: an error box, the rows stay.
    const std::string bad = dir_ + "/bad.pre";
    std::ofstream(bad) << "not a line\n";
    ui_.AnswerFile(bad);
    d.actLoadExecute(nullptr);
    EXPECT_EQ(PrefixOf(d, "TButton"), "btn");
    // The last record must be the message box, shown after the file dialog that supplied the bad
    // path.
    EXPECT_EQ(ui_.Records().back().Kind, vcl::TRecordingUIDriver::TKind::ukMessageBox);
}

TEST_F(PrefixConfig, ConfigureTakesSettingsAndTableOnOkOnly) {
    Table({"TButton=btn"});
    // Emptying the expert's list sets it apart from the working table, which still holds
    // TButton=btn. Cancel must leave the list at 0 lines; after OK it holds TButton=btn again,
    // next to the new TMemo=mem.
    expert_->Prefixes().Clear();
    expert_->SetAutoPrefix(true);
    ui_.AnswerModal([](vcl::TCustomForm& form) { return vcl::mrCancel; });
    expert_->Configure();
    EXPECT_EQ(expert_->Prefixes().Count(), 0);
    ui_.AnswerModal([](vcl::TCustomForm& form) {
        auto& d = dynamic_cast<fh::TFormConfigPrefix&>(form);
        EXPECT_TRUE(d.fhcgAutoPrefix->Checked());
        d.fhcgAutoPrefix->SetChecked(false);
        d.lvComp->SetSelected(Row(d, "TMemo"));
        d.reePrefix->SetText("mem");
        d.actModifyExecute(nullptr);
        dynamic_cast<vcl::TButton&>(*form.FindComponent("Button1")).Click();
        // Returns what the click left in ModalResult instead of a constant, so the button's own
        // result is tested too.
        return form.ModalResult();
    });
    expert_->Configure();
    EXPECT_FALSE(expert_->AutoPrefix());
    EXPECT_EQ(Lines(expert_->Prefixes()), (std::vector<std::string>{"TButton=btn", "TMemo=mem"}));
    // The working table keeps its lines until the settings are saved.
    EXPECT_EQ(Lines(*fh::PrefixTable), (std::vector<std::string>{"TButton=btn"}));
    // Saving is the step that carries the expert's list over to the working table, so new prefixes
    // take effect only from here on.
    expert_->SaveSettings();
    EXPECT_EQ(Lines(*fh::PrefixTable), (std::vector<std::string>{"TButton=btn", "TMemo=mem"}));
}

}  // namespace
}  // namespace prefixtest
