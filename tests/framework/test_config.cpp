// The configuration dialog: opened by "Configuration..." of the loaded add-in (the test
// kit's probe experts, and the product), driven as a user drives it through the recording
// driver; and, in this process, the framework's UI routines and an enhancement's page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "framework/FHConfig.h"
#include "framework/FHExperts.h"
#include "framework/FHUILib.h"
#include "headless/HeadlessIDE.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"
#include "tests/testkit/ProbeExperts.h"

namespace {

using vcl::TModalResult;
using TScript = std::function<TModalResult(vcl::TCustomForm&)>;

const std::string ProductLibrary = std::string(FH_BIN_DIR) + "/libfernhold.so";
const std::string TestKitLibrary = std::string(FH_BIN_DIR) + "/libfernhold_testkit.so";
// No trailing backslash here. Store adds one to make the ini file's root, and Stored and StoreDump
// join subkeys with their own.
const std::string Root = "Software\\Borland\\Delphi\\5.0\\Fernhold";

template <class T>
T* Part(vcl::TCustomForm& form, const std::string& name) {
    // The cast also rejects a component of the right name but another class. EXPECT is used
    // because an ASSERT cannot return from a function with a result, so after a mismatch the
    // caller gets null along with the recorded failure.
    auto* found = dynamic_cast<T*>(form.FindComponent(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Each row as "[x] caption | column": what the user sees of the list.
std::vector<std::string> Rows(vcl::TCustomForm& form) {
    // A row with caption "Probe One" and one subitem gives "[x] Probe One | Ctrl+Alt+N". Tests
    // compare these strings, so a change in a caption, a check mark or a column shows up as one
    // readable difference.
    std::vector<std::string> rows;
    auto* list = Part<vcl::TListView>(form, "lvExperts");
    for (int i = 0; i < list->Items().Count(); ++i) {
        vcl::TListItem* row = list->Items().Item(i);
        std::string line = std::string(row->Checked() ? "[x] " : "[ ] ") + row->Caption();
        for (int k = 0; k < row->SubItems().Count(); ++k) line += " | " + row->SubItems().Strings(k);
        rows.push_back(line);
    }
    return rows;
}

vcl::TListItem* Row(vcl::TCustomForm& form, int index) {
    // The index counts from zero in the list's own order, which the tests expect to be the order
    // of registration. The row belongs to the list.
    return Part<vcl::TListView>(form, "lvExperts")->Items().Item(index);
}

// The user clicks a row, and the dialog idles (its actions update).
void Select(vcl::TCustomForm& form, int index) {
    Part<vcl::TListView>(form, "lvExperts")->Select(Row(form, index));
    // The buttons take their enabled state from actions that update on idle, so without this call
    // a test would read the state left by the previous selection.
    vcl::Application->Idle();
}

// Runs the dialog inside a loaded library. A test puts settings in place with Store, calls Start,
// then calls Configure with a script that acts on the open dialog. Results are read back from the
// IDE's actions, from store_ and from the log the probe experts write.
class ConfigDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name make the path unique, so test processes running side by side do
        // not read each other's log.
        logPath_ = (std::filesystem::temp_directory_path() /
                    ("fh_config_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log"))
                       .string();
        // Log reads the file from its beginning, so lines left by an earlier process with the same
        // id would count as this test's.
        std::filesystem::remove(logPath_);
        // Set before Start loads the library, so the variable is in place whenever the code in
        // there looks it up. The 1 replaces a value already in the environment.
        setenv("FH_TESTKIT_LOG", logPath_.c_str(), 1);
        vcl::SetUIDriver(&ui_);
    }
    void TearDown() override {
        // The IDE goes first, while the UI driver, the log variable and the log file are still in
        // place for whatever its shutdown calls.
        ide_.reset();
        vcl::SetUIDriver(nullptr);
        unsetenv("FH_TESTKIT_LOG");
        std::filesystem::remove(logPath_);
    }

    void Store(const std::string& section, const std::string& name, const std::string& value) {
        // The registry store is one setting for the process, so it is pointed at store_ just for
        // this write. It ends as null whatever it was before, which is why the tests call Store
        // ahead of Start.
        vcl::SetRegistryStore(&store_);
        vcl::TRegIniFile(Root + "\\").WriteString(section, name, value);
        vcl::SetRegistryStore(nullptr);
    }
    std::string Stored(const std::string& section, const std::string& name) {
        // Reads store_ directly and leaves the process-wide store setting alone, so it can be used
        // while the IDE is running. "<absent>" keeps a missing value apart from an empty one.
        std::optional<vcl::TRegValue> v = store_.ReadValue(vcl::HKEY_CURRENT_USER, Root + "\\" + section, name);
        return v ? v->Text : "<absent>";
    }
    // Every key and value below the add-in's root, one line each.
    std::string StoreDump(const std::string& key = Root) {
        // Values come first, then each subkey by recursion, so two equal dumps mean that no key or
        // value was added, removed or changed in between.
        std::string out = "[" + key + "]\n";
        for (const std::string& name : store_.GetValueNames(vcl::HKEY_CURRENT_USER, key))
            out += name + "=" + store_.ReadValue(vcl::HKEY_CURRENT_USER, key, name)->Text + "\n";
        for (const std::string& sub : store_.GetKeyNames(vcl::HKEY_CURRENT_USER, key))
            out += StoreDump(key + "\\" + sub);
        return out;
    }

    void Start(const std::string& library = TestKitLibrary) {
        // The IDE works on store_, so it sees what Store wrote and its own writes stay readable
        // through Stored.
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        ide_->LoadAddIn(library);
    }
    vcl::TAction* Action(const std::string& name) const {
        // Gives null when the main form owns no component of that name, or one that is not an
        // action. The experts' actions are found here because the main form owns them.
        return dynamic_cast<vcl::TAction*>(ide_->MainForm().FindComponent(name));
    }
    // "Configuration..." clicked in the "Fernhold" menu, the dialog run by `script`.
    TModalResult Configure(TScript script) {
        // The script has to be queued before the click, since Click returns only after the dialog
        // has closed. A script may queue a further answer in the same way for a dialog it opens
        // itself.
        ui_.AnswerModal(std::move(script));
        vcl::TMenuItem* bar = ide_->MainMenu().Items();
        vcl::TMenuItem* item = nullptr;
        // The top-level menu is matched by component name and the entry by its caption. The loop
        // ends as soon as the entry is found.
        for (int i = 0; i < bar->Count() && !item; ++i)
            if (bar->Items(i)->Name() == "FernholdMenu") item = bar->Items(i)->Find("Configuration...");
        EXPECT_NE(item, nullptr);
        // The first record added after this point is the configuration dialog's own, even if the
        // script opens the shortcut dialog or help messages inside it. That is why the answer is
        // read at this index and not from the last record.
        size_t before = ui_.Records().size();
        item->Click();
        EXPECT_GT(ui_.Records().size(), before);
        return ui_.Records()[before].Answer;
    }
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        // The file is read afresh on each call, so a script can check the log between two steps.
        // If nothing has been written yet, the stream fails to open and the result is empty.
        std::ifstream in(logPath_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string& line) const {
        auto log = Log();
        // The whole line must match; a line that merely contains the text does not count.
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::vector<std::string> HelpShown() const {
        std::vector<std::string> titles;
        // Keeps the first line of each message as its title. For a message without a line break,
        // find gives npos and substr returns the whole text.
        for (const auto& r : ui_.Records())
            if (r.Kind == vcl::TRecordingUIDriver::TKind::ukShowMessage)
                titles.push_back(r.Text.substr(0, r.Text.find('\n')));
        return titles;
    }

    // Declared before ide_ and therefore destroyed after it, because the IDE works on this store
    // by reference.
    vcl::TMemoryRegistryStore store_;
    vcl::TRecordingUIDriver ui_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    std::string logPath_;
};

TEST_F(ConfigDialog, ListsTheExpertsAndShowsEachEnhancementsPageInRegistrationOrder) {
    // Shortcuts are stored as the decimal text of their code, so the readable form is converted
    // first.
    Store("ProbeOne", "ShortCut", std::to_string(vcl::TextToShortCut("Ctrl+Alt+N")));
    // Makes the second row start unchecked. The rows without a stored value show the defaults
    // instead: checked, and "None" as the shortcut.
    Store("ProbeTwo", "Active", "0");
    Store("ProbeEnhTwo", "Setting", "1");
    Start();
    EXPECT_EQ(Configure([&](vcl::TCustomForm& form) {
                  EXPECT_EQ(form.Caption(), "Fernhold Configuration");
                  // "Not Supported" marks an expert without an action, while "None" marks an
                  // action with no shortcut. "Probe One" and "probe one" are separate rows because
                  // names differ by case.
                  EXPECT_EQ(Rows(form),
                            (std::vector<std::string>{"[x] Probe One | Ctrl+Alt+N", "[ ] Probe Two | None",
                                                      "[x] Probe Plain | Not Supported", "[x] probe one | None"}));
                  EXPECT_EQ(Part<vcl::TPageControl>(form, "pgcConfig")->ActivePage(),
                            Part<vcl::TTabSheet>(form, "TabSheet1"));
                  // One page per enhancement, its form filling it, filled from the settings.
                  auto* pages = Part<vcl::TPageControl>(form, "pcIDE");
                  EXPECT_EQ(pages->PageCount(), 2);
                  EXPECT_EQ(pages->ActivePageIndex(), 0);
                  // The first page shows the default, since nothing was stored for it, and the
                  // second shows the stored 1.
                  const std::pair<const char*, bool> expected[] = {{"Probe", false}, {"Probe Two", true}};
                  // EXPECT does not stop the script, so the second bound keeps the index inside
                  // the two expected entries if more pages turn up.
                  for (int i = 0; i < pages->PageCount() && i < 2; ++i) {
                      vcl::TTabSheet* page = pages->Pages(i);
                      EXPECT_EQ(page->Caption(), expected[i].first);
                      EXPECT_EQ(page->ControlCount(), 1);
                      auto* settings = dynamic_cast<vcl::TCustomForm*>(page->Controls(0));
                      EXPECT_NE(settings, nullptr);
                      // The failure is already recorded; going on would dereference null.
                      if (!settings) continue;
                      // With the page as its owner, the form is freed together with the page.
                      EXPECT_EQ(settings->Owner(), page);
                      EXPECT_EQ(settings->Align(), vcl::alClient);
                      EXPECT_EQ(settings->BorderStyle(), vcl::bsNone);
                      EXPECT_EQ(settings->BorderIcons(), 0u);
                      EXPECT_TRUE(settings->Visible());
                      auto* box = dynamic_cast<vcl::TCheckBox*>(settings->Controls(0));
                      EXPECT_TRUE(box && box->Checked() == expected[i].second) << expected[i].first;
                  }
                  // The buttons follow the selected row: "Configure..." for an expert with a
                  // dialog of its own, "ShortCut" for one with an action.
                  auto* configure = Part<vcl::TButton>(form, "btnButton4");
                  auto* shortCut = Part<vcl::TButton>(form, "btnButton5");
                  EXPECT_EQ(configure->Caption(), "Configure...");
                  EXPECT_EQ(shortCut->Caption(), "ShortCut");
                  // No row is selected yet, and both buttons must be disabled in that state too.
                  vcl::Application->Idle();
                  EXPECT_FALSE(configure->Enabled());
                  EXPECT_FALSE(shortCut->Enabled());
                  // Row 2 is "Probe Plain", which has its own dialog but no action. Row 0 below is
                  // the opposite case, so each button is seen both enabled and disabled.
                  Select(form, 2);
                  EXPECT_TRUE(configure->Enabled());
                  EXPECT_FALSE(shortCut->Enabled());
                  Select(form, 0);
                  EXPECT_FALSE(configure->Enabled());
                  EXPECT_TRUE(shortCut->Enabled());
                  // A double click opens the expert's own dialog, and only where it has one.
                  Part<vcl::TListView>(form, "lvExperts")->DblClick();
                  // The double click went to row 0, which has no dialog. This has to be checked
                  // before row 2 is double-clicked, because that writes the very line looked for.
                  EXPECT_FALSE(Logged("configure ProbePlain"));
                  Select(form, 2);
                  Part<vcl::TListView>(form, "lvExperts")->DblClick();
                  EXPECT_TRUE(Logged("configure ProbePlain"));
                  // A wait cursor shown while the expert's dialog was opened must be gone by now.
                  EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
                  // Help tells the topic of the tab in front.
                  Part<vcl::TButton>(form, "btnHelp")->Click();
                  Part<vcl::TPageControl>(form, "pgcConfig")->SelectPage(Part<vcl::TTabSheet>(form, "TabSheet2"));
                  Part<vcl::TButton>(form, "btnHelp")->Click();
                  Part<vcl::TButton>(form, "btnButton2")->Click();
                  // Returns the result set by the button, so Configure reports what the click did
                  // and not a value chosen by the script.
                  return form.ModalResult();
              }),
              vcl::mrCancel);
    EXPECT_EQ(HelpShown(), (std::vector<std::string>{"Configuration: Experts", "Configuration: IDE Enhancements"}));
}

TEST_F(ConfigDialog, WithoutEnhancementsTheEnhancementsTabHoldsAnEmptyPageControl) {
    Start(ProductLibrary);
    EXPECT_EQ(Configure([&](vcl::TCustomForm& form) {
                  EXPECT_EQ(Rows(form),
                            (std::vector<std::string>{"[x] QuotedStr Expert | None", "[x] Prefix Expert | None",
                                                      "[x] RunNoDebug Expert | None", "[x] Comment Striper | None"}));
                  EXPECT_EQ(Part<vcl::TPageControl>(form, "pcIDE")->PageCount(), 0);
                  // With no pages there is no active one, so code that uses the active page has to
                  // cope with null.
                  EXPECT_EQ(Part<vcl::TPageControl>(form, "pcIDE")->ActivePage(), nullptr);
                  Part<vcl::TButton>(form, "btnOK")->Click();
                  return form.ModalResult();
              }),
              vcl::mrOk);
    // Nothing was stored before this test, so these values show that OK writes a row even when the
    // user left it alone.
    EXPECT_EQ(Stored("QuotedStrExpert", "ShortCut"), "0");
    EXPECT_EQ(Stored("CommentStriper", "Active"), "1");
}

TEST_F(ConfigDialog, OkAppliesAndStoresEveryRowAndEveryPage) {
    Store("ProbeOne", "ShortCut", std::to_string(vcl::TextToShortCut("Ctrl+Alt+N")));
    Start();
    EXPECT_EQ(Configure([&](vcl::TCustomForm& form) {
                  // Changes the row alone. The action is checked after the dialog has closed,
                  // because it is OK that applies the check mark.
                  Row(form, 1)->SetChecked(false);
                  // The shortcut dialog opens on the row's code; a bare key gets Alt.
                  Select(form, 0);
                  // Queued before "ShortCut" is clicked, since that click runs the inner dialog to
                  // its end before it returns.
                  ui_.AnswerModal([](vcl::TCustomForm& dialog) {
                      EXPECT_EQ(dialog.Caption(), "Define ShortCut");
                      auto* key = Part<vcl::THotKey>(dialog, "hkHotKey");
                      EXPECT_EQ(vcl::ShortCutToText(key->HotKey()), "Ctrl+Alt+N");
                      key->PressKeys('Q', 0);
                      Part<vcl::TButton>(dialog, "btnOK")->Click();
                      return dialog.ModalResult();
                  });
                  Part<vcl::TButton>(form, "btnButton5")->Click();
                  // The list shows the new shortcut as soon as the inner dialog closes, before OK
                  // applies it.
                  EXPECT_EQ(Rows(form)[0], "[x] Probe One | Alt+Q");
                  // The second enhancement's page is changed; the first is left as it is.
                  vcl::TTabSheet* page = Part<vcl::TPageControl>(form, "pcIDE")->Pages(1);
                  // The page holds the settings form as its first control, and that form holds the
                  // check box as its first. The test of the listed pages checks this layout with
                  // dynamic casts.
                  static_cast<vcl::TCheckBox*>(static_cast<vcl::TCustomForm*>(page->Controls(0))->Controls(0))
                      ->SetChecked(true);
                  Part<vcl::TButton>(form, "btnOK")->Click();
                  return form.ModalResult();
              }),
              vcl::mrOk);
    // Visibility of the action is how an inactive expert shows in the IDE.
    EXPECT_FALSE(Action("ProbeTwoAction")->Visible());
    EXPECT_EQ(vcl::ShortCutToText(Action("ProbeOneAction")->ShortCut()), "Alt+Q");
    // The shortcut record follows: the timer re-applies the new shortcut, not the old one.
    ide_->Application().AdvanceClock(10000);
    EXPECT_EQ(vcl::ShortCutToText(Action("ProbeOneAction")->ShortCut()), "Alt+Q");
    // The stored code is 32768 for Alt plus 81 for 'Q', so the value is "32849".
    EXPECT_EQ(Stored("ProbeOne", "ShortCut"), std::to_string(vcl::TextToShortCut("Alt+Q")));
    EXPECT_EQ(Stored("ProbeTwo", "Active"), "0");
    EXPECT_EQ(Stored("ProbePlain", "Active"), "1");
    // An untouched row without a shortcut is written as 0. The same goes for the untouched page
    // below, whose setting is stored as "0".
    EXPECT_EQ(Stored("ProbeLower", "ShortCut"), "0");
    EXPECT_EQ(Stored("ProbeEnh", "Setting"), "0");
    EXPECT_EQ(Stored("ProbeEnhTwo", "Setting"), "1");
    EXPECT_TRUE(Logged("save ProbeEnh from its page"));
    EXPECT_TRUE(Logged("save ProbeEnhTwo from its page"));
}

TEST_F(ConfigDialog, CancelChangesNothingInTheIDENorInTheStore) {
    Store("ProbeOne", "ShortCut", std::to_string(vcl::TextToShortCut("Ctrl+Alt+N")));
    Start();
    // Taken after Start, so whatever the add-in writes while loading belongs to the baseline and
    // cannot look like an effect of the dialog.
    const std::string before = StoreDump();
    EXPECT_EQ(Configure([&](vcl::TCustomForm& form) {
                  // Together with the cleared shortcut below, this leaves both kinds of row edits
                  // pending when the dialog is cancelled.
                  Row(form, 0)->SetChecked(false);
                  Select(form, 0);
                  ui_.AnswerModal([](vcl::TCustomForm& dialog) {
                      Part<vcl::THotKey>(dialog, "hkHotKey")->PressKeys(vcl::VK_BACK, 0);
                      Part<vcl::TButton>(dialog, "btnOK")->Click();
                      return dialog.ModalResult();
                  });
                  Part<vcl::TButton>(form, "btnButton5")->Click();
                  // The edits have reached the list, so the unchanged store and action below are
                  // the result of Cancel and not of edits that were never made.
                  EXPECT_EQ(Rows(form)[0], "[ ] Probe One | None");
                  Part<vcl::TButton>(form, "btnButton2")->Click();
                  return form.ModalResult();
              }),
              vcl::mrCancel);
    EXPECT_EQ(StoreDump(), before);
    EXPECT_TRUE(Action("ProbeOneAction")->Visible());
    EXPECT_EQ(vcl::ShortCutToText(Action("ProbeOneAction")->ShortCut()), "Ctrl+Alt+N");
    // With start position 0, rfind can match only at the beginning of the line, so this tests for
    // lines that start with "save".
    for (const std::string& line : Log()) EXPECT_EQ(line.rfind("save", 0), std::string::npos) << line;
}

// OK checks every row before it applies any: a check that fails raises, and nothing of
// the rows before it (nor after) is applied or stored; the dialog stays open.
TEST_F(ConfigDialog, OkRefusesAnActionWithoutAShortcutRecordAndTwoExpertsOfOneShortcut) {
    // Each case makes one change that the checks behind OK must reject, and gives the exact
    // message of the exception.
    const struct {
        const char* Case;
        std::function<void(headless::THeadlessIDE&, vcl::TCustomForm&)> Change;
        std::string Message;
    } cases[] = {
        {"an action renamed behind the add-in's back",
         [](headless::THeadlessIDE& ide, vcl::TCustomForm&) {
             // Shortcut records are looked up by action name, so after the renaming no record
             // matches "Renamed".
             dynamic_cast<vcl::TAction*>(ide.MainForm().FindComponent("ProbeLowerAction"))->SetName("Renamed");
         },
         // "无效的Action Name，无法找到对应的ShortCut" (invalid action name, cannot find the shortcut)
         "\xce\xde\xd0\xa7\xb5\xc4"
         "Action Name\xa3\xac\xce\xde\xb7\xa8\xd5\xd2\xb5\xbd\xb6\xd4\xd3\xa6\xb5\xc4ShortCut"},
        {"one shortcut for two experts",
         [this](headless::THeadlessIDE&, vcl::TCustomForm& form) {
             // Rows 1 and 3 are "Probe Two" and "probe one". The shortcut dialog accepts Ctrl+Q
             // both times; the clash is found when OK compares the rows.
             for (int row : {1, 3}) {
                 Select(form, row);
                 ui_.AnswerModal([](vcl::TCustomForm& dialog) {
                     Part<vcl::THotKey>(dialog, "hkHotKey")->PressKeys('Q', vcl::ssCtrl);
                     Part<vcl::TButton>(dialog, "btnOK")->Click();
                     return dialog.ModalResult();
                 });
                 Part<vcl::TButton>(form, "btnButton5")->Click();
             }
         },
         "The shortcut Ctrl+Q is given to both \"Probe Two\" and \"probe one\"; give one of them another shortcut."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // A new IDE for each case on the same store. Since a refused OK stores nothing, the second
        // case starts from the same settings as the first.
        Start();
        const std::string before = StoreDump();
        EXPECT_EQ(Configure([&](vcl::TCustomForm& form) {
                      // A valid change in the first row, ahead of the rows that fail. If rows were
                      // applied while they were being checked, "Probe One" would already be hidden
                      // when the exception comes.
                      Row(form, 0)->SetChecked(false);
                      c.Change(*ide_, form);
                      // The exception passes from the button's handler through Click to this
                      // script, so it can be caught here while the dialog is still open.
                      try {
                          Part<vcl::TButton>(form, "btnOK")->Click();
                          ADD_FAILURE() << "OK did not refuse";
                      } catch (const rtl::Exception& e) {
                          EXPECT_EQ(e.Message(), c.Message);
                      }
                      EXPECT_EQ(form.ModalResult(), vcl::mrNone);
                      // No button has set a result, so the script itself ends the modal run.
                      return vcl::mrCancel;
                  }),
                  vcl::mrCancel);
        EXPECT_EQ(StoreDump(), before);
        EXPECT_TRUE(Action("ProbeOneAction")->Visible());
        // The enhancement pages must not be saved either when a row is refused.
        EXPECT_FALSE(Logged("save ProbeEnh from its page"));
        // Ends this IDE before the next case starts another one.
        ide_.reset();
    }
}

TEST_F(ConfigDialog, TheShortcutDialogRefusesBareKeysAndShiftAloneAndCanClearTheShortcut) {
    Store("ProbeOne", "ShortCut", std::to_string(vcl::TextToShortCut("Ctrl+Alt+N")));
    Start();
    // The presses run in order within one configuration dialog, and each starts from the row the
    // one before left. The cancelled Ctrl+F5 therefore expects the earlier "Shift+Ctrl+K", and the
    // last press clears that same shortcut.
    const struct {
        uint16_t Key;
        vcl::TShiftState Shift;
        bool Ok;
        const char* Row;
    } presses[] = {
        {'K', 0, true, "Alt+K"},             // a bare key: Alt instead
        {'K', vcl::ssShift, true, "Alt+K"},  // Shift alone: Alt instead
        {'K', vcl::ssShift | vcl::ssCtrl, true, "Shift+Ctrl+K"},
        {vcl::VK_F5, vcl::ssCtrl, false, "Shift+Ctrl+K"},  // cancelled: the row stays
        {vcl::VK_BACK, 0, true, "None"},                   // Backspace clears it
    };
    Configure([&](vcl::TCustomForm& form) {
        Select(form, 0);
        for (const auto& p : presses) {
            // Capturing p by reference is fine because the click below runs this script to its end
            // within the same pass of the loop.
            ui_.AnswerModal([&](vcl::TCustomForm& dialog) {
                Part<vcl::THotKey>(dialog, "hkHotKey")->PressKeys(p.Key, p.Shift);
                Part<vcl::TButton>(dialog, p.Ok ? "btnOK" : "btnCancel")->Click();
                return dialog.ModalResult();
            });
            Part<vcl::TButton>(form, "btnButton5")->Click();
            EXPECT_EQ(Rows(form)[0], std::string("[x] Probe One | ") + p.Row) << p.Row;
        }
        Part<vcl::TButton>(form, "btnOK")->Click();
        return form.ModalResult();
    });
    // Code 0 means no shortcut. It replaces the Ctrl+Alt+N that was loaded at the start, both in
    // the action and in the store.
    EXPECT_EQ(Action("ProbeOneAction")->ShortCut(), 0);
    EXPECT_EQ(Stored("ProbeOne", "ShortCut"), "0");
}

// ---- in this process: the framework's code linked into the test ------------------------------

class ConfigInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the driver is there before a dialog can open, and the IDE must exist
        // before its services are published. The framework is initialized last, once its host is
        // reachable.
        vcl::SetUIDriver(&ui_);
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        fh::BorlandIDEServices =
            rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide_->Services()));
        fh::FHExpertInitialization();
    }
    void TearDown() override {
        // Undoes SetUp in reverse. The framework releases its experts while the IDE still exists,
        // and the services pointer is dropped before the object behind it goes.
        fh::FHExpertFinalization();
        fh::BorlandIDEServices = nullptr;
        ide_.reset();
        vcl::SetUIDriver(nullptr);
    }

    vcl::TMemoryRegistryStore store_;
    vcl::TRecordingUIDriver ui_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
};

TEST_F(ConfigInProcess, AnEnhancementForgetsThePageTheDialogFreed) {
    // The raw pointer is kept to look inside the probe. It does not own it: the counted reference
    // handed to the registry keeps the probe alive beyond the block below.
    auto* probe = new probes::TProbeEnhExpert();
    fh::RegisterEnhExpert(rtl::IPtr<rtl::IInterface>(static_cast<fh::IFHEWizard*>(probe)));
    {
        // The wizard lives for the block only, so it is gone before TearDown finalizes the
        // framework.
        rtl::IPtr<fh::TFHExperts> wizard(new fh::TFHExperts());
        vcl::TCustomForm* shown = nullptr;
        ui_.AnswerModal([&](vcl::TCustomForm&) {
            // Taken while the dialog is open, to prove that a page did exist before its pointer is
            // expected to be null again.
            shown = probe->Page();
            return vcl::mrCancel;
        });
        // Runs the dialog directly, without the menu, and returns once the dialog and its pages
        // have been freed.
        wizard->Manager()->ShowConfig(nullptr);
        EXPECT_NE(shown, nullptr);
        EXPECT_EQ(probe->Page(), nullptr);
        // Saving without the dialog reads no freed page: the setting is saved as it stands.
        probe->SaveSettings();
        vcl::TRegIniFile ini(fh::SettingsRootKey());
        // The default passed is true, so reading false proves that a value was really written.
        EXPECT_FALSE(ini.ReadBool("ProbeEnh", "Setting", true));
    }
}

TEST_F(ConfigInProcess, TheDialogExistsOnlyWhileTheWizardRuns) {
    try {
        // No TFHExperts has been made in this test, so GlobalExperts is null and the constructor's
        // assertion raises before a dialog exists.
        fh::TFormConfig dialog(vcl::Application);
        ADD_FAILURE() << "made without the wizard";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(), "GlobalExperts<>nil");
    }
}

TEST(UILib, FindsFormsMenuItemsAndActionsAndEmbedsAFormInAPage) {
    vcl::TForm owner(nullptr);
    auto* menu = new vcl::TPopupMenu(&owner);
    // Gives items named "First", "Second" and "firstLower" with the tags 0, 444 and 0. "Deep" with
    // tag 555 is added later below the first of them.
    for (const char* name : {"First", "Second", "first"}) {
        auto* item = new vcl::TMenuItem(menu);
        item->SetName(std::string(name) + (std::string(name) == "first" ? "Lower" : ""));
        item->SetTag(std::string(name) == "Second" ? 444 : 0);
        menu->Items()->Add(item);
    }
    auto* sub = new vcl::TMenuItem(menu);
    sub->SetName("Deep");
    sub->SetTag(555);
    menu->Items()->Items(0)->Add(sub);
    EXPECT_EQ(fh::FindMenuItemByName(menu, "Second"), menu->Items()->Items(1));
    EXPECT_EQ(fh::FindMenuItemByName(menu, "second"), nullptr);  // with case
    EXPECT_EQ(fh::FindMenuItemByName(menu, "Deep"), nullptr);    // top level only
    EXPECT_EQ(fh::FindMenuItemByName(nullptr, "Second"), nullptr);
    EXPECT_EQ(fh::FindMenuItemByTag(menu, 444), menu->Items()->Items(1));
    // Two items carry tag 0, and the first one in menu order is returned.
    EXPECT_EQ(fh::FindMenuItemByTag(menu, 0), menu->Items()->Items(0));
    EXPECT_EQ(fh::FindMenuItemByTag(menu, 555), nullptr);

    auto* list = new vcl::TActionList(&owner);
    auto* action = new vcl::TAction(&owner);
    action->SetName("EditSelectAllCommand");
    // The lookup goes through the action list, so the action must be in it; being owned by the
    // form is not enough.
    action->SetActionList(list);
    EXPECT_EQ(fh::FindActionByName(list, "EditSelectAllCommand"), action);
    EXPECT_EQ(fh::FindActionByName(list, "editselectallcommand"), nullptr);

    // Checked before an instance exists, so that the dialog found below can only be the one
    // created next.
    EXPECT_EQ(fh::FindFormByClass(fh::TFormShortCut::StaticClass()), nullptr);
    auto* dialog = new fh::TFormShortCut(&owner);
    EXPECT_EQ(fh::FindFormByClass(fh::TFormShortCut::StaticClass()), dialog);
    EXPECT_EQ(fh::FindFormByClass(vcl::TForm::StaticClass()), &owner);  // in the screen's order, derived classes too

    // A form embedded without alignment moves by the page's client origin and keeps its size;
    // shown in the page, it runs OnShow but does not come to the screen's front.
    auto* pages = new vcl::TPageControl(&owner);
    auto* page = new vcl::TTabSheet(&owner);
    page->SetPageControl(pages);
    auto* settings = new vcl::TForm(page);
    // SetBounds takes left, top, width and height, while the rectangle checked below has right and
    // bottom edges: 5 + 70 = 75 and 6 + 80 = 86.
    settings->SetBounds(5, 6, 70, 80);
    settings->SetAutoScroll(false);
    // Remembered so that the embedding can be shown to leave the active form as it was.
    vcl::TCustomForm* front = vcl::Screen->ActiveForm();
    fh::EmbedFormInSheet(page, settings, vcl::alNone, true);
    EXPECT_EQ(settings->Parent(), page);
    EXPECT_EQ(settings->BoundsRect(), vcl::Rect(5, 6, 75, 86));
    EXPECT_EQ(settings->Align(), vcl::alNone);
    EXPECT_FALSE(settings->AutoScroll());
    EXPECT_TRUE(settings->Visible());
    EXPECT_EQ(vcl::Screen->ActiveForm(), front);

    // The reference does not own the form. It is told when the component is destroyed and then
    // reads null, where a plain pointer would dangle.
    fh::TComponentRef<vcl::TForm> ref;
    ref.Set(settings);
    EXPECT_EQ(ref.Get(), settings);
    delete page;  // frees the form it owns
    EXPECT_EQ(ref.Get(), nullptr);
}

}  // namespace
