// The IDE's "Save As" of a unit with a form: the files under the new name, the renamed
// unit header, the overwrite check, the notifications, the module services and the
// project following the new name.
#include <algorithm>
#include <string>
#include <vector>

#include "../headless/EditorsFixture.h"
#include "headless/designer/FormEditor.h"
#include "headless/modules/EditView.h"
#include "headless/projects/Projects.h"
#include "ide/host/NotifierObject.h"
#include "platform/BinaryForms.h"
#include "platform/Dialogs.h"

namespace {

using Log = std::vector<std::string>;

// A notifier of the module, of the form, or of both (as the prefix expert's is).
class TRenameLog : public ota::TNotifierObject,
                   public virtual ota::IOTAModuleNotifier,
                   public virtual ota::IOTAFormNotifier {
public:
    // What CheckOverwrite does: answers true, answers false, or throws instead of answering. The
    // overwrite test pairs these on two notifiers of one module.
    enum TAnswer { aYes, aNo, aRaise };
    // The log is kept by reference, the folder and tag by value. The log must therefore outlive
    // each module or form that still holds the notifier; the fixture closes its modules before its
    // log_ goes away.
    TRenameLog(std::string tag, Log& log, const std::string& folder, TAnswer answer = aYes)
        : tag_(std::move(tag)), log_(log), folder_(folder), answer_(answer) {}
    void BeforeSave() override { Add("BeforeSave"); }
    void AfterSave() override { Add("AfterSave"); }
    bool CheckOverwrite() override {
        // The call is logged before the answer is given, so a notifier that throws still leaves
        // its entry and the test can tell that it was asked.
        Add("CheckOverwrite");
        if (answer_ == aRaise) throw rtl::Exception("no answer");
        return answer_ == aYes;
    }
    void ModuleRenamed(const std::string& newName) override {
        // rfind(folder_, 0) == 0 holds just when the name starts with the folder. The folder is
        // replaced by a fixed mark, so the expected logs do not depend on where the test runs:
        // folder "/tmp/x" and name "/tmp/x/Find.pas" give "<dir>/Find.pas". A name elsewhere is
        // logged whole.
        Add("ModuleRenamed " + (newName.rfind(folder_, 0) == 0 ? "<dir>" + newName.substr(folder_.size()) : newName));
    }
    void FormSaving() override { Add("FormSaving"); }
    // This event and ComponentRenamed leave no entry, so the tests that compare the whole log see
    // the saving and renaming calls alone.
    void FormActivated() override {}
    void ComponentRenamed(ota::TOTAHandle, const std::string&, const std::string&) override {}

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        // Both notifier interfaces are answered before the base class is asked, so one object can
        // be registered with the module and with its form at the same time.
        return rtl::QueryAs<ota::IOTAModuleNotifier, ota::IOTAFormNotifier>(this, iid, obj) ||
               ota::TNotifierObject::GetInterface(iid, obj);
    }

private:
    void Add(const std::string& what) { log_.push_back(tag_ + " " + what); }
    std::string tag_;
    Log& log_;
    std::string folder_;
    TAnswer answer_;
};

// The comment ahead of the uses clause repeats the entry of Main word for word. A rename that
// replaced the first matching text instead of the entry in the clause would change the comment and
// fail the comparison below.
const char* const ProjectSource =
    "program Proj;\n\n{ Main in 'Main.pas' is its main form }\nuses\n  Forms,\n  Main in 'Main.pas' {MainForm},\n"
    "  Other in 'Other.pas';\n\nbegin\nend.\n";
// The first line holds "unit Main;" inside a comment, ahead of the real header. Checks that look
// for the header search for "\nunit Main;", which the comment does not match because a brace and a
// space come before its "unit".
const char* const MainSource =
    "{ unit Main; was its first name }\nunit Main;\n\ninterface\n\ntype\n  TMainForm = class(TForm)\n"
    "    Button1: TButton;\n  end;\n\nimplementation\n\nend.\n";
// One component, so a TEdit dropped by a test becomes the second child, Edit1. Tests that leave
// the form alone compare the saved file with this exact text.
const char* const MainDesign = "object MainForm: TMainForm\n  object Button1: TButton\n  end\nend\n";

class SaveAsTest : public EditorsTest {
protected:
    SaveAsTest() { vcl::SetUIDriver(&ui_); }
    ~SaveAsTest() override {
        // The modules go first, while ui_ and log_ still exist, since notifiers left on them refer
        // to log_. The driver is taken out next because it points to ui_, a member about to be
        // destroyed.
        Modules().CloseAll();
        vcl::SetUIDriver(nullptr);
    }
    // Writes the project (its form text or `design`) and opens it.
    void OpenProject(const std::string& design = MainDesign) {
        // The files are written anew on each call, so a test that opens the project several times
        // in a loop starts each round from the same texts.
        folder_.Write("Proj.dpr", ProjectSource);
        folder_.Write("Main.pas", MainSource);
        folder_.Write("Main.dfm", design);
        folder_.Write("Other.pas", "unit Other;\ninterface\nimplementation\nend.\n");
        project_ = dynamic_cast<headless::TProject*>(Modules().Open(folder_.Path() + "/Proj.dpr").get());
        // The ASSERT macros need a function that returns void, so this helper hands over its
        // results in project_, main_ and form_.
        ASSERT_NE(project_, nullptr);
        // Just the project is opened by name; the module of Main.pas is then expected among the
        // open ones. The pointers kept here are plain ones and are valid until the modules are
        // closed.
        main_ = Modules().Find(Path("Main.pas"));
        ASSERT_NE(main_, nullptr);
        form_ = dynamic_cast<headless::TFormEditor*>(main_->FormEditor().get());
        ASSERT_NE(form_, nullptr);
    }
    std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }
    rtl::IPtr<TRenameLog> Notifier(const std::string& tag, TRenameLog::TAnswer answer = TRenameLog::aYes) {
        return rtl::IPtr<TRenameLog>(new TRenameLog(tag, log_, folder_.Path(), answer));
    }
    void OnModule(const rtl::IPtr<TRenameLog>& n) { main_->AddNotifier(rtl::IPtr<ota::IOTAModuleNotifier>(n.get())); }
    void OnForm(const rtl::IPtr<TRenameLog>& n) { form_->AddNotifier(rtl::IPtr<ota::IOTAFormNotifier>(n.get())); }

    vcl::TRecordingUIDriver ui_;
    headless::TProject* project_ = nullptr;
    headless::TModule* main_ = nullptr;
    headless::TFormEditor* form_ = nullptr;
    Log log_;
};

TEST_F(SaveAsTest, WritesTheUnitAndItsFormUnderTheNewNameAndTheIDEFollows) {
    OpenProject();
    form_->DropComponent("TEdit");  // changes of the buffer and the form not saved yet
    // The name has no extension: the unit goes to Find.pas and the form to Find.dfm beside it.
    ASSERT_TRUE(main_->SaveAs(Path("Find")));

    // The new files: the header renamed (not the comment), the changes in them.
    EXPECT_EQ(folder_.Read("Find.pas"),
              "{ unit Main; was its first name }\nunit Find;\n\ninterface\n\ntype\n  TMainForm = class(TForm)\n"
              "    Button1: TButton;\n    Edit1: TEdit;\n  end;\n\nimplementation\n\nend.\n");
    // The form is read back through the parser, so the check is about the components and their
    // order, not the layout of the text.
    rtl::TDfmObject saved = rtl::ParseTextForm(folder_.Read("Find.dfm"), "Find.dfm");
    ASSERT_EQ(saved.Children.size(), 2u);
    EXPECT_EQ(saved.Children[1].Name, "Edit1");
    // The old files stay as they were.
    EXPECT_EQ(folder_.Read("Main.pas"), MainSource);
    EXPECT_EQ(folder_.Read("Main.dfm"), MainDesign);

    EXPECT_EQ(main_->GetFileName(), Path("Find.pas"));
    EXPECT_EQ(main_->SourceEditor()->GetFileName(), Path("Find.pas"));
    EXPECT_EQ(form_->GetFileName(), Path("Find.dfm"));
    EXPECT_FALSE(main_->Modified());
    // The module is found by its unit or its form file, and "FIND.DFM" shows that letter case does
    // not matter. The old names must find nothing, or a later open of Main.pas would get the
    // renamed module.
    for (const char* name : {"Find.pas", "FIND.DFM"})
        EXPECT_EQ(Modules().FindModule(Path(name)).get(), static_cast<ota::IOTAModule*>(main_)) << name;
    for (const char* name : {"Main.pas", "Main.dfm"}) EXPECT_FALSE(Modules().FindModule(Path(name))) << name;
    const std::vector<std::string>& tabs = Modules().FrontEditWindow().TabControl()->Tabs();
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Find"), tabs.end());
    EXPECT_EQ(std::find(tabs.begin(), tabs.end(), "Main"), tabs.end());

    // The project lists the unit under its new name, in memory and in its buffer.
    EXPECT_EQ(project_->Source().Units[0].Name, "Find");
    EXPECT_EQ(project_->GetModule(1)->GetFileName(), Path("Find.pas"));
    EXPECT_EQ(project_->GetModule(1)->OpenModule().get(), static_cast<ota::IOTAModule*>(main_));
    // One entry changes: its name and file are new, while its {MainForm} note, the entry of Other
    // and the comment that quotes the old entry stay.
    EXPECT_EQ(project_->SourceEditor()->Text(),
              "program Proj;\n\n{ Main in 'Main.pas' is its main form }\nuses\n  Forms,\n"
              "  Find in 'Find.pas' {MainForm},\n  Other in 'Other.pas';\n\nbegin\nend.\n");
    EXPECT_TRUE(project_->SourceEditor()->Modified());
    EXPECT_EQ(folder_.Read("Proj.dpr"), ProjectSource);  // nothing written

    // The header's rename is an undo step of the buffer.
    ASSERT_TRUE(main_->SourceEditor()->Undo());
    EXPECT_NE(main_->SourceEditor()->Text().find("\nunit Main;"), std::string::npos);
    EXPECT_TRUE(main_->Modified());
}

TEST_F(SaveAsTest, AUnitSavedInAnotherFolderIsListedWithItsPathFromTheProject) {
    OpenProject();
    fs::create_directories(Path("forms"));
    ASSERT_TRUE(main_->SaveAs(Path("forms/Find")));
    EXPECT_TRUE(rtl::FileExists(Path("forms/Find.dfm")));
    // The parsed project keeps the full path, while its text has the path relative to the
    // project's folder, written with a backslash (doubled here just for the C++ literal).
    EXPECT_EQ(project_->Source().Units[0].FileName, Path("forms/Find.pas"));
    EXPECT_NE(project_->SourceEditor()->Text().find("  Find in 'forms\\Find.pas' {MainForm},\n"), std::string::npos)
        << project_->SourceEditor()->Text();
}

TEST_F(SaveAsTest, ModuleNotifiersHearTheNewUnitName) {
    OpenProject();
    // Kept in a variable because the same object is registered twice, once with the module and
    // once with the form.
    rtl::IPtr<TRenameLog> both = Notifier("B");
    OnModule(Notifier("M"));
    OnModule(both);
    OnForm(both);
    OnForm(Notifier("F"));
    ASSERT_TRUE(main_->SaveAs(Path("Find.txt")));  // the unit's extension stays
    // Notifiers are called in the order they were added, one stage after the other: BeforeSave,
    // FormSaving, AfterSave, then ModuleRenamed with the unit's new path. B hears the module's
    // events and the form's once each. No CheckOverwrite appears, as neither target file exists.
    EXPECT_EQ(log_, (Log{"M BeforeSave", "B BeforeSave", "B FormSaving", "F FormSaving", "M AfterSave", "B AfterSave",
                         "M ModuleRenamed <dir>/Find.pas", "B ModuleRenamed <dir>/Find.pas"}));
    EXPECT_FALSE(rtl::FileExists(Path("Find.txt")));
}

TEST_F(SaveAsTest, TheSameNameAgainIsAPlainSave) {
    OpenProject();
    OnModule(Notifier("M"));
    form_->DropComponent("TEdit");
    ASSERT_TRUE(main_->SaveAs(Path("Main.pas")));
    // The target exists, yet nobody is asked about overwriting it and no rename is announced,
    // because it is the module's own file.
    EXPECT_EQ(log_, (Log{"M BeforeSave", "M AfterSave"}));
    EXPECT_NE(folder_.Read("Main.pas").find("    Edit1: TEdit;"), std::string::npos);
    EXPECT_NE(folder_.Read("Main.dfm").find("object Edit1: TEdit"), std::string::npos);
    EXPECT_FALSE(main_->Modified());
}

TEST_F(SaveAsTest, AnExistingFileIsOverwrittenOnlyWhenEveryModuleNotifierAgrees) {
    // Each row puts one of the two target files in place and gives the answers of two notifiers.
    // Either file alone is enough for the question, and one answer other than yes is enough to
    // stop the save.
    struct {
        const char* Existing;
        TRenameLog::TAnswer First, Second;
        bool Saved;
    } cases[] = {
        {"Find.pas", TRenameLog::aYes, TRenameLog::aNo, false},
        {"Find.dfm", TRenameLog::aNo, TRenameLog::aYes, false},
        {"Find.pas", TRenameLog::aYes, TRenameLog::aRaise, false},  // no answer is no consent
        {"Find.dfm", TRenameLog::aYes, TRenameLog::aYes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Existing) + " " + std::to_string(c.First) + std::to_string(c.Second));
        // The round before left files here, "keep" or a saved unit. Both go, so that just the file
        // of this row exists; fs::remove accepts a missing file.
        fs::remove(Path("Find.pas"));
        fs::remove(Path("Find.dfm"));
        folder_.Write(c.Existing, "keep");
        OpenProject();
        OnModule(Notifier("M1", c.First));
        OnModule(Notifier("M2", c.Second));
        // The log and the records belong to the fixture and last through all rounds. They are
        // emptied so that the counts below cover this SaveAs alone.
        log_.clear();
        ui_.Clear();
        EXPECT_EQ(main_->SaveAs(Path("Find")), c.Saved);
        // Guards the range below, which would run past the end of a shorter log.
        ASSERT_GE(log_.size(), 2u);
        // The second notifier is asked even after the first has refused: the row with aNo and aYes
        // still has both entries.
        EXPECT_EQ(Log(log_.begin(), log_.begin() + 2), (Log{"M1 CheckOverwrite", "M2 CheckOverwrite"}));
        // The exception does not leave SaveAs: the call returns false and the message goes to the
        // UI driver.
        if (c.Second == TRenameLog::aRaise) {
            ASSERT_EQ(ui_.Records().size(), 1u);  // the error is reported
            EXPECT_EQ(ui_.Records()[0].Text, "no answer");
        }
        if (c.Saved) {
            EXPECT_NE(folder_.Read("Find.pas").find("unit Find;"), std::string::npos);
            EXPECT_EQ(folder_.Read("Find.dfm"), MainDesign);
            EXPECT_EQ(main_->GetFileName(), Path("Find.pas"));
        } else {
            EXPECT_EQ(log_.size(), 2u);  // nothing saved, nothing renamed
            EXPECT_EQ(folder_.Read(c.Existing), "keep");
            // The target that did not exist must not appear either: with Find.pas in place,
            // Find.dfm is looked for, and the other way round.
            EXPECT_FALSE(rtl::FileExists(Path(std::string(c.Existing) == "Find.pas" ? "Find.dfm" : "Find.pas")));
            EXPECT_EQ(Modules().FindModule(Path("Main.pas")).get(), static_cast<ota::IOTAModule*>(main_));
            EXPECT_EQ(project_->Source().Units[0].Name, "Main");
            EXPECT_EQ(project_->SourceEditor()->Text(), ProjectSource);
        }
        Modules().CloseAll();
    }
}

TEST_F(SaveAsTest, ABinaryFormIsSavedBinary) {
    const rtl::TDfmObject design = rtl::ParseTextForm(MainDesign, "Main.txt");
    for (bool header : {true, false}) {
        SCOPED_TRACE(header);
        // Two binary layouts: WriteBinaryForm's starts with the byte 0xFF, WriteBinaryStream's
        // does not. The save has to keep the one it was opened from, which the first byte tells.
        OpenProject(header ? rtl::WriteBinaryForm(design) : rtl::WriteBinaryStream(design));
        ASSERT_TRUE(form_->Binary());
        // Each round saves under a name of its own, so the second does not run into the files of
        // the first.
        ASSERT_TRUE(main_->SaveAs(Path(header ? "Find" : "Seek")));
        const std::string saved = folder_.Read(header ? "Find.dfm" : "Seek.dfm");
        EXPECT_TRUE(rtl::IsBinaryForm(saved));
        EXPECT_EQ(static_cast<unsigned char>(saved[0]) == 0xFF, header);  // in the form it was read
        EXPECT_EQ(rtl::ParseFormFile(saved, "Find.dfm").Children.at(0).Name, "Button1");
        Modules().CloseAll();
    }
}

TEST_F(SaveAsTest, AFormTheDesignerCouldNotReadGoesAlongAsItIs) {
    // The string after Caption is never closed, so the text cannot be parsed. SaveAs must carry it
    // over character for character instead of writing out a form that was not loaded.
    OpenProject("object MainForm: TMainForm\n  Caption = 'x\n");
    ASSERT_NE(form_->LoadError(), "");
    ASSERT_TRUE(main_->SaveAs(Path("Find")));
    EXPECT_EQ(folder_.Read("Find.dfm"), "object MainForm: TMainForm\n  Caption = 'x\n");
    EXPECT_EQ(form_->GetFileName(), Path("Find.dfm"));
}

TEST_F(SaveAsTest, NamesThatCannotBeTheUnitsAreRefused) {
    OpenProject();
    rtl::IPtr<TRenameLog> n = Notifier("M");
    OnModule(n);
    // A hyphen, a leading digit, the name of the project's other unit and the project's own file.
    // Each is refused with an exception, not with a false result as a declined overwrite is.
    for (const char* name : {"My-Unit", "1st", "Other", "Proj.dpr"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(main_->SaveAs(Path(name)), rtl::Exception);
    }
    EXPECT_THROW(project_->SaveAs(Path("Proj2")), rtl::Exception);  // a project is no unit
    // An empty log shows that the names are checked before a notifier hears of the save.
    EXPECT_EQ(log_, Log{});
    EXPECT_EQ(main_->GetFileName(), Path("Main.pas"));
    // The four files OpenProject wrote and nothing else: a refused save leaves no new file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 4);
}

}  // namespace

// ---- the module's saves: a unit and its form as one whole --------------------------------

namespace {

class ModuleSaveTest : public SaveAsTest {
protected:
    // Renaming the component changes the form and the field in the unit's buffer together. Both
    // must be modified, or the tests below could not tell a save of the whole from a save of one
    // half.
    void RenameButton() {
        rtl::TComponent* button = form_->Root()->FindComponent("Button1");
        ASSERT_NE(button, nullptr);
        form_->RenameComponent(button, "btnButton1");
        ASSERT_TRUE(main_->SourceEditor()->Modified());
        ASSERT_TRUE(form_->Modified());
    }
    // The saved form read again: the names of its components.
    std::vector<std::string> SavedComponents() const {
        rtl::TDfmObject design = rtl::ParseFormFile(folder_.Read("Main.dfm"), "Main.dfm");
        std::vector<std::string> names;
        for (const rtl::TDfmObject& child : design.Children) names.push_back(child.Name);
        return names;
    }
};

TEST_F(ModuleSaveTest, AUnitThatCannotBeWrittenLeavesItsFormUnwrittenToo) {
    OpenProject();
    RenameButton();
    // Without write permission the unit's file cannot be written, while the form's file still
    // could be. That makes a half-done save visible.
    ASSERT_EQ(chmod(Path("Main.pas").c_str(), 0444), 0);
    try {
        Modules().SaveModule(*main_);
        ADD_FAILURE() << "a read-only unit was saved";
    } catch (const rtl::EWriteError& e) {
        // Just the start of the message is compared; what follows the colon is left open.
        EXPECT_EQ(e.Message().rfind("Cannot write file " + Path("Main.pas") + ": ", 0), 0u) << e.Message();
    }
    EXPECT_EQ(folder_.Read("Main.dfm"), MainDesign);
    EXPECT_EQ(folder_.Read("Main.pas"), MainSource);
    // The form still counts as modified, so the save can be repeated once the file is writable.
    EXPECT_TRUE(form_->Modified());

    ASSERT_EQ(chmod(Path("Main.pas").c_str(), 0644), 0);
    // SaveModule returns the files it wrote, the form before the unit. A second call with no
    // change in between returns an empty list.
    EXPECT_EQ(Modules().SaveModule(*main_), (std::vector<std::string>{Path("Main.dfm"), Path("Main.pas")}));
    EXPECT_EQ(SavedComponents(), std::vector<std::string>{"btnButton1"});
    EXPECT_NE(folder_.Read("Main.pas").find("    btnButton1: TButton;"), std::string::npos);
    EXPECT_FALSE(main_->Modified());
    EXPECT_TRUE(Modules().SaveModule(*main_).empty());  // nothing changed since
}

TEST_F(ModuleSaveTest, AFileChangedOutsideTheIDEIsOverwrittenOnlyWhenTheUserSaysSo) {
    OpenProject();
    RenameButton();
    const std::string outside = std::string(MainSource) + "// a line added outside the IDE\n";
    folder_.Write("Main.pas", outside);
    // The unit's save takes its changed form along; the default answer is No.
    try {
        // Just the source editor is passed, yet the refusal must hold for the form too: Main.dfm
        // is compared with its old text below.
        Modules().Save(rtl::IPtr<ota::IOTASourceEditor>(main_->SourceEditor()));
        ADD_FAILURE() << "the change made outside the IDE was overwritten";
    } catch (const rtl::EWriteError& e) {
        EXPECT_EQ(e.Message(), "Cannot write file " + Path("Main.pas") +
                                   ": it has been modified outside the IDE since it was read (not saved)");
    }
    ASSERT_EQ(ui_.Records().size(), 1u);
    EXPECT_NE(ui_.Records()[0].Text.find(Path("Main.pas") + " has been modified outside the IDE"), std::string::npos);
    EXPECT_EQ(folder_.Read("Main.pas"), outside);
    EXPECT_EQ(folder_.Read("Main.dfm"), MainDesign);

    // Sets the answer for the coming question; the one before had none set and fell back to No.
    ui_.Answer(win::IDYES);
    Modules().Save(rtl::IPtr<ota::IOTASourceEditor>(main_->SourceEditor()));
    EXPECT_EQ(folder_.Read("Main.pas").find("added outside"), std::string::npos);
    EXPECT_NE(folder_.Read("Main.pas").find("    btnButton1: TButton;"), std::string::npos);
    EXPECT_EQ(SavedComponents(), std::vector<std::string>{"btnButton1"});
    // What the IDE saved is the version it knows now: no question the next time.
    form_->DropComponent("TEdit");
    Modules().SaveModule(*main_);
    // Two questions in all: the one declined and the one answered with yes. The third save adds
    // none.
    EXPECT_EQ(ui_.Records().size(), 2u);
    EXPECT_EQ(SavedComponents(), (std::vector<std::string>{"btnButton1", "Edit1"}));
}

}  // namespace
