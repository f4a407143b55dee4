// The headless IDE's form designer on the example notepad: form editors of the open
// units, components, and the notifications and source edits of drop, rename and delete.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../headless/EditorsFixture.h"
#include "headless/designer/FormEditor.h"
#include "ide/host/NotifierObject.h"
#include "platform/BinaryForms.h"
#include "platform/StdCtrls.h"
#include "platform/TypInfo.h"

namespace {

using Log = std::vector<std::string>;

// Drives form editors through opening, dropping, renaming, deleting and saving, and checks the
// live components, the unit's source, the saved form files and the order of notifications. The
// fixture opens a private copy of the example project and attaches a form logger and a module
// logger, which append to one shared vector, so a test can compare the whole sequence of events.
// Tests clear that vector between steps when they need a fresh sequence. The tests outside the
// fixture write small form files of their own and open them in a separate IDE instance, for
// unknown classes, references, unreadable files and binary files.
class TFormLog : public ota::TNotifierObject, public virtual ota::IOTAFormNotifier {
public:
    explicit TFormLog(Log& log) : log_(log) {}
    void Modified() override { log_.push_back("form modified"); }
    void FormActivated() override {}
    void FormSaving() override { log_.push_back("saving"); }
    void ComponentRenamed(ota::TOTAHandle h, const std::string& oldName, const std::string& newName) override {
        // A null handle adds a suffix to the entry. The expected strings have no suffix, so each
        // comparison also proves that the notifier was given a handle, even for a component being
        // deleted.
        log_.push_back("renamed '" + oldName + "' -> '" + newName + "'" + (h ? "" : " (no handle)"));
    }

protected:
    // Answers for the form notifier interface first and leaves the other interfaces to the base
    // class, so the object can still be queried for what the base supports.
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAFormNotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
    }

private:
    // Borrowed from the fixture, not owned. Both loggers refer to the same vector, and that puts
    // form and module events into one sequence.
    Log& log_;
};

// Records the module's side of a change in the vector the form logger uses, so a test sees that
// the module reports after its form.
class TModuleLog : public ota::TNotifierObject, public virtual ota::IOTAModuleNotifier {
public:
    explicit TModuleLog(Log& log) : log_(log) {}
    void Modified() override { log_.push_back("module modified"); }
    bool CheckOverwrite() override { return true; }
    void ModuleRenamed(const std::string&) override {}

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAModuleNotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
    }

private:
    Log& log_;
};

class DesignerTest : public EditorsTest {
protected:
    // The order matters: the files must be copied before the project opens, and the project must
    // be open before Find can return the module of Main.pas.
    DesignerTest() {
        // The tests save forms, so they work on a copy and leave the example itself unchanged. The
        // iterator does not descend, and copy_file throws on a directory, so the example folder
        // has to stay flat.
        for (const auto& e : fs::directory_iterator(std::string(FH_SOURCE_DIR) + "/examples/Notepad"))
            fs::copy_file(e.path(), fs::path(folder_.Path()) / e.path().filename());
        Modules().Open(folder_.Path() + "/Notepad.dpr");
        main_ = Modules().Find(folder_.Path() + "/Main.pas");
        // A raw pointer that holds no reference: the smart pointer from FormEditor() is gone after
        // this statement, so form_ is valid only while the module keeps its editor.
        form_ = dynamic_cast<headless::TFormEditor*>(main_->FormEditor().get());
        // The loggers are attached after the project has opened, so nothing from loading is in the
        // log when a test starts.
        form_->AddNotifier(rtl::IPtr<ota::IOTAFormNotifier>(new TFormLog(log_)));
        main_->AddNotifier(rtl::IPtr<ota::IOTAModuleNotifier>(new TModuleLog(log_)));
    }
    // Gives null for an unknown name instead of failing, so in a comparison of two handles at
    // least one side should be known to exist.
    rtl::TComponent* Handle(const std::string& name) {
        auto c = form_->FindComponent(name);
        return c ? c->GetComponentHandle() : nullptr;
    }

    headless::TModule* main_ = nullptr;
    headless::TFormEditor* form_ = nullptr;
    Log log_;
};

TEST_F(DesignerTest, OpeningTheProjectGivesFormEditorsWithTheDesignedComponents) {
    ASSERT_NE(form_, nullptr);
    ASSERT_EQ(form_->LoadError(), "");
    rtl::IPtr<ota::IOTAComponent> root = form_->GetRootComponent();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetComponentType(), "TMainForm");
    EXPECT_EQ(root->GetComponentHandle()->Name(), "MainForm");
    // The expected order is that of the design with nesting flattened: Label1 to Button2 follow
    // their container Panel1, and the menu items follow MainMenu1. The form itself is not in the
    // list.
    const char* names[] = {"Panel1",     "Label1",    "Edit1",  "Button1",     "Button2",    "Memo1",
                           "StatusBar1", "MainMenu1", "File1",  "Open1",       "Save1",      "N1",
                           "Exit1",      "Help1",     "About1", "OpenDialog1", "SaveDialog1"};
    // An ASSERT rather than an EXPECT, because the loop below indexes 17 entries and must not run
    // with another count.
    ASSERT_EQ(root->GetComponentCount(), 17);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(root->GetComponent(i)->GetComponentHandle()->Name(), names[i]);

    struct {
        // The names cover two rules of the lookup: "button1" finds Button1 whatever the case, and
        // "MainForm" finds the root, although the root is not counted among its own components.
        const char* Name;
        const char* Type;
    } types[] = {{"button1", "TButton"},
                 {"StatusBar1", "TStatusBar"},
                 {"Exit1", "TMenuItem"},
                 {"Memo1", "TMemo"},
                 {"MainForm", "TMainForm"}};
    for (const auto& t : types) {
        auto c = form_->FindComponent(t.Name);
        ASSERT_TRUE(c) << t.Name;
        EXPECT_EQ(c->GetComponentType(), t.Type);
    }
    EXPECT_FALSE(form_->FindComponent("NoSuchThing"));
    // Values, references and nesting were applied to the live components.
    EXPECT_EQ(rtl::GetStrProp(Handle("Button1"), "Caption"), "&Find");
    // Compares object addresses, so the name in the form file must have been resolved to the very
    // component the form holds.
    EXPECT_EQ(rtl::GetObjectProp(Handle("Label1"), "FocusControl"), Handle("Edit1"));
    EXPECT_EQ(dynamic_cast<vcl::TControl*>(Handle("Button1"))->Parent(), Handle("Panel1"));
    // Every line of the design, the empty one in the middle too.
    EXPECT_EQ(dynamic_cast<vcl::TMemo*>(Handle("Memo1"))->Lines().Text(),
              "Welcome to the Fernhold example notepad.\r\n\r\nDon't forget to save your notes.\r\n");

    rtl::IPtr<ota::IFormDesigner> designer;
    rtl::IPtr<ota::INTAFormEditor> nta;
    ASSERT_TRUE(rtl::Supports(main_->FormEditor(), nta));
    designer = nta->GetFormDesigner();
    ASSERT_TRUE(designer);
    // Button1 and Button2 are taken, so the first free number is 3.
    EXPECT_EQ(designer->UniqueName("Button"), "Button3");
    // The clash test ignores case, but the result keeps the caller's spelling: "button" gives
    // button3, not button1.
    EXPECT_EQ(designer->UniqueName("button"), "button3");
    // A number is added even when the bare name is free, starting at 1.
    EXPECT_EQ(designer->UniqueName("btnButton"), "btnButton1");
    EXPECT_EQ(designer->UniqueName("MainForm"), "MainForm1");

    // The About unit is found without being opened here, so opening the project has already made
    // modules for its other units.
    auto* about =
        dynamic_cast<headless::TFormEditor*>(Modules().Find(folder_.Path() + "/About.pas")->FormEditor().get());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->LoadError(), "");
    EXPECT_TRUE(about->GetRootComponent());
}

TEST_F(DesignerTest, DropNamesAfterTheClassAndReportsRenamedThenModified) {
    // The new name is the class name without its T plus the lowest free number: TButton beside
    // Button1 and Button2 gives Button3.
    rtl::TComponent* b = form_->DropComponent("TButton", Handle("Panel1"));
    EXPECT_EQ(b->Name(), "Button3");
    // A drop is reported as a rename from the empty name. The rename comes before the two modified
    // events, and the form's comes before the module's.
    EXPECT_EQ(log_, (Log{"renamed '' -> 'Button3'", "form modified", "module modified"}));
    EXPECT_TRUE(form_->Modified());
    EXPECT_TRUE(main_->Modified());
    // The dropped component replaces whatever was selected before.
    EXPECT_EQ(form_->Selection(), std::vector<rtl::TComponent*>{b});
    EXPECT_EQ(dynamic_cast<vcl::TControl*>(b)->Parent(), Handle("Panel1"));
    EXPECT_EQ(form_->FindComponent("Button3")->GetComponentType(), "TButton");
    // A catalogue class and the numbering of each class on its own.
    log_.clear();
    EXPECT_EQ(form_->DropComponent("TBitBtn")->Name(), "BitBtn1");
    // The class name is matched without regard to case, and the component name is built from the
    // class's own spelling, so "tbitbtn" gives BitBtn2 and not bitbtn2.
    EXPECT_EQ(form_->DropComponent("tbitbtn")->Name(), "BitBtn2");
    EXPECT_EQ(form_->DropComponent("TButton")->Name(), "Button4");
    // Three drops with three entries each, one rename and two modified events, make 9.
    EXPECT_EQ(log_.size(), 9u);
    EXPECT_THROW(form_->DropComponent("TNoSuchClass"), rtl::Exception);
    EXPECT_THROW(form_->DropComponent("TForm"), rtl::Exception);
    // The two refused drops left the count at 9, so a class is rejected before anything is
    // reported.
    EXPECT_EQ(log_.size(), 9u);
}

TEST_F(DesignerTest, RenameRenamesTheFieldAsOneUndoStep) {
    headless::TSourceEditor& source = *main_->SourceEditor();
    const std::string before = source.Text();
    // The interface is held across the rename and still leads to the same component afterwards, so
    // a rename changes the component in place rather than replacing it.
    rtl::IPtr<ota::IOTAComponent> button = form_->FindComponent("Button1");
    // Setting Name as a property takes the full rename path, with the notifications and the source
    // edit, just as RenameComponent does.
    ASSERT_TRUE(button->SetPropByName("Name", "btnFind"));
    EXPECT_EQ(log_, (Log{"renamed 'Button1' -> 'btnFind'", "form modified", "module modified"}));
    EXPECT_EQ(button->GetComponentHandle()->Name(), "btnFind");
    const std::string after = source.Text();
    // The four leading spaces and the semicolon pin the match to the field declaration, so another
    // mention of btnFind in the unit could not satisfy it.
    EXPECT_NE(after.find("    btnFind: TButton;"), std::string::npos);
    EXPECT_EQ(after.find("Button1: TButton"), std::string::npos);
    EXPECT_NE(after.find("procedure Button1Click(Sender: TObject);"), std::string::npos);  // handlers keep their names
    // A single Undo must bring back the whole earlier text. It acts on the source only: the
    // component is still called btnFind, which the same-name check further down relies on.
    EXPECT_TRUE(source.Undo());
    EXPECT_EQ(source.Text(), before);

    // A reference in the design follows the name (Label1.FocusControl = Edit1).
    form_->RenameComponent(Handle("Edit1"), "edtFind");
    // The path goes by position in the design: the form's first child is Panel1, whose first child
    // is Label1.
    EXPECT_EQ(form_->Design().Children[0].Children[0].Find("FocusControl")->Val().Text, "edtFind");

    // Clashes and bad names raise and report nothing.
    log_.clear();
    EXPECT_THROW(button->SetPropByName("Name", "Memo1"), rtl::Exception);
    // The form's own name is taken as well, and the comparison ignores case. The next name fails
    // for another reason: an identifier cannot start with a digit.
    EXPECT_THROW(button->SetPropByName("Name", "mainform"), rtl::Exception);
    EXPECT_THROW(button->SetPropByName("Name", "1abc"), rtl::Exception);
    EXPECT_TRUE(button->SetPropByName("Name", "btnFind"));  // the same name: nothing happens
    EXPECT_EQ(log_, Log{});
    // An unknown property is answered with false, while a bad value for Name raises, so callers
    // have to handle both.
    EXPECT_FALSE(button->SetPropByName("NoSuchProperty", "1"));
}

TEST_F(DesignerTest, DeleteReportsRenamedToEmpty) {
    rtl::TComponent* b2 = Handle("Button2");
    // Selected first so that the check below proves something: a deleted component must leave the
    // selection, or the list would keep a pointer to it.
    form_->Select(b2, false);
    form_->DeleteComponent(b2);
    EXPECT_EQ(log_, (Log{"renamed 'Button2' -> ''", "form modified", "module modified"}));
    EXPECT_FALSE(form_->FindComponent("Button2"));
    EXPECT_TRUE(form_->Selection().empty());
    // A container goes with what is nested in it, each reported.
    log_.clear();
    form_->DeleteComponent(Handle("Panel1"));
    // Nested components are reported in design order before their container, and the modified pair
    // comes once for the whole deletion, not once per component.
    EXPECT_EQ(log_, (Log{"renamed 'Label1' -> ''", "renamed 'Edit1' -> ''", "renamed 'Button1' -> ''",
                         "renamed 'Panel1' -> ''", "form modified", "module modified"}));
    // Of the 17 components, Button2 went first and then Panel1 with Label1, Edit1 and Button1: 17
    // - 1 - 4 = 12.
    EXPECT_EQ(form_->GetRootComponent()->GetComponentCount(), 12);
    // The freed name is the lowest free number again.
    EXPECT_EQ(form_->DropComponent("TButton")->Name(), "Button1");
}

TEST_F(DesignerTest, SaveWritesTheFormBack) {
    const std::string original = folder_.Read("Main.dfm");
    form_->Save();
    EXPECT_EQ(folder_.Read("Main.dfm"), original);  // an unchanged design gives the same bytes
    // Saving an unchanged form still reports the save, but reports no modification.
    EXPECT_EQ(log_, Log{"saving"});

    form_->DropComponent("TButton", Handle("Panel1"));
    form_->RenameComponent(Handle("Button1"), "btnFind");
    ASSERT_TRUE(form_->FindComponent("Button3")->SetPropByName("Caption", "&Next"));
    form_->Save();
    EXPECT_FALSE(form_->Modified());
    const std::string saved = folder_.Read("Main.dfm");
    rtl::TDfmObject design = rtl::ParseTextForm(saved, "Main.dfm");
    const rtl::TDfmObject& panel = design.Children[0];
    // Panel1 started with Label1, Edit1, Button1 and Button2, and the dropped button is appended,
    // which makes 5. An ASSERT, because the indexes up to 4 below depend on it.
    ASSERT_EQ(panel.Children.size(), 5u);
    // The renamed button keeps its place at index 2, so a rename does not reorder the design, and
    // its handler keeps the old name.
    EXPECT_EQ(panel.Children[2].Name, "btnFind");
    EXPECT_EQ(panel.Children[2].Find("OnClick")->Val().Text, "Button1Click");
    EXPECT_EQ(panel.Children[4].Name, "Button3");
    EXPECT_EQ(panel.Children[4].ClassName, "TButton");
    EXPECT_EQ(panel.Children[4].Find("Caption")->Val().Text, "&Next");
}

TEST(Designer, UnknownClassInAFormFileIsLoaded) {
    vcl::TMemoryRegistryStore store;
    TTempFolder folder;
    // Declared after the store and the folder, so it is destroyed before them; the IDE is built on
    // the store and its modules come from the folder.
    auto ide = std::make_unique<headless::THeadlessIDE>(store);
    folder.Write("Grid.pas",
                 "unit Grid;\ninterface\ntype\n  TGridForm = class(TForm)\n    Grid1: TQzAdvGrid;\n  end;\nend.\n");
    folder.Write("Grid.dfm",
                 "object GridForm: TGridForm\n  Caption = 'Grid'\n  object Grid1: TQzAdvGrid\n    Rows = 7\n"
                 "    Mode = gmFancy\n    OnPaint = Grid1Paint\n    Font.Style = [fsBold]\n  end\nend\n");
    rtl::IPtr<headless::TModule> m = ide->Modules().Open(folder.Path() + "/Grid.pas");
    auto* form = dynamic_cast<headless::TFormEditor*>(m->FormEditor().get());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->LoadError(), "");
    auto grid = form->FindComponent("Grid1");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetComponentType(), "TQzAdvGrid");
    // The unknown class has no declared properties, yet Rows = 7 is readable as an ordinal: the
    // kind of the property comes from the value in the form file.
    EXPECT_EQ(rtl::GetOrdProp(grid->GetComponentHandle(), "Rows"), 7);
    EXPECT_EQ(rtl::GetPropText(grid->GetComponentHandle(), rtl::FindPropInfo(grid->GetComponentHandle(), "Mode")),
              "gmFancy");
    // What the class cannot hold stays in the design and is written back.
    form->Save();
    // A fixed-point check: parsing the saved text and writing it again must give the same bytes,
    // so the file is already in the writer's own layout.
    EXPECT_EQ(folder.Read("Grid.dfm"), rtl::WriteTextForm(rtl::ParseTextForm(folder.Read("Grid.dfm"), "g")));
    EXPECT_NE(folder.Read("Grid.dfm").find("Font.Style = [fsBold]"), std::string::npos);
}

// Two forms, and two objects of one form, give the same unknown class's properties values
// of other shapes: each value is read by its own syntax, and the saved files read back
// with every value as written.
TEST(Designer, AnUnknownClassIsReadByEachObjectsOwnValues) {
    vcl::TMemoryRegistryStore store;
    TTempFolder folder;
    auto ide = std::make_unique<headless::THeadlessIDE>(store);
    struct Form {
        const char* Unit;
        std::string Dfm;
    } forms[] = {
        {"One",
         "object OneForm: TOneForm\n  object Grid1: TQzAdvGrid\n    Rows = 7\n    Mode = gmFancy\n"
         "    Opts = [goA]\n  end\n  object Grid2: TQzAdvGrid\n    Rows = 'seven'\n    Mode = 3\n  end\nend\n"},
        {"Two",
         "object TwoForm: TTwoForm\n  object Grid1: TQzAdvGrid\n    Rows = 2.5\n    Mode = True\n"
         "    Opts = 'x'\n    Buddy = Label1\n  end\n  object Label1: TLabel\n  end\nend\n"},
    };
    for (const Form& f : forms) {
        folder.Write(std::string(f.Unit) + ".pas", std::string("unit ") + f.Unit + ";\ninterface\nend.\n");
        folder.Write(std::string(f.Unit) + ".dfm", f.Dfm);
    }
    rtl::IPtr<headless::TModule> one = ide->Modules().Open(folder.Path() + "/One.pas");
    // Both forms stay open in one IDE, so the second form's values for the class must not disturb
    // those already read for the first.
    rtl::IPtr<headless::TModule> two = ide->Modules().Open(folder.Path() + "/Two.pas");
    auto* a = dynamic_cast<headless::TFormEditor*>(one->FormEditor().get());
    auto* b = dynamic_cast<headless::TFormEditor*>(two->FormEditor().get());
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->LoadError(), "");
    ASSERT_EQ(b->LoadError(), "");
    // Looks the property up on the instance, not by class name, because two objects of the same
    // class can have a property of different kinds.
    auto text = [](headless::TFormEditor* form, const char* component, const char* prop) {
        rtl::TComponent* c = form->FindComponent(component)->GetComponentHandle();
        return rtl::GetPropText(c, rtl::FindPropInfo(c, prop));
    };
    EXPECT_EQ(text(a, "Grid1", "Rows"), "7");
    EXPECT_EQ(text(a, "Grid1", "Mode"), "gmFancy");
    EXPECT_EQ(text(a, "Grid1", "Opts"), "[goA]");
    // The text of a string value comes without the quotes it has in the form file.
    EXPECT_EQ(text(a, "Grid2", "Rows"), "seven");
    EXPECT_EQ(text(a, "Grid2", "Mode"), "3");
    EXPECT_EQ(text(b, "Grid1", "Rows"), "2.5");
    EXPECT_EQ(text(b, "Grid1", "Mode"), "True");
    EXPECT_EQ(text(b, "Grid1", "Opts"), "x");
    EXPECT_EQ(text(b, "Grid1", "Buddy"), "Label1");
    EXPECT_EQ(b->FindComponent("Grid1")->GetComponentType(), "TQzAdvGrid");
    // A changed value is saved in its own kind; the saved bytes read back as written.
    ASSERT_TRUE(a->FindComponent("Grid2")->SetPropByName("Mode", "4"));
    ASSERT_TRUE(b->FindComponent("Grid1")->SetPropByName("Rows", "3.25"));
    a->Save();
    b->Save();
    const rtl::TDfmObject savedA = rtl::ParseTextForm(folder.Read("One.dfm"), "One.dfm");
    const rtl::TDfmObject savedB = rtl::ParseTextForm(folder.Read("Two.dfm"), "Two.dfm");
    EXPECT_EQ(savedA.Children[0].Find("Mode")->Val().Text, "gmFancy");
    EXPECT_EQ(savedA.Children[1].Find("Mode")->Val().Integer, 4);
    EXPECT_EQ(savedA.Children[1].Find("Rows")->Val().Text, "seven");
    // Exact comparison is fine here because 3.25 has an exact binary representation.
    EXPECT_EQ(savedB.Children[0].Find("Rows")->Val().Float, 3.25);
    EXPECT_EQ(savedB.Children[0].Find("Buddy")->Val().Text, "Label1");
    EXPECT_EQ(rtl::WriteTextForm(savedB), folder.Read("Two.dfm"));
}

// The references a form file carries in the properties the class library publishes
// (the form's menu and pop-up menu, its active control, a button's action, a label's
// focus control, a catalogue control's pop-up menu) reach the live components, and the
// saved bytes load again with all of them.
TEST(Designer, ReferencesInPublishedPropertiesResolveAndTheSavedFileLoads) {
    vcl::TMemoryRegistryStore store;
    TTempFolder folder;
    auto ide = std::make_unique<headless::THeadlessIDE>(store);
    folder.Write("Refs.pas", "unit Refs;\ninterface\nend.\n");
    // The form's own references name components that are declared further down, so they can only
    // be resolved once those components exist.
    folder.Write("Refs.dfm",
                 "object RefsForm: TRefsForm\n  Menu = MainMenu1\n  PopupMenu = PopupMenu1\n  ActiveControl = Edit1\n"
                 "  WindowState = wsMaximized\n"
                 "  object MainMenu1: TMainMenu\n  end\n  object PopupMenu1: TPopupMenu\n  end\n"
                 "  object ActionList1: TActionList\n    object Action1: TAction\n    end\n  end\n"
                 "  object Edit1: TEdit\n    PopupMenu = PopupMenu1\n  end\n"
                 "  object Button1: TButton\n    Action = Action1\n    PopupMenu = PopupMenu1\n  end\n"
                 "  object Label1: TLabel\n    FocusControl = Edit1\n  end\n"
                 "  object Box1: TScrollBar\n    PopupMenu = PopupMenu1\n  end\nend\n");
    rtl::IPtr<headless::TModule> m = ide->Modules().Open(folder.Path() + "/Refs.pas");
    auto* form = dynamic_cast<headless::TFormEditor*>(m->FormEditor().get());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->LoadError(), "");
    rtl::TComponent* root = form->GetRootComponent()->GetComponentHandle();
    // An empty holder name stands for the form itself.
    auto ref = [&](const char* holder, const char* prop) {
        rtl::TComponent* h = *holder ? form->FindComponent(holder)->GetComponentHandle() : root;
        return rtl::GetObjectProp(h, prop);
    };
    auto component = [&](const char* name) { return form->FindComponent(name)->GetComponentHandle(); };
    EXPECT_EQ(ref("", "Menu"), component("MainMenu1"));
    EXPECT_EQ(ref("", "PopupMenu"), component("PopupMenu1"));
    EXPECT_EQ(ref("", "ActiveControl"), component("Edit1"));
    EXPECT_EQ(ref("Button1", "Action"), component("Action1"));
    EXPECT_EQ(ref("Label1", "FocusControl"), component("Edit1"));
    EXPECT_EQ(ref("Box1", "PopupMenu"), component("PopupMenu1"));  // a catalogue class
    EXPECT_EQ(rtl::GetPropText(root, rtl::FindPropInfo(root, "WindowState")), "wsMaximized");
    // A change elsewhere makes the form save; the saved bytes load with every reference.
    ASSERT_TRUE(form->FindComponent("Label1")->SetPropByName("Caption", "&Name:"));
    form->Save();
    const std::string saved = folder.Read("Refs.dfm");
    // Read into a fresh plain form, without the editor, so the checks below show that the saved
    // file is complete on its own.
    vcl::TForm again(nullptr);
    rtl::ReadTextForm(saved, again, "Refs.dfm");
    // Both sides are looked up in the new form, so a reference must lead to that form's own
    // component and not to one of the form still open in the editor.
    EXPECT_EQ(rtl::GetObjectProp(&again, "Menu"), again.FindComponent("MainMenu1"));
    EXPECT_EQ(rtl::GetObjectProp(&again, "PopupMenu"), again.FindComponent("PopupMenu1"));
    EXPECT_EQ(rtl::GetObjectProp(again.FindComponent("Button1"), "Action"), again.FindComponent("Action1"));
    EXPECT_EQ(rtl::GetObjectProp(again.FindComponent("Label1"), "FocusControl"), again.FindComponent("Edit1"));
    EXPECT_EQ(rtl::GetPropText(&again, rtl::FindPropInfo(&again, "WindowState")), "wsMaximized");
    EXPECT_EQ(rtl::GetStrProp(again.FindComponent("Label1"), "Caption"), "&Name:");
}

TEST(Designer, AFormFileThatCannotBeReadLeavesAnEditorWithoutDesign) {
    vcl::TMemoryRegistryStore store;
    TTempFolder folder;
    auto ide = std::make_unique<headless::THeadlessIDE>(store);
    folder.Write("Bad.pas", "unit Bad;\ninterface\nend.\n");
    // The caption's quote is never closed, so parsing fails partway through the form.
    folder.Write("Bad.dfm", "object BadForm: TBadForm\n  Caption = 'x\n");
    rtl::IPtr<headless::TModule> m = ide->Modules().Open(folder.Path() + "/Bad.pas");
    auto* form = dynamic_cast<headless::TFormEditor*>(m->FormEditor().get());
    ASSERT_NE(form, nullptr);
    // An unreadable form file does not stop the module from opening: the editor exists, has no
    // root component and keeps an error text that names the file.
    EXPECT_NE(form->LoadError().find("Bad.dfm"), std::string::npos) << form->LoadError();
    EXPECT_FALSE(form->GetRootComponent());
    // Save must raise before it touches the disk. With no design loaded, writing would destroy the
    // only copy of the user's text.
    EXPECT_THROW(form->Save(), rtl::Exception);
    EXPECT_EQ(folder.Read("Bad.dfm"), "object BadForm: TBadForm\n  Caption = 'x\n");  // never overwritten
}

TEST(Designer, ABinaryFormFileIsEditedAndSavedBinaryAgain) {
    vcl::TMemoryRegistryStore store;
    TTempFolder folder;
    auto ide = std::make_unique<headless::THeadlessIDE>(store);
    folder.Write("Dlg.pas",
                 "unit Dlg;\ninterface\ntype\n  TDlgForm = class(TForm)\n    Button1: TButton;\n  end;\nend.\n");
    const std::string text =
        "object DlgForm: TDlgForm\r\n  Caption = 'Dialog'\r\n  object Button1: TButton\r\n"
        "    Left = 8\r\n  end\r\nend\r\n";
    // Runs once for a binary form with the leading header and once for the bare stream, since both
    // count as binary and each must be saved in the variant it was read in.
    for (bool header : {true, false}) {
        rtl::TDfmObject design = rtl::ParseTextForm(text, "Dlg.txt");
        // Written anew in each round, because the previous round saved the button as btnOK and the
        // lookup of Button1 would fail.
        folder.Write("Dlg.dfm", header ? rtl::WriteBinaryForm(design) : rtl::WriteBinaryStream(design));
        rtl::IPtr<headless::TModule> m = ide->Modules().Open(folder.Path() + "/Dlg.pas");
        auto* form = dynamic_cast<headless::TFormEditor*>(m->FormEditor().get());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->LoadError(), "") << header;
        EXPECT_TRUE(form->Binary());
        ASSERT_TRUE(form->FindComponent("Button1"));
        form->RenameComponent(form->FindComponent("Button1")->GetComponentHandle(), "btnOK");
        form->Save();
        const std::string saved = folder.Read("Dlg.dfm");
        EXPECT_TRUE(rtl::IsBinaryForm(saved));
        // Without the cast, a signed char holding 0xFF would compare as -1 and never equal 255.
        // The first byte must be 0xFF exactly when the file was read with a header.
        EXPECT_EQ(static_cast<unsigned char>(saved[0]) == 0xFF, header);  // in the form it was read
        EXPECT_EQ(rtl::ParseFormFile(saved, "Dlg.dfm").Children.at(0).Name, "btnOK");
        // Closes the module so that the next round reads the rewritten file from disk instead of
        // finding the open one.
        ide->Modules().CloseAll();
    }
}

}  // namespace

namespace {

// Components an ancestor form introduces ("inherited") are the form's but keep their
// names; those of a frame placed on the form ("inline") are the frame's own.
TEST_F(DesignerTest, InheritedComponentsStayAsTheAncestorHasThemAndAFrameOwnsItsOwn) {
    const std::string dir = folder_.Path();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is opened below. Binary mode keeps the line ends as written.
    std::ofstream(dir + "/Kid.pas", std::ios::binary)
        << "unit Kid;\r\n\r\ninterface\r\n\r\ntype\r\n  TKidForm = class(TBaseForm)\r\n    Frame1: TFrame1;\r\n"
           "  end;\r\n\r\nimplementation\r\n\r\nend.\r\n";
    std::ofstream(dir + "/Kid.dfm", std::ios::binary)
        << "inherited KidForm: TKidForm\r\n  inherited Button1: TButton\r\n  end\r\n"
           "  inline Frame1: TFrame1\r\n    inherited Edit1: TEdit\r\n    end\r\n  end\r\nend\r\n";
    rtl::IPtr<headless::TModule> kid = Modules().Open(dir + "/Kid.pas");
    auto* form = dynamic_cast<headless::TFormEditor*>(kid->FormEditor().get());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->FindComponent("Button1"));
    rtl::TComponent* button = form->FindComponent("Button1")->GetComponentHandle();
    EXPECT_TRUE(form->FromAncestor(button));
    // The ancestor declares this component, so a rename or a deletion in the descendant is refused
    // with an exception.
    EXPECT_THROW(form->RenameComponent(button, "btnOK"), rtl::Exception);
    EXPECT_THROW(form->DeleteComponent(button), rtl::Exception);
    // The inherited Button1 still takes up its name in this form, so numbering goes on at 2.
    EXPECT_EQ(form->DropComponent("TButton")->Name(), "Button2");

    // The form's lookup does not reach into the frame, while the frame's own lookup below finds
    // Edit1. Names therefore need to be unique per owner, not across the whole design.
    EXPECT_FALSE(form->FindComponent("Edit1"));
    rtl::TComponent* frame = form->FindComponent("Frame1")->GetComponentHandle();
    EXPECT_TRUE(frame->FindComponent("Edit1"));
    EXPECT_EQ(form->DropComponent("TEdit")->Name(), "Edit1");  // the frame's Edit1 is not the form's
}

}  // namespace
