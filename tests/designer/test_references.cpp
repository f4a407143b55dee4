// References between components when the form designer renames or deletes one, in the
// saved form files read back from disk; and names looked up per owner when frames are
// placed on the form.
#include <memory>
#include <string>
#include <vector>

#include "../headless/EditorsFixture.h"
#include "ReferenceCases.h"
#include "headless/designer/FormEditor.h"
#include "platform/StdCtrls.h"
#include "platform/TypInfo.h"

namespace {

class ReferencesTest : public EditorsTest {
protected:
    // Writes the case's project into the folder `dir` and opens it.
    void OpenCase(const std::string& dir, const std::string& main, const char* other) {
        folder_.Write(dir + "/Main.dfm", main);
        folder_.Write(dir + "/Main.pas", refcases::UnitFor("Main", main));
        if (other) {
            folder_.Write(dir + "/Other.dfm", other);
            folder_.Write(dir + "/Other.pas", refcases::UnitFor("Other", other));
        }
        Modules().Open(folder_.Write(dir + "/Refs.dpr", refcases::ProjectFor(other != nullptr)));
    }
    headless::TFormEditor* Form(const std::string& unit) {
        headless::TModule* m = Modules().Find(folder_.Path() + "/" + unit);
        return m ? dynamic_cast<headless::TFormEditor*>(m->FormEditor().get()) : nullptr;
    }
    static rtl::TComponent* Handle(headless::TFormEditor* form, const std::string& name) {
        auto c = form->FindComponent(name);
        return c ? c->GetComponentHandle() : nullptr;
    }
    // The user's File > Save All: every changed form and unit.
    void SaveAll() {
        for (const auto& m : Modules().Modules()) {
            if (auto* f = dynamic_cast<headless::TFormEditor*>(m->FormEditor().get()); f && f->Modified()) f->Save();
            if (headless::TSourceEditor* s = m->SourceEditor(); s && s->Modified())
                Modules().Save(rtl::IPtr<ota::IOTASourceEditor>(s));
        }
    }
};

TEST_F(ReferencesTest, ARenameInTheDesignerTakesEveryReferenceAlongIntoTheSavedForms) {
    int n = 0;
    for (const refcases::TCase& c : refcases::Cases()) {
        SCOPED_TRACE(c.What);
        const std::string dir = "c" + std::to_string(n++);
        OpenCase(dir, c.Main, c.Other);
        headless::TFormEditor* main = Form(dir + "/Main.pas");
        ASSERT_TRUE(main && main->LoadError().empty()) << (main ? main->LoadError() : "no form");
        for (const refcases::TRename& r : c.Renames) {
            rtl::TComponent* component = Handle(main, r.Name);
            ASSERT_TRUE(component) << r.Name;
            main->RenameComponent(component, std::string(r.Prefix) + r.Name);
        }
        if (c.Other) {
            EXPECT_TRUE(Form(dir + "/Other.pas")->Modified()) << "the form that refers to it changed";
        }
        SaveAll();
        EXPECT_EQ(folder_.Read(dir + "/Main.dfm"), refcases::Edited(c.Main, c.MainEdits));
        if (c.Other) {
            EXPECT_EQ(folder_.Read(dir + "/Other.dfm"), refcases::Edited(c.Other, c.OtherEdits));
        }

        // Loaded again from disk: the renamed components are there, and the references the
        // live classes hold point at them.
        Modules().CloseAll();
        Modules().Open(folder_.Path() + "/" + dir + "/Refs.dpr");
        main = Form(dir + "/Main.pas");
        ASSERT_TRUE(main && main->LoadError().empty()) << (main ? main->LoadError() : "no form");
        for (const refcases::TRename& r : c.Renames)
            EXPECT_TRUE(Handle(main, std::string(r.Prefix) + r.Name)) << r.Name;
        for (const rtl::TDfmObject& o : main->Design().Children)
            for (const rtl::TDfmProperty& p : o.Properties) {
                rtl::TComponent* holder = Handle(main, o.Name);
                const rtl::TPropInfo* prop = holder ? rtl::GetPropInfo(holder, p.Name) : nullptr;
                if (prop && prop->Kind() == rtl::tkClass && Handle(main, p.Val().Text)) {
                    EXPECT_EQ(rtl::GetObjectProp(holder, *prop), Handle(main, p.Val().Text)) << o.Name << "." << p.Name;
                }
            }
        Modules().CloseAll();
    }
}

TEST_F(ReferencesTest, RenamingTheFormTakesTheOtherFormsReferencesAlong) {
    const refcases::TCase& c = refcases::Cases().back();  // OtherForm refers to MainForm.Edit1
    OpenCase("root", c.Main, c.Other);
    headless::TFormEditor* main = Form("root/Main.pas");
    ASSERT_TRUE(main);
    main->RenameComponent(main->Root(), "frmMain");
    EXPECT_THROW(main->RenameComponent(main->Root(), "OtherForm"), rtl::Exception);  // form names are the project's
    SaveAll();
    EXPECT_EQ(folder_.Read("root/Main.dfm"), refcases::Edited(c.Main, {{"object MainForm", "object frmMain"}}));
    EXPECT_EQ(folder_.Read("root/Other.dfm"),
              refcases::Edited(c.Other, {{"FocusControl = MainForm.Edit1", "FocusControl = frmMain.Edit1"}}));
}

// The designer clears what referred to a component that goes, as the IDE's designer does:
// a reference set to nil is not written, so the property goes from the saved form.
TEST_F(ReferencesTest, DeleteClearsEveryReferenceToWhatGoes) {
    const std::string main =
        "object MainForm: TMainForm\r\n  ActiveControl = Edit1\r\n  object Label1: TLabel\r\n    Caption = 'Find:'\r\n"
        "    FocusControl = Edit1\r\n  end\r\n  object CoolBar1: TCoolBar\r\n    Bands = <\r\n      item\r\n"
        "        Control = Panel1\r\n        Width = 100\r\n      end>\r\n    object Panel1: TPanel\r\n"
        "      object Edit1: TEdit\r\n      end\r\n    end\r\n  end\r\n  object Label2: TLabel\r\n"
        "    FocusControl = Memo1\r\n  end\r\n  object Memo1: TMemo\r\n  end\r\nend\r\n";
    const std::string other =
        "object OtherForm: TOtherForm\r\n  object Label1: TLabel\r\n    Caption = 'x'\r\n"
        "    FocusControl = MainForm.Edit1\r\n  end\r\nend\r\n";
    OpenCase("del", main, other.c_str());
    headless::TFormEditor* form = Form("del/Main.pas");
    ASSERT_TRUE(form);
    form->DeleteComponent(Handle(form, "Panel1"));  // with Edit1 nested in it
    EXPECT_TRUE(Form("del/Other.pas")->Modified());
    SaveAll();
    EXPECT_EQ(
        folder_.Read("del/Main.dfm"),
        "object MainForm: TMainForm\r\n  object Label1: TLabel\r\n    Caption = 'Find:'\r\n  end\r\n"
        "  object CoolBar1: TCoolBar\r\n    Bands = <\r\n      item\r\n        Width = 100\r\n      end>\r\n  end\r\n"
        "  object Label2: TLabel\r\n    FocusControl = Memo1\r\n  end\r\n  object Memo1: TMemo\r\n  end\r\nend\r\n");
    EXPECT_EQ(folder_.Read("del/Other.dfm"),
              "object OtherForm: TOtherForm\r\n  object Label1: TLabel\r\n    Caption = 'x'\r\n  end\r\nend\r\n");
    const std::string unit = folder_.Read("del/Main.pas");
    EXPECT_EQ(unit.find("Edit1"), std::string::npos);
    EXPECT_EQ(unit.find("Panel1"), std::string::npos);
}

// A frame placed on the form owns what is nested in it; the form's components and the
// frame's may have the same names.
const char* const FramedForm =
    "object MainForm: TMainForm\r\n  inline Frame11: TFrame1\r\n    inherited Button1: TButton\r\n"
    "      Caption = 'Frame'\r\n    end\r\n    inherited Edit1: TEdit\r\n    end\r\n  end\r\n"
    "  object Button1: TButton\r\n    Caption = 'Form'\r\n  end\r\n  object Label1: TLabel\r\n"
    "    FocusControl = Frame11.Button1\r\n  end\r\nend\r\n";

TEST_F(ReferencesTest, LookUpsByNameStayWithTheFormsOwnComponents) {
    folder_.Write("Main.dfm", FramedForm);
    const std::string unit = refcases::UnitFor("Main", FramedForm);
    rtl::IPtr<headless::TModule> m = Modules().Open(folder_.Write("Main.pas", unit));
    auto* form = dynamic_cast<headless::TFormEditor*>(m->FormEditor().get());
    ASSERT_TRUE(form && form->LoadError().empty());
    rtl::TComponent* button = Handle(form, "Button1");
    ASSERT_TRUE(button);
    EXPECT_FALSE(form->FromAncestor(button)) << "the frame's inherited Button1 is not the form's";
    form->RenameComponent(button, "btnOK");
    // A component dropped in the session, named like one of the frame's, is renamed too.
    rtl::TComponent* edit = form->DropComponent("TEdit");
    EXPECT_EQ(edit->Name(), "Edit1");
    form->RenameComponent(edit, "edtFind");
    EXPECT_THROW(form->DropComponent("TButton", Handle(form, "Frame11")),
                 rtl::Exception);  // the frame's contents are its own
    form->Save();
    EXPECT_EQ(folder_.Read("Main.dfm"),
              refcases::Edited(FramedForm, {{"object Button1: TButton", "object btnOK: TButton"},
                                            {"end\r\nend\r\n",
                                             "end\r\n  object edtFind: TEdit\r\n    Left = 0\r\n    Top = 0\r\n"
                                             "    Width = 0\r\n    Height = 0\r\n  end\r\nend\r\n"}}));
    EXPECT_EQ(m->SourceEditor()->Text(),
              refcases::Edited(unit, {{"    Button1: TButton;\r\n", "    btnOK: TButton;\r\n"},
                                      {"    Label1: TLabel;\r\n", "    Label1: TLabel;\r\n    edtFind: TEdit;\r\n"}}));
    // Deleting the frame leaves the form's fields of the frame's names alone.
    form->RenameComponent(Handle(form, "btnOK"), "Button1");
    form->DeleteComponent(Handle(form, "Frame11"));
    EXPECT_NE(m->SourceEditor()->Text().find("    Button1: TButton;\r\n"), std::string::npos);
    EXPECT_EQ(m->SourceEditor()->Text().find("Frame11"), std::string::npos);
    EXPECT_TRUE(form->FindComponent("Button1"));
}

TEST_F(ReferencesTest, NestedFramesEachOwnTheirComponents) {
    // Frame21 came with Frame11's own design (so it is written "inherited"); each frame
    // has a ToolButton1, and so has the form.
    const std::string dfm =
        "object MainForm: TMainForm\r\n  inline Frame11: TFrame1\r\n    inherited ToolBar1: TToolBar\r\n"
        "      inherited ToolButton1: TToolButton\r\n      end\r\n    end\r\n    inherited Frame21: TFrame2\r\n"
        "      inherited ToolButton1: TToolButton\r\n      end\r\n    end\r\n  end\r\n"
        "  object ToolBar1: TToolBar\r\n    object ToolButton1: TToolButton\r\n    end\r\n  end\r\nend\r\n";
    folder_.Write("Main.dfm", dfm);
    rtl::IPtr<headless::TModule> m = Modules().Open(folder_.Write("Main.pas", refcases::UnitFor("Main", dfm)));
    auto* form = dynamic_cast<headless::TFormEditor*>(m->FormEditor().get());
    ASSERT_TRUE(form);
    ASSERT_EQ(form->LoadError(), "");
    EXPECT_EQ(form->GetRootComponent()->GetComponentCount(), 3);  // Frame11, ToolBar1, ToolButton1
    rtl::TComponent* frame = Handle(form, "Frame11");
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->FindComponent("ToolButton1"));
    form->RenameComponent(Handle(form, "ToolButton1"), "tbFind");
    form->Save();
    EXPECT_EQ(folder_.Read("Main.dfm"), refcases::Edited(dfm, {{"object ToolButton1", "object tbFind"}}));
    EXPECT_TRUE(form->UnitDisagreements().empty());
}

}  // namespace
