// The controls' published properties and their classes known by name, as a dialog's
// form design reaches them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/controls/FHCheckGroupBox.h"
#include "framework/controls/FHControls.h"
#include "framework/controls/FHRadioGroupBox.h"
#include "framework/controls/REEdit.h"
#include "platform/TypInfo.h"

namespace {

// What a design writes: the stored default decides whether a value is written at all.
TEST(ControlsPublished, PropertiesWithTheirStoredDefaults) {
    struct Case {
        const rtl::TClassInfo* cls;
        const char* name;
        rtl::TTypeKind kind;
        std::optional<int64_t> defaultValue;
        bool writable;
    };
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
        const rtl::TPropInfo* p = rtl::GetPropInfo(*c.cls, c.name);
        ASSERT_NE(p, nullptr) << c.cls->Name << "." << c.name;
        EXPECT_EQ(p->Kind(), c.kind) << c.name;
        EXPECT_EQ(p->Default, c.defaultValue) << c.cls->Name << "." << c.name;
        EXPECT_EQ(p->Writable(), c.writable) << c.name;
    }
}

TEST(ControlsPublished, ValuesAsTextGoThroughTheControlsOwnSetters) {
    fh::TFHCheckGroupBox box(nullptr);
    auto* inner = new vcl::TEdit(&box);
    inner->SetParent(&box);
    rtl::SetPropText(&box, rtl::FindPropInfo(&box, "Checked"), "False");
    EXPECT_FALSE(inner->Enabled());
    rtl::SetPropText(&box, rtl::FindPropInfo(&box, "Caption"), "Options");
    EXPECT_EQ(box.CheckBox()->Text(), "Options");

    fh::TREEdit edit(nullptr);
    rtl::SetPropText(&edit, rtl::FindPropInfo(&edit, "EditAlign"), "eaRight");
    EXPECT_EQ(edit.EditAlign(), fh::eaRight);
    // A design that stores an invalid pattern fails to load.
    try {
        rtl::SetPropText(&edit, rtl::FindPropInfo(&edit, "InputExpression"), "[a-");
        ADD_FAILURE() << "an invalid pattern was taken";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid input regular expression");
    }
    EXPECT_EQ(edit.InputExpression(), "");
}

TEST(ControlsPublished, ClassesAreKnownByNameWhileTheUnitIsStarted) {
    fh::FHControlsInitialization();
    for (const char* name : {"TFHCheckGroupBox", "TFHRadioGroupBox", "TREEdit"}) {
        const rtl::TClassInfo* cls = rtl::GetClass(name);
        ASSERT_NE(cls, nullptr) << name;
        rtl::TComponent owner(nullptr);
        rtl::TObject* made = rtl::CreateInstance(*cls, &owner);
        EXPECT_EQ(made->ClassName(), name);
    }
    fh::FHControlsFinalization();
    for (const char* name : {"TFHCheckGroupBox", "TFHRadioGroupBox", "TREEdit"})
        EXPECT_EQ(rtl::GetClass(name), nullptr) << name;
}

}  // namespace
