// The controls' published properties and their classes known by name, as a dialog's
// form design reaches them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/controls/FHCheckGroupBox.h"
#include "framework/controls/FHControls.h"
#include "framework/controls/FHRadioGroupBox.h"
#include "framework/controls/REEdit.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Streaming.h"
#include "platform/TypInfo.h"

namespace {

// What a design writes: the stored default decides whether a value is written at all.
TEST(ControlsPublished, PropertiesWithTheirStoredDefaults) {
    // An empty defaultValue means that the property has no stored default, which is not the same
    // as a default of 0. For the Boolean properties 1 stands for True.
    struct Case {
        const rtl::TClassInfo* cls;
        const char* name;
        rtl::TTypeKind kind;
        std::optional<int64_t> defaultValue;
        bool writable;
    };
    // The two Checked rows differ on purpose: the check box has a default of True and the radio
    // box has none. The written texts further down depend on that difference. Valid and Empty can
    // only be read.
    const Case cases[] = {
        {&fh::TFHCheckGroupBox::StaticClass(), "Checked", rtl::tkEnumeration, 1, true},
        {&fh::TFHRadioGroupBox::StaticClass(), "Checked", rtl::tkEnumeration, std::nullopt, true},
        {&fh::TFHCheckGroupBox::StaticClass(), "FrameVisible", rtl::tkEnumeration, 1, true},
        {&fh::TFHRadioGroupBox::StaticClass(), "FrameVisible", rtl::tkEnumeration, 1, true},
        {&fh::TFHRadioGroupBox::StaticClass(), "Caption", rtl::tkString, std::nullopt, true},
        {&fh::TFHCheckGroupBox::StaticClass(), "Enabled", rtl::tkEnumeration, 1, true},
        {&fh::TFHRadioGroupBox::StaticClass(), "OnClick", rtl::tkMethod, std::nullopt, true},
        {&fh::TREEdit::StaticClass(), "Text", rtl::tkString, std::nullopt, true},
        {&fh::TREEdit::StaticClass(), "OnKeyPress", rtl::tkMethod, std::nullopt, true},
        {&fh::TFHCheckGroupBox::StaticClass(), "OnCheckBoxClick", rtl::tkMethod, std::nullopt, true},
        {&fh::TFHRadioGroupBox::StaticClass(), "OnRadioButtonClick", rtl::tkMethod, std::nullopt, true},
        {&fh::TREEdit::StaticClass(), "Expression", rtl::tkString, std::nullopt, true},
        {&fh::TREEdit::StaticClass(), "InputExpression", rtl::tkString, std::nullopt, true},
        {&fh::TREEdit::StaticClass(), "CanEmpty", rtl::tkEnumeration, 1, true},
        {&fh::TREEdit::StaticClass(), "EditAlign", rtl::tkEnumeration, std::nullopt, true},
        {&fh::TREEdit::StaticClass(), "Valid", rtl::tkEnumeration, std::nullopt, false},
        {&fh::TREEdit::StaticClass(), "Empty", rtl::tkEnumeration, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A name that is not published gives null, so the test stops here before the pointer is
        // used.
        const rtl::TPropInfo* p = rtl::GetPropInfo(*c.cls, c.name);
        ASSERT_NE(p, nullptr) << c.cls->Name << "." << c.name;
        EXPECT_EQ(p->Kind(), c.kind) << c.name;
        EXPECT_EQ(p->Default, c.defaultValue) << c.cls->Name << "." << c.name;
        EXPECT_EQ(p->Writable(), c.writable) << c.name;
    }
    // Written: the radio box's state always, the check box's only when unchecked; the
    // boxes' own properties in the order they are published.
    vcl::TForm form(nullptr);
    // The names appear in the written text, and FindComponent uses them below to get the boxes
    // back.
    form.SetName("Form1");
    auto* check = new fh::TFHCheckGroupBox(&form);
    check->SetName("Check1");
    check->SetParent(&form);
    auto* radio = new fh::TFHRadioGroupBox(&form);
    radio->SetName("Radio1");
    radio->SetParent(&form);
    // Builds the text expected for one child of the form. The position and size are zero because
    // the test sets no bounds. The own part must bring its indentation and line ends with it, as
    // it is put in unchanged just before the end line.
    auto box = [](const char* name, const char* cls, const char* own) {
        return std::string("  object ") + name + ": " + cls +
               "\r\n    Left = 0\r\n    Top = 0\r\n    Width = 0\r\n    Height = 0\r\n" + own + "  end\r\n";
    };
    const std::string head =
        "object Form1: TForm\r\n  Left = 0\r\n  Top = 0\r\n  ClientHeight = 0\r\n  ClientWidth = 0\r\n";
    // Both boxes are still as constructed, that is, checked. The check box matches its default and
    // adds nothing, while the radio box writes Checked = True because it has no default to match.
    // FrameVisible is at its default in both and is left out.
    EXPECT_EQ(rtl::ComponentToText(form), head + box("Check1", "TFHCheckGroupBox", "") +
                                              box("Radio1", "TFHRadioGroupBox", "    Checked = True\r\n") + "end\r\n");
    // The values go in as text through the property information, the way a design sets them. None
    // of the three is then at its default, so each must appear in the next text.
    for (const char* name : {"Check1", "Radio1"}) {
        auto* b = form.FindComponent(name);
        for (const char* prop : {"Checked", "Ctl3D", "FrameVisible"})
            rtl::SetPropText(b, rtl::FindPropInfo(b, prop), "False");
    }
    // With everything set to False the two kinds of box write the same three lines, so one string
    // serves both.
    const char* own = "    Checked = False\r\n    Ctl3D = False\r\n    FrameVisible = False\r\n";
    EXPECT_EQ(rtl::ComponentToText(form),
              head + box("Check1", "TFHCheckGroupBox", own) + box("Radio1", "TFHRadioGroupBox", own) + "end\r\n");
}

TEST(ControlsPublished, ValuesAsTextGoThroughTheControlsOwnSetters) {
    fh::TFHCheckGroupBox box(nullptr);
    // The edit is there to show the effect: it becomes disabled only if writing Checked as text
    // runs the box's setter, which passes the state on to the contents. Storing the value alone
    // would leave it enabled.
    auto* inner = new vcl::TEdit(&box);
    inner->SetParent(&box);
    rtl::SetPropText(&box, rtl::FindPropInfo(&box, "Checked"), "False");
    EXPECT_FALSE(inner->Enabled());
    // The caption is read back from the inner check box, not from the box, so the new text must
    // have been handed on to the control that shows it.
    rtl::SetPropText(&box, rtl::FindPropInfo(&box, "Caption"), "Options");
    EXPECT_EQ(box.CheckBox()->Text(), "Options");

    fh::TREEdit edit(nullptr);
    // An enumeration value is given by its name, which must be turned into the matching constant.
    rtl::SetPropText(&edit, rtl::FindPropInfo(&edit, "EditAlign"), "eaRight");
    EXPECT_EQ(edit.EditAlign(), fh::eaRight);
    // A design that stores an invalid pattern fails to load.
    try {
        // The bracket is never closed, so the pattern cannot be compiled and the setter must
        // throw. The line after it is reached only if the pattern was accepted.
        rtl::SetPropText(&edit, rtl::FindPropInfo(&edit, "InputExpression"), "[a-");
        ADD_FAILURE() << "an invalid pattern was taken";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid input regular expression");
    }
    // The failed write must not leave the rejected pattern in the property.
    EXPECT_EQ(edit.InputExpression(), "");
}

TEST(ControlsPublished, ClassesAreKnownByNameWhileTheUnitIsStarted) {
    // The names can be looked up only between this call and the finalization below, so all
    // creating by name has to happen in between.
    fh::FHControlsInitialization();
    for (const char* name : {"TFHCheckGroupBox", "TFHRadioGroupBox", "TREEdit"}) {
        const rtl::TClassInfo* cls = rtl::GetClass(name);
        ASSERT_NE(cls, nullptr) << name;
        // Nothing here deletes the instance that is made; it is left to this owner, which lives
        // for one pass of the loop and so ends before the classes are taken out again.
        rtl::TComponent owner(nullptr);
        // The object is made from the class information alone, so its own class name shows that
        // the registered name leads to the right class.
        rtl::TObject* made = rtl::CreateInstance(*cls, &owner);
        EXPECT_EQ(made->ClassName(), name);
    }
    fh::FHControlsFinalization();
    // After finalization the lookup must give null for the same names, so no entry is left behind.
    for (const char* name : {"TFHCheckGroupBox", "TFHRadioGroupBox", "TREEdit"})
        EXPECT_EQ(rtl::GetClass(name), nullptr) << name;
    // The boxes' parent class is the host's custom group box (their common base is no
    // class of the class library).
    for (const rtl::TClassInfo* cls : {&fh::TFHCheckGroupBox::StaticClass(), &fh::TFHRadioGroupBox::StaticClass()})
        EXPECT_EQ(cls->Parent, &vcl::TCustomGroupBox::StaticClass()) << cls->Name;
}

// The group box properties the boxes take over and the edit properties the
// regular-expression edit takes over are all published, so that designs using them load.
TEST(ControlsPublished, TheInheritedListsAreWhole) {
    // The names are written out here and not taken from the classes, so a property that is no
    // longer published fails under its own name. Extra published properties are not noticed.
    const char* const boxes[] = {"Align",      "Anchors",        "BiDiMode",       "Color",       "Constraints",
                                 "Ctl3D",      "DockSite",       "DragCursor",     "DragKind",    "DragMode",
                                 "Enabled",    "Font",           "ParentBiDiMode", "ParentColor", "ParentCtl3D",
                                 "ParentFont", "ParentShowHint", "PopupMenu",      "ShowHint",    "TabStop",
                                 "Visible",    "OnClick",        "OnContextPopup", "OnDblClick",  "OnDragDrop",
                                 "OnDockDrop", "OnDockOver",     "OnDragOver",     "OnEndDock",   "OnEndDrag",
                                 "OnEnter",    "OnExit",         "OnGetSiteInfo",  "OnMouseDown", "OnMouseMove",
                                 "OnMouseUp",  "OnStartDock",    "OnStartDrag",    "OnUnDock"};
    const char* const edit[] = {"Anchors",     "AutoSelect",  "AutoSize",    "BiDiMode",       "BorderStyle",
                                "CharCase",    "Color",       "Constraints", "Ctl3D",          "DragCursor",
                                "DragKind",    "DragMode",    "Enabled",     "Font",           "HideSelection",
                                "ImeMode",     "ImeName",     "MaxLength",   "OEMConvert",     "ParentBiDiMode",
                                "ParentColor", "ParentCtl3D", "ParentFont",  "ParentShowHint", "PasswordChar",
                                "PopupMenu",   "ReadOnly",    "ShowHint",    "TabOrder",       "TabStop",
                                "Text",        "Visible",     "OnChange",    "OnClick",        "OnContextPopup",
                                "OnDblClick",  "OnDragDrop",  "OnDragOver",  "OnEndDock",      "OnEndDrag",
                                "OnEnter",     "OnExit",      "OnKeyDown",   "OnKeyPress",     "OnKeyUp",
                                "OnMouseDown", "OnMouseMove", "OnMouseUp",   "OnStartDock",    "OnStartDrag"};
    // These are expectations and not assertions, so one run reports every missing name of both
    // boxes and of the edit.
    for (const rtl::TClassInfo* cls : {&fh::TFHCheckGroupBox::StaticClass(), &fh::TFHRadioGroupBox::StaticClass()})
        for (const char* name : boxes) EXPECT_NE(rtl::GetPropInfo(*cls, name), nullptr) << cls->Name << "." << name;
    for (const char* name : edit) EXPECT_NE(rtl::GetPropInfo(fh::TREEdit::StaticClass(), name), nullptr) << name;
    // The property must carry the class it refers to, here the popup menu, and not only the fact
    // that it holds an object.
    EXPECT_EQ(rtl::GetPropInfo(fh::TFHCheckGroupBox::StaticClass(), "PopupMenu")->PropType().ClassType,
              &vcl::TPopupMenu::StaticClass());
    // The names of an enumeration's values are what lets a design say ecLowerCase; there must be
    // three of them.
    EXPECT_EQ(rtl::GetPropInfo(fh::TREEdit::StaticClass(), "CharCase")->PropType().EnumNames.size(), 3u);
}

// A dialog design using them loads, and what is written from it reads back the same.
TEST(ControlsPublished, ADesignUsingTheInheritedPropertiesLoadsAndRoundTrips) {
    // The design names its classes as text, so they must be registered before the first form is
    // read.
    fh::FHControlsInitialization();
    // The design mixes the kinds of value a reader has to handle: strings, Booleans, enumeration
    // names, a property of a nested object (Constraints.MaxHeight) and references to another
    // component by its name.
    const std::string design =
        "object Form1: TForm\n"
        "  object PopupMenu1: TPopupMenu\n  end\n"
        "  object Box1: TFHCheckGroupBox\n    Caption = 'Options'\n    PopupMenu = PopupMenu1\n    DockSite = True\n"
        "    ParentCtl3D = False\n    BiDiMode = bdRightToLeft\n    Constraints.MaxHeight = 90\n  end\n"
        "  object Box2: TFHRadioGroupBox\n    Caption = 'One'\n    DragKind = dkDock\n    PopupMenu = PopupMenu1\n  end\n"
        "  object Edit1: TREEdit\n    CharCase = ecLowerCase\n    BorderStyle = bsNone\n    ImeName = 'Pinyin'\n"
        "    PopupMenu = PopupMenu1\n    HideSelection = False\n  end\n"
        "end\n";
    std::string written;
    // Round 0 reads the design above, and round 1 reads what round 0 wrote. Each round has a new
    // form, so no value can carry over from one to the other.
    for (int round = 0; round < 2; ++round) {
        vcl::TForm form(nullptr);
        rtl::ReadTextForm(round ? written : design, form, "options.dfm");
        rtl::TComponent* menu = form.FindComponent("PopupMenu1");
        // The test must stop if the menu is missing: references that were not resolved would be
        // null too and would compare equal to it below.
        ASSERT_NE(menu, nullptr);
        for (const char* name : {"Box1", "Box2", "Edit1"})
            EXPECT_EQ(rtl::GetObjectProp(form.FindComponent(name), "PopupMenu"), menu) << name;
        // Reads a property as text and follows at most one dot. For "Constraints.MaxHeight" the
        // dot is at 11: the first 11 characters fetch the nested object, 12 are then dropped, and
        // MaxHeight is looked up on that object.
        auto text = [&](const char* name, const char* prop) {
            rtl::TObject* obj = form.FindComponent(name);
            std::string_view path = prop;
            if (size_t dot = path.find('.'); dot != std::string_view::npos) {
                obj = rtl::GetObjectProp(obj, path.substr(0, dot));
                path.remove_prefix(dot + 1);
            }
            return rtl::GetPropText(obj, rtl::FindPropInfo(obj, path));
        };
        // These checks run in both rounds. Comparing the two texts would not be enough, because a
        // property lost on the first reading would be missing from both.
        EXPECT_EQ(text("Box1", "DockSite"), "True");
        EXPECT_EQ(text("Box1", "ParentCtl3D"), "False");
        EXPECT_EQ(text("Box1", "BiDiMode"), "bdRightToLeft");
        EXPECT_EQ(text("Box1", "Constraints.MaxHeight"), "90");
        EXPECT_EQ(text("Box2", "DragKind"), "dkDock");
        EXPECT_EQ(text("Edit1", "CharCase"), "ecLowerCase");
        EXPECT_EQ(text("Edit1", "BorderStyle"), "bsNone");
        EXPECT_EQ(text("Edit1", "ImeName"), "Pinyin");
        EXPECT_EQ(text("Edit1", "HideSelection"), "False");
        const std::string again = rtl::ComponentToText(form);
        // Only the second round has a text to compare with. The design itself is no measure, since
        // the writer uses other line ends and adds positions and sizes.
        if (round) {
            EXPECT_EQ(again, written);
        }
        written = again;
    }
    // Both forms are gone by now, as each ended with its round, so no control outlives the
    // registration of its class.
    fh::FHControlsFinalization();
}

}  // namespace
