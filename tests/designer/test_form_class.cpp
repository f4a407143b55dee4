// The form class in the unit's source as the designer keeps it: the field a drop adds,
// the fields a delete removes, each one undo step of the buffer.
#include <string>
#include <vector>

#include "../headless/EditorsFixture.h"
#include "headless/designer/FormEditor.h"

namespace {

// Opens a unit with its form from the fixture's folder and compares the source text after a change
// in the form editor. Open must come first in a test, because Source and ExpectOneStep work on the
// module it remembers. Loops close the modules after each case so that the next one can reuse the
// file names U.pas and U.dfm.
class FormClassTest : public EditorsTest {
protected:
    // Opens U.pas with the form U.dfm; answers its form editor.
    headless::TFormEditor& Open(const std::string& source, const std::string& design) {
        // The form file has to exist before the unit is opened, since the module finds its form
        // beside it.
        folder_.Write("U.dfm", design);
        rtl::IPtr<headless::TModule> m = Modules().Open(folder_.Write("U.pas", source));
        // A plain pointer that outlives the reference m, so it must not be used after the modules
        // are closed.
        module_ = m.get();
        auto* form = dynamic_cast<headless::TFormEditor*>(m->FormEditor().get());
        // Fatal checks cannot be used in a function that returns a value, so a wrong editor type
        // is reported here and the next line would still dereference it.
        EXPECT_NE(form, nullptr);
        EXPECT_EQ(form->LoadError(), "");
        return *form;
    }
    headless::TSourceEditor& Source() { return *module_->SourceEditor(); }
    // The change made the text `expected`; one undo brings the original back.
    void ExpectOneStep(const std::string& original, const std::string& expected) {
        EXPECT_EQ(Source().Text(), expected);
        // Equal texts mean that no change was expected. The undo list must then be empty too,
        // which catches an edit that rewrites the same text.
        if (expected == original) {
            EXPECT_FALSE(Source().Buffer().CanUndo());
            return;
        }
        // Undo is called once. A change recorded as two steps would leave a half-changed text here
        // and fail the comparison below.
        EXPECT_TRUE(Source().Undo());
        EXPECT_EQ(Source().Text(), original);
    }

    // Null until the first Open; each further Open replaces it.
    headless::TModule* module_ = nullptr;
};

struct TDropCase {
    const char* What;
    const char* Before;  // the unit
    const char* After;   // the unit once a TButton is dropped
};

// The new field goes behind the last field ahead of the methods and section keywords, and copies
// that field's indentation and the file's line ends. With no field to copy from it gets four
// spaces. For the class on one line, the text is split in front of "end", so the blank after
// "class(TForm)" stays at the end of its line.
const TDropCase DropCases[] = {
    {"after the last field, its comment staying with it, before the methods",
     "unit U;\ninterface\ntype\n  TF = class(TForm)\n    Edit1: TEdit; // the text\n"
     "    procedure Edit1Change(Sender: TObject);\n  private\n  end;\nimplementation\nend.\n",
     "unit U;\ninterface\ntype\n  TF = class(TForm)\n    Edit1: TEdit; // the text\n    Button1: TButton;\n"
     "    procedure Edit1Change(Sender: TObject);\n  private\n  end;\nimplementation\nend.\n"},
    {"a class with only its end: 4 spaces",
     "unit U;\ninterface\ntype\n  TF = class(TForm)\n  end;\nimplementation\nend.\n",
     "unit U;\ninterface\ntype\n  TF = class(TForm)\n    Button1: TButton;\n  end;\nimplementation\nend.\n"},
    {"private and public sections: before the first of them",
     "unit U;\ninterface\ntype\n  TF = class(TForm)\n  private\n    FCount: Integer;\n  public\n"
     "    Total: Integer;\n  end;\nimplementation\nend.\n",
     "unit U;\ninterface\ntype\n  TF = class(TForm)\n    Button1: TButton;\n  private\n    FCount: Integer;\n"
     "  public\n    Total: Integer;\n  end;\nimplementation\nend.\n"},
    {"comments, a string and a forward declaration that name the class are not it",
     "unit U;\n{ TF = class(TForm)\n    Old1: TOld;\n  end; }\ninterface\n// TF = class(TForm) end;\ntype\n"
     "  TF = class;\n  TNote = class(TObject)\n    Text: string;\n  end;\nconst\n  S = 'TF = class(TForm) X: Y; end';\n"
     "type\n  TF = class(TForm)\n    (* Hidden1: THidden; *)\n    Memo1: TMemo;\n  end;\nimplementation\nend.\n",
     "unit U;\n{ TF = class(TForm)\n    Old1: TOld;\n  end; }\ninterface\n// TF = class(TForm) end;\ntype\n"
     "  TF = class;\n  TNote = class(TObject)\n    Text: string;\n  end;\nconst\n  S = 'TF = class(TForm) X: Y; end';\n"
     "type\n  TF = class(TForm)\n    (* Hidden1: THidden; *)\n    Memo1: TMemo;\n    Button1: TButton;\n  end;\n"
     "implementation\nend.\n"},
    {"the fields' own indentation and the file's CR LF",
     "unit U;\r\ninterface\r\ntype\r\n  TF = class(TForm)\r\n\tMemo1, Memo2: TMemo;\r\n  end;\r\nimplementation\r\nend.\r\n",
     "unit U;\r\ninterface\r\ntype\r\n  TF = class(TForm)\r\n\tMemo1, Memo2: TMemo;\r\n\tButton1: TButton;\r\n"
     "  end;\r\nimplementation\r\nend.\r\n"},
    {"a class on one line", "unit U;\ninterface\ntype\n  TF = class(TForm) end;\nimplementation\nend.\n",
     "unit U;\ninterface\ntype\n  TF = class(TForm) \n    Button1: TButton;\n  end;\nimplementation\nend.\n"},
    {"a field the unit declares already is not declared twice",
     "unit U;\ninterface\ntype\n  TF = class(TForm)\n    Button1: TButton;\n  end;\nimplementation\nend.\n",
     "unit U;\ninterface\ntype\n  TF = class(TForm)\n    Button1: TButton;\n  end;\nimplementation\nend.\n"},
    {"no form class in the interface: the unit stays as it is",
     "unit U;\ninterface\ntype\n  TOther = class(TForm)\n  end;\nimplementation\ntype\n  TF = class(TForm)\n"
     "  end;\nend.\n",
     "unit U;\ninterface\ntype\n  TOther = class(TForm)\n  end;\nimplementation\ntype\n  TF = class(TForm)\n"
     "  end;\nend.\n"},
};

TEST_F(FormClassTest, DropAddsTheFieldToTheFormClass) {
    for (const TDropCase& c : DropCases) {
        SCOPED_TRACE(c.What);
        // The form starts out empty, so the first TButton dropped is named Button1, the name the
        // After texts expect.
        headless::TFormEditor& form = Open(c.Before, "object F: TF\nend\n");
        rtl::TComponent* button = form.DropComponent("TButton");
        ASSERT_NE(button, nullptr);  // the form changes whatever the unit says
        EXPECT_TRUE(form.FindComponent("Button1"));
        // For the last two rows Before equals After, so this checks that the drop left nothing to
        // undo in the source.
        ExpectOneStep(c.Before, c.After);
        Modules().CloseAll();
    }
}

// The drop declares the field under the name the designer picks, and the rename must then change
// that declaration instead of adding another. The class stays TBitBtn.
TEST_F(FormClassTest, ADroppedComponentsFieldFollowsItsRename) {
    headless::TFormEditor& form =
        Open("unit U;\ninterface\ntype\n  TF = class(TForm)\n  end;\nimplementation\nend.\n", "object F: TF\nend\n");
    form.RenameComponent(form.DropComponent("TBitBtn"), "btnOk");
    EXPECT_EQ(Source().Text(),
              "unit U;\ninterface\ntype\n  TF = class(TForm)\n    btnOk: TBitBtn;\n  end;\n"
              "implementation\nend.\n");
}

// Panel1 holds Button1 and Button2; Button3 lies on the form.
const char* const DeleteDesign =
    "object F: TF\n  object Panel1: TPanel\n    object Button1: TButton\n    end\n    object Button2: TButton\n"
    "    end\n  end\n  object Button3: TButton\n  end\nend\n";

// The fields must be whole lines with their line ends. The Button1Click declaration is in the text
// both before and after, so deleting Button1 must leave its event handler alone.
std::string DeleteUnit(const std::string& fields) {
    return "unit U;\ninterface\ntype\n  TF = class(TForm)\n" + fields +
           "    procedure Button1Click(Sender: TObject);\n  end;\nimplementation\nend.\n";
}

struct TDeleteCase {
    const char* What;
    const char* Deleted;
    const char* Before;  // the fields
    const char* After;
};

// A name taken out of a list takes one comma with it, and the declaration goes when its last name
// does. In the container row Panel1, Button1 and Button2 go together; of the list spread over two
// lines Button3 is left, joined up as "Button3: TButton;".
const TDeleteCase DeleteCases[] = {
    {"a field alone: its line with its comment", "Button1",
     "    Panel1: TPanel;\n    Button1: TButton; // find\n    Button2: TButton;\n    Button3: TButton;\n",
     "    Panel1: TPanel;\n    Button2: TButton;\n    Button3: TButton;\n"},
    {"the first name of a list", "Button1", "    Button1, Button2: TButton;\n", "    Button2: TButton;\n"},
    {"the last name of a list", "Button2", "    Button1, Button2: TButton;\n", "    Button1: TButton;\n"},
    {"a name in the middle of a list", "Button2", "    Button1, Button2, Button3: TButton;\n",
     "    Button1, Button3: TButton;\n"},
    {"a container with the fields of what it holds", "Panel1",
     "    Panel1: TPanel;\n    Button1, Button3,\n      Button2: TButton;\n", "    Button3: TButton;\n"},
    {"a field sharing its line with another", "Button3", "    Button3: TButton; Panel1: TPanel;\n",
     "    Panel1: TPanel;\n"},
    {"no field: the unit stays as it is", "Button3", "    Panel1: TPanel;\n", "    Panel1: TPanel;\n"},
    {"a field in a comment is no field", "Button1", "    { Button1: TButton; }\n    Button2: TButton;\n",
     "    { Button1: TButton; }\n    Button2: TButton;\n"},
};

// Deleting Panel1 removes three names from two declarations, yet ExpectOneStep allows a single
// undo for all of it.
TEST_F(FormClassTest, DeleteRemovesTheFieldsOfTheComponentAndWhatItHolds) {
    for (const TDeleteCase& c : DeleteCases) {
        SCOPED_TRACE(c.What);
        const std::string before = DeleteUnit(c.Before);
        headless::TFormEditor& form = Open(before, DeleteDesign);
        auto component = form.FindComponent(c.Deleted);
        ASSERT_TRUE(component);
        // The editor deletes by the component itself, so the handle is taken from the interface
        // that FindComponent returned.
        form.DeleteComponent(component->GetComponentHandle());
        EXPECT_FALSE(form.FindComponent(c.Deleted));
        ExpectOneStep(before, DeleteUnit(c.After));
        Modules().CloseAll();
    }
}

}  // namespace

namespace {

struct TRenameCase {
    const char* What;
    const char* Before;  // the class's body, between its heading and "  end;"
    const char* After;   // once Button1 is renamed btnOK; nullptr: the rename is refused
};

// A rename searches the whole class, private sections and var blocks included, whereas a drop adds
// its field ahead of the first section. The search must step over nested types with their own
// "end" and over directives after a routine's semicolon. Class variables and properties of the
// same name do not count as the field.
const TRenameCase RenameCases[] = {
    {"after an explicit published", "  published\n    Button1: TButton;\n", "  published\n    btnOK: TButton;\n"},
    {"in a later published section, past routines with directives and a private field",
     "    procedure Click(Sender: TObject); virtual; abstract;\n    function Get: Integer; message 12;\n"
     "    property Count: Integer read FCount; default;\n  private\n    FCount: Integer;\n  published\n"
     "    Label1, Button1: TButton;\n",
     "    procedure Click(Sender: TObject); virtual; abstract;\n    function Get: Integer; message 12;\n"
     "    property Count: Integer read FCount; default;\n  private\n    FCount: Integer;\n  published\n"
     "    Label1, btnOK: TButton;\n"},
    {"in a strict private section", "  strict private\n    Button1: TButton;\n",
     "  strict private\n    btnOK: TButton;\n"},
    {"after nested constants and types with their own ends, in a var block",
     "  type\n    TInner = class(TObject)\n      procedure Go;\n    end;\n    TRec = record\n      case Integer of\n"
     "        0: (A: Integer);\n    end;\n  const\n    Max = 3;\n  var\n    Button1: TButton;\n",
     "  type\n    TInner = class(TObject)\n      procedure Go;\n    end;\n    TRec = record\n      case Integer of\n"
     "        0: (A: Integer);\n    end;\n  const\n    Max = 3;\n  var\n    btnOK: TButton;\n"},
    {"both branches of a conditional part",
     "    Data: {$ifdef A}TDataA;{$else}TDataB;{$endif}\n    Button1: TButton;\n",
     "    Data: {$ifdef A}TDataA;{$else}TDataB;{$endif}\n    btnOK: TButton;\n"},
    {"a class variable is no field", "  class var\n    Button1: TButton;\n", nullptr},
    {"a property is no field", "    property Button1: TButton read GetButton;\n", nullptr},
    {"no declaration at all", "    Edit1: TEdit;\n", nullptr},
};

TEST_F(FormClassTest, RenameFindsTheFieldWhereverTheClassDeclaresItOrChangesNothing) {
    const std::string design = "object F: TF\n  object Button1: TButton\n  end\nend\n";
    // Wraps a class body in a unit. The body must end with a line end, since "  end;" follows
    // directly.
    auto unit = [](const std::string& body) {
        return "unit U;\ninterface\ntype\n  TF = class(TForm)\n" + body + "  end;\nimplementation\nend.\n";
    };
    for (const TRenameCase& c : RenameCases) {
        SCOPED_TRACE(c.What);
        const std::string before = unit(c.Before);
        headless::TFormEditor& form = Open(before, design);
        rtl::TComponent* button = form.FindComponent("Button1")->GetComponentHandle();
        if (c.After) {
            form.RenameComponent(button, "btnOK");
            ExpectOneStep(before, unit(c.After));
        } else {
            // The form has a Button1 but the class declares no such field. The refusal must leave
            // everything as it was: the component's name, the design, the modified flag and the
            // source.
            EXPECT_THROW(form.RenameComponent(button, "btnOK"), rtl::EComponentError);
            EXPECT_EQ(button->Name(), "Button1");
            EXPECT_EQ(form.Design().Children.at(0).Name, "Button1");
            EXPECT_FALSE(form.Modified());
            // Passing the same text twice takes the branch that demands an empty undo list.
            ExpectOneStep(before, before);
        }
        Modules().CloseAll();
    }
    // The heading chosen by a conditional part: the body after the last one.
    const std::string conditional =
        "unit U;\ninterface\ntype\n{$ifdef A}\n  TF = class(TBase)\n{$else}\n  TF = class(TForm)\n"
        "{$endif}\n    Button1: TButton;\n  end;\nimplementation\nend.\n";
    // Two headings share one body here, so the class text after {$endif} has to be reached
    // although a second "TF = class" comes before it.
    headless::TFormEditor& form = Open(conditional, design);
    form.RenameComponent(form.FindComponent("Button1")->GetComponentHandle(), "btnOK");
    std::string expected = conditional;
    // 7 is the length of "Button1". The name occurs once in this unit, so replacing the first
    // match gives the full expected text.
    expected.replace(expected.find("Button1"), 7, "btnOK");
    ExpectOneStep(conditional, expected);
}

}  // namespace
