// Published properties reached by name: existence, Boolean values, class names along
// the ancestors, property paths, and values as text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "experts/forms/FHRTTILib.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/TypInfo.h"

namespace {

// A control class known only from data, whose Boolean-like properties spell their value
// names in other letter cases, beside an enumeration that is no Boolean.
struct TFlags {
    // Describes a class named TFlagControl with TControl as its parent purely at run time; no C++
    // type stands behind it, so the tests reach its properties by name alone.
    TFlags() : Class("TFlagControl", vcl::TControl::StaticClass()) {
        // The last argument is the value the property holds, as an index into the names: 1 is
        // "true" for Lower and "TRUE" for Upper, while 0 is "fAlSe" for Mixed and "Yes" for Other.
        Class.AddProperty("Lower", std::make_shared<rtl::TTypeInfo>(rtl::MakeEnumType("TLower", {"false", "true"})), 1);
        Class.AddProperty("Upper", std::make_shared<rtl::TTypeInfo>(rtl::MakeEnumType("TUpper", {"FALSE", "TRUE"})), 1);
        Class.AddProperty("Mixed", std::make_shared<rtl::TTypeInfo>(rtl::MakeEnumType("TMixed", {"fAlSe", "tRuE"})), 0);
        Class.AddProperty("Other", std::make_shared<rtl::TTypeInfo>(rtl::MakeEnumType("TOther", {"Yes", "No"})), 0);
        // Created after the four properties are described, and held by the unique_ptr, which frees
        // it.
        Object.reset(rtl::CreateInstance(Class.ClassInfo(), nullptr));
    }
    // Must stay declared above Object: members are destroyed in reverse order, so the instance
    // goes before the class description it was made from.
    rtl::TDynamicClass Class;
    std::unique_ptr<rtl::TObject> Object;
};

// "对象的%s属性不是布尔属性" for the property named.
std::string NotBoolean(const std::string& name) {
    // Written as byte escapes so that the comparison does not depend on the encoding of the source
    // file. The name goes in exactly as the caller spelled it, between two fixed halves.
    return "\xb6\xd4\xcf\xf3\xb5\xc4" + name + "\xca\xf4\xd0\xd4\xb2\xbb\xca\xc7\xb2\xbc\xb6\xfb\xca\xf4\xd0\xd4";
}

// The lookup ignores letter case and takes a text, an object, an event and a set alike. It does
// not follow paths: "Font" exists, but "Font.Name" is looked up as one name and is not found. An
// empty name and a null object answer false.
TEST(RTTILib, PropertyExistsForAnyKindAndNeverRaises) {
    vcl::TButton button(nullptr);
    const struct {
        const rtl::TObject* Object;
        const char* Name;
        bool Exists;
    } cases[] = {
        {&button, "Caption", true},    {&button, "caption", true}, {&button, "Font", true},
        {&button, "OnClick", true},    {&button, "Anchors", true}, {&button, "Checked", false},
        {&button, "Font.Name", false}, {&button, "", false},       {nullptr, "Caption", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fh::PropertyExists(c.Object, c.Name), c.Exists) << c.Name;
}

// What counts is the name of the current value, compared without letter case, not the name of the
// enumeration type. Upper holds index 1, "TRUE", and reads as true; Mixed holds index 0, "fAlSe",
// and reads as false.
TEST(RTTILib, GetBooleanPropertyReadsTheValueName) {
    TFlags flags;
    vcl::TCheckBox box(nullptr);
    box.SetChecked(true);
    vcl::TForm form(nullptr);
    const struct {
        rtl::TObject* Object;
        const char* Name;
        bool Value;
    } values[] = {
        {&box, "Checked", true},
        {&box, "Enabled", true},
        {flags.Object.get(), "lower", true},
        {flags.Object.get(), "Upper", true},
        {flags.Object.get(), "Mixed", false},
    };
    for (const auto& c : values) EXPECT_EQ(fh::GetBooleanProperty(c.Object, c.Name), c.Value) << c.Name;
    // The same object is read again after the change, so an answer remembered from the first read
    // would fail here.
    box.SetChecked(false);
    EXPECT_FALSE(fh::GetBooleanProperty(&box, "checked"));

    const struct {
        rtl::TObject* Object;
        const char* Name;
    } notBoolean[] = {
        {flags.Object.get(), "Other"},  // an enumeration of other names
        {&form, "BorderStyle"},
        {&box, "Left"},     // a number
        {&box, "Caption"},  // a text
        {&form, "Font"},    // an object
    };
    // Two kinds of failure are told apart. A property that exists but is no Boolean raises an
    // exception with the message above; EPropertyError is kept for a property that cannot be
    // found, so it is caught first and counted as a failure here.
    for (const auto& c : notBoolean) {
        try {
            fh::GetBooleanProperty(c.Object, c.Name);
            ADD_FAILURE() << c.Name << " read as a Boolean";
        } catch (const rtl::EPropertyError&) {
            ADD_FAILURE() << c.Name << " is a property";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), NotBoolean(c.Name));
        }
    }
    // Unlike PropertyExists, which answers false, reading raises for an unknown name and for a
    // null object.
    EXPECT_THROW(fh::GetBooleanProperty(&box, "Missing"), rtl::EPropertyError);
    EXPECT_THROW(fh::GetBooleanProperty(nullptr, "Checked"), rtl::EPropertyError);
}

// Whole class names are compared without letter case, from the object's own class up to TObject. A
// sibling class and a mere prefix such as "TButto" do not match, and a null object matches
// nothing, not even "TObject".
TEST(RTTILib, InheritsFromClassNameFollowsTheAncestors) {
    vcl::TButton button(nullptr);
    const struct {
        const rtl::TObject* Object;
        const char* Name;
        bool Result;
    } cases[] = {
        {&button, "TButton", true},    {&button, "tcontrol", true}, {&button, "TOBJECT", true},
        {&button, "TCheckBox", false}, {&button, "TButto", false},  {nullptr, "TObject", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fh::InheritsFromClassName(c.Object, c.Name), c.Result) << c.Name;
}

// Both arguments are read and written: the object moves on to the one that holds the last
// property, and the path shrinks to what is still to be read. From the label and "Font.Name" the
// call ends at the label's font and "Name".
TEST(RTTILib, ResolvePropertyPathReachesTheLastObject) {
    vcl::TLabel label(nullptr);  // its FocusControl unassigned
    vcl::TEdit edit(nullptr);
    struct Case {
        const char* What;
        rtl::TObject* Object;
        std::string Path;
        bool Result;
        rtl::TObject* EndObject;
        std::string EndPath;
    };
    // Where a reference is unassigned, the object becomes null and the path keeps all that follows
    // that reference: "FocusControl.Font.Name" stops at FocusControl and leaves "Font.Name".
    const Case cases[] = {
        {"Font.Name", &label, "Font.Name", true, &label.Font(), "Name"},
        {"letter case", &label, "font.name", true, &label.Font(), "name"},
        {"no dot", &label, "Caption", true, &label, "Caption"},
        {"unassigned", &label, "FocusControl.Name", false, nullptr, "Name"},
        {"unassigned on the way", &label, "FocusControl.Font.Name", false, nullptr, "Font.Name"},
    };
    // The call changes both arguments, so it gets copies and the case stays intact for the
    // comparison.
    for (const Case& c : cases) {
        rtl::TObject* obj = c.Object;
        std::string path = c.Path;
        EXPECT_EQ(fh::ResolvePropertyPath(obj, path), c.Result) << c.What;
        EXPECT_EQ(obj, c.EndObject) << c.What;
        EXPECT_EQ(path, c.EndPath) << c.What;
    }
    // With the reference assigned, the same kind of path crosses two objects, first the edit and
    // then its font.
    label.SetFocusControl(&edit);
    rtl::TObject* obj = &label;
    std::string path = "FocusControl.Font.Color";
    EXPECT_TRUE(fh::ResolvePropertyPath(obj, path));
    EXPECT_EQ(obj, &edit.Font());
    EXPECT_EQ(path, "Color");

    // Through a property that holds no object: no object, not its value read as one.
    obj = &label;
    // The start object has to be set again before this call, since the previous one left it at the
    // edit's font.
    path = "Caption.Name";
    EXPECT_FALSE(fh::ResolvePropertyPath(obj, path));
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(path, "Name");
    obj = &label;
    // A name that does not exist raises, whereas an unassigned reference just answers false.
    path = "Missing.Name";
    EXPECT_THROW(fh::ResolvePropertyPath(obj, path), rtl::EPropertyError);
}

TEST(RTTILib, ValuesAsTextReadBackAsWritten) {
    vcl::TForm form(nullptr);
    // The form owns both controls and frees them, so the test does not delete them.
    auto* edit = new vcl::TEdit(&form);
    // The name is needed further down, where the reference to this edit is read as text.
    edit->SetName("Edit1");
    auto* label = new vcl::TLabel(&form);
    const struct {
        rtl::TObject* Object;
        const char* Name;
        const char* Text;
    } cases[] = {
        {&form, "BorderStyle", "bsDialog"},
        {&form, "BorderIcons", "[biSystemMenu,biHelp]"},
        {&form, "Caption", "Comment Striper"},
        {&form, "Left", "-12"},
        {edit, "Enabled", "False"},
    };
    for (const auto& c : cases) {
        fh::SetPropertyText(c.Object, c.Name, c.Text);
        EXPECT_EQ(fh::GetPropertyText(c.Object, c.Name), c.Text) << c.Name;
    }
    // Checks the property itself, in case text were stored and returned without reaching the form.
    EXPECT_EQ(form.BorderStyle(), vcl::bsDialog);
    // A reference reads as the component's name.
    label->SetFocusControl(edit);
    EXPECT_EQ(fh::GetPropertyText(label, "FocusControl"), "Edit1");
    // References convert one way only: the name can be read, but writing the same name back
    // raises.
    EXPECT_THROW(fh::SetPropertyText(label, "FocusControl", "Edit1"), rtl::EPropertyConvertError);
    EXPECT_THROW(fh::SetPropertyText(&form, "BorderStyle", "bsNone2"), rtl::EPropertyConvertError);
    EXPECT_THROW(fh::SetPropertyText(&form, "BorderIcons", "[biNone]"), rtl::EPropertyConvertError);
    EXPECT_THROW(fh::SetPropertyText(&form, "Left", "twelve"), rtl::Exception);
    EXPECT_THROW(fh::GetPropertyText(&form, "Missing"), rtl::EPropertyError);
    EXPECT_THROW(fh::SetPropertyText(&form, "Missing", "1"), rtl::EPropertyError);
    // The rejected "bsNone2" above left the earlier value in place.
    EXPECT_EQ(form.BorderStyle(), vcl::bsDialog);
}

}  // namespace
