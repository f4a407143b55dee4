// Small forms whose components refer to one another, for the renames of the form
// designer and of `fernhold prefix`: each case renames components to prefix + name and
// says what the saved form files must hold, byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Streaming.h"

namespace refcases {

// One rename of a case. Name and ClassName are the component's name and class as the form text has
// them, so {"MainMenu1", "TMainMenu", "mnu"} stands for MainMenu1 becoming mnuMainMenu1.
struct TRename {
    const char* Name;
    const char* ClassName;
    const char* Prefix;  // the new name is Prefix + Name
};

// One expected difference between a form text and its renamed form. Edited applies a list of these
// in order, so From must also be present in the text that the earlier edits leave behind.
struct TEdit {
    const char* From;  // replaced once, exactly
    const char* To;
};

// One project before the renames and the differences expected after them. Whatever the edits do
// not name must come out unchanged, so a string such as Text = 'Edit1' or a frame's own Edit1 has
// no edit and has to survive.
struct TCase {
    const char* What;
    const char* Main;   // Main.dfm: MainForm: TMainForm
    const char* Other;  // Other.dfm (OtherForm: TOtherForm), or nullptr
    std::vector<TRename> Renames;
    std::vector<TEdit> MainEdits, OtherEdits;
};

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid for the callers.
inline const std::vector<TCase>& Cases() {
    // From has to be long enough to hit the intended place, since the first match is taken. In the
    // first case the form's PopupMenu line is told from the label's by the "object" that follows
    // it, and the label's by its four spaces of indentation. In the last case OtherForm's bare
    // Edit1 means its own TMemo, so it has no edit.
    static const std::vector<TCase> cases = {
        {"the form's Menu and a component's PopupMenu",
         "object MainForm: TMainForm\r\n  Caption = 'Main'\r\n  Menu = MainMenu1\r\n  PopupMenu = PopupMenu1\r\n"
         "  object Label1: TLabel\r\n    Caption = 'Find:'\r\n    PopupMenu = PopupMenu1\r\n  end\r\n"
         "  object MainMenu1: TMainMenu\r\n    object File1: TMenuItem\r\n      Caption = '&File'\r\n    end\r\n  end\r\n"
         "  object PopupMenu1: TPopupMenu\r\n  end\r\nend\r\n",
         nullptr,
         {{"MainMenu1", "TMainMenu", "mnu"}, {"PopupMenu1", "TPopupMenu", "pop"}},
         {{"Menu = MainMenu1", "Menu = mnuMainMenu1"},
          {"  PopupMenu = PopupMenu1\r\n  object", "  PopupMenu = popPopupMenu1\r\n  object"},
          {"    PopupMenu = PopupMenu1", "    PopupMenu = popPopupMenu1"},
          {"object MainMenu1", "object mnuMainMenu1"},
          {"object PopupMenu1", "object popPopupMenu1"}},
         {}},
        {"FocusControl and ActiveControl, letter case as the file has it",
         "object MainForm: TMainForm\r\n  ActiveControl = edit1\r\n  object Label1: TLabel\r\n"
         "    FocusControl = EDIT1\r\n  end\r\n  object Edit1: TEdit\r\n    Text = 'Edit1'\r\n  end\r\nend\r\n",
         nullptr,
         {{"Edit1", "TEdit", "edt"}},
         {{"ActiveControl = edit1", "ActiveControl = edtEdit1"},
          {"FocusControl = EDIT1", "FocusControl = edtEdit1"},
          {"object Edit1", "object edtEdit1"}},
         {}},
        {"a reference inside a collection item, the other items kept as written",
         "object MainForm: TMainForm\r\n  object CoolBar1: TCoolBar\r\n    Bands = <\r\n      item\r\n"
         "        Control = Panel1\r\n        Width = 100\r\n      end\r\n      item\r\n        Text = 'Two'\r\n"
         "      end>\r\n    object Panel1: TPanel\r\n    end\r\n  end\r\nend\r\n",
         nullptr,
         {{"Panel1", "TPanel", "pnl"}},
         {{"Control = Panel1", "Control = pnlPanel1"}, {"object Panel1", "object pnlPanel1"}},
         {}},
        {"nested sub-objects: a property path and a reference to a frame's component",
         "object MainForm: TMainForm\r\n  object Label1: TLabel\r\n    AnchorSideLeft.Control = Edit1\r\n"
         "    AnchorSideLeft.Side = asrBottom\r\n    FocusControl = Frame11.Edit1\r\n  end\r\n"
         "  object Edit1: TEdit\r\n  end\r\n  inline Frame11: TFrame1\r\n    inherited Edit1: TEdit\r\n"
         "      Text = 'the frame''s'\r\n    end\r\n  end\r\nend\r\n",
         nullptr,
         {{"Edit1", "TEdit", "edt"}, {"Frame11", "TFrame1", "fra"}},
         {{"AnchorSideLeft.Control = Edit1", "AnchorSideLeft.Control = edtEdit1"},
          {"FocusControl = Frame11.Edit1", "FocusControl = fraFrame11.Edit1"},
          {"object Edit1: TEdit", "object edtEdit1: TEdit"},
          {"inline Frame11", "inline fraFrame11"}},
         {}},
        {"another form of the project refers to the component by its form's name",
         "object MainForm: TMainForm\r\n  object Edit1: TEdit\r\n  end\r\nend\r\n",
         "object OtherForm: TOtherForm\r\n  object Label1: TLabel\r\n    FocusControl = MainForm.Edit1\r\n  end\r\n"
         "  object Label2: TLabel\r\n    FocusControl = Edit1\r\n  end\r\n  object Edit1: TMemo\r\n  end\r\nend\r\n",
         {{"Edit1", "TEdit", "edt"}},
         {{"object Edit1", "object edtEdit1"}},
         {{"FocusControl = MainForm.Edit1", "FocusControl = MainForm.edtEdit1"}}},
    };
    return cases;
}

// The text with each edit made once.
inline std::string Edited(std::string text, const std::vector<TEdit>& edits) {
    for (const TEdit& e : edits) {
        // The first occurrence is taken in the text as changed so far, not in the original.
        size_t at = text.find(e.From);
        // A non-fatal check, because the fatal ones need a function that returns void. A missing
        // From is reported by its text and the remaining edits still run.
        EXPECT_NE(at, std::string::npos) << e.From;
        // std::string::replace throws std::out_of_range for npos, so a failed search must skip the
        // replacement.
        if (at != std::string::npos) text.replace(at, std::string(e.From).size(), e.To);
    }
    return text;
}

// A unit declaring the form class with a field for each of the form's own components
// (not those nested in a frame).
inline std::string UnitFor(const std::string& unitName, const std::string& form) {
    // The fields come from the parsed form rather than from a second hand-written list, so unit
    // and form agree on names and classes.
    rtl::TDfmObject design = rtl::ParseTextForm(form, unitName);
    std::string fields;
    // A lambda cannot name itself, so it receives itself as the first argument in order to
    // recurse.
    auto add = [&](auto& self, const rtl::TDfmObject& o) -> void {
        for (const rtl::TDfmObject& c : o.Children) {
            fields += "    " + c.Name + ": " + c.ClassName + ";\r\n";
            // An inline frame gets a field, but its contents do not. With Frame11 the fields are
            // Label1, Edit1 and Frame11; descending into it would declare Edit1 a second time.
            if (c.Kind != rtl::okInline) self(self, c);
        }
    };
    // The walk starts with the root's children, so the form itself gets no field.
    add(add, design);
    return "unit " + unitName + ";\r\n\r\ninterface\r\n\r\ntype\r\n  " + design.ClassName + " = class(TForm)\r\n" +
           fields + "  end;\r\n\r\nimplementation\r\n\r\nend.\r\n";
}

// The second uses entry is written for cases whose Other is not nullptr. The name in braces after
// each unit is that of its form.
inline std::string ProjectFor(bool other) {
    return std::string("program Refs;\r\n\r\nuses\r\n  Main in 'Main.pas' {MainForm}") +
           (other ? ",\r\n  Other in 'Other.pas' {OtherForm}" : "") + ";\r\n\r\nbegin\r\nend.\r\n";
}

}  // namespace refcases
