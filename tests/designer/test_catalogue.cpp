// The component catalogue: classes, ancestry and property kinds as the IDE has them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "headless/designer/Catalogue.h"
#include "headless/designer/Packages.h"
#include "platform/StdCtrls.h"
#include "platform/TypInfo.h"

using headless::TComponentCatalogue;

namespace {

// Walks from the class itself up through Parent, so a class counts as its own ancestor and a null
// class gives false. Names are compared without regard to letter case.
bool InheritsByName(const rtl::TClassInfo* c, const std::string& ancestor) {
    for (; c; c = c->Parent)
        if (rtl::SameText(c->Name, ancestor)) return true;
    return false;
}

// One row checks a class, one of its ancestors, its package and one property. Detail is looked at
// for enumeration, set and class properties; rows of other kinds leave it "".
struct TKindCase {
    const char* Class;
    const char* Ancestor;  // named somewhere in its ancestry
    const char* Package;
    const char* Prop;
    rtl::TTypeKind Kind;
    const char* Detail;  // an enumeration or set element name, a class name; "" for none
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// TKindCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const TKindCase& c, std::ostream* os) { *os << c.Class << "." << c.Prop << ", from " << c.Ancestor; }

class CatalogueKinds : public ::testing::TestWithParam<TKindCase> {};

TEST_P(CatalogueKinds, ClassAncestryAndPropertyKind) {
    const TKindCase& c = GetParam();
    TComponentCatalogue& cat = TComponentCatalogue::Standard();
    const rtl::TClassInfo* cls = cat.Find(c.Class);
    // Fatal, since cls is dereferenced below.
    ASSERT_NE(cls, nullptr) << c.Class;
    EXPECT_EQ(cls->Name, c.Class);
    EXPECT_TRUE(InheritsByName(cls, c.Ancestor)) << c.Class << " from " << c.Ancestor;
    EXPECT_TRUE(InheritsByName(cls, "TComponent"));
    EXPECT_EQ(cat.PackageOf(c.Class), c.Package);
    // Created by name, as the form reader does.
    EXPECT_EQ(rtl::GetClass(c.Class), cls);
    const rtl::TPropInfo* p = rtl::GetPropInfo(*cls, c.Prop);
    ASSERT_NE(p, nullptr) << c.Class << "." << c.Prop;
    EXPECT_EQ(p->Kind(), c.Kind) << c.Class << "." << c.Prop;
    const std::string detail = c.Detail;
    // A value of 0 or more means the enumeration knows the name. The position is left open, so the
    // order of the values can change without touching the rows.
    if (c.Kind == rtl::tkEnumeration) {
        EXPECT_GE(rtl::GetEnumValue(p->PropType(), detail), 0);
    }
    // A set's element names belong to its component type, not to the set type, so CompType is
    // checked for null and then searched.
    if (c.Kind == rtl::tkSet) {
        ASSERT_NE(p->PropType().CompType, nullptr);
        EXPECT_GE(rtl::GetEnumValue(*p->PropType().CompType, detail), 0);
    }
    // Detail may name the property's class or an ancestor of it, because InheritsByName begins
    // with the class itself.
    if (c.Kind == rtl::tkClass) {
        ASSERT_NE(p->PropType().ClassType, nullptr);
        EXPECT_TRUE(InheritsByName(p->PropType().ClassType, detail));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Standard, CatalogueKinds,
    ::testing::Values(
        // native classes keep their native class and properties
        TKindCase{"TButton", "TControl", "dclstd50.bpl", "Caption", rtl::tkString, ""},
        TKindCase{"TMemo", "TCustomEdit", "dclstd50.bpl", "ScrollBars", rtl::tkEnumeration, "ssBoth"},
        // dynamic classes, some below a concrete native class
        TKindCase{"TBitBtn", "TButton", "dclstd50.bpl", "Kind", rtl::tkEnumeration, "bkOK"},
        TKindCase{"TBitBtn", "TButtonControl", "dclstd50.bpl", "Caption", rtl::tkString, ""},
        TKindCase{"TBitBtn", "TWinControl", "dclstd50.bpl", "Glyph", rtl::tkClass,
                  "TBitmap"},  // a bitmap's data, not a picture's
        TKindCase{"TScrollBar", "TWinControl", "dclstd50.bpl", "Max", rtl::tkInteger, ""},
        TKindCase{"TScrollBar", "TControl", "dclstd50.bpl", "Anchors", rtl::tkSet, "akRight"},
        TKindCase{"TSpeedButton", "TGraphicControl", "dclstd50.bpl", "OnClick", rtl::tkMethod, ""},
        TKindCase{"TStringGrid", "TCustomGrid", "dclstd50.bpl", "Options", rtl::tkSet, "goEditing"},
        TKindCase{"TStringGrid", "TDrawGrid", "dclstd50.bpl", "FixedColor", rtl::tkInteger, ""},
        TKindCase{"TRichEdit", "TCustomMemo", "dclstd50.bpl", "ScrollBars", rtl::tkEnumeration, "ssVertical"},
        TKindCase{"TDateTimePicker", "TWinControl", "dclstd50.bpl", "Date", rtl::tkFloat, ""},
        TKindCase{"TMaskEdit", "TCustomEdit", "dclstd50.bpl", "PasswordChar", rtl::tkChar, ""},
        TKindCase{"TReplaceDialog", "TFindDialog", "dclstd50.bpl", "Options", rtl::tkSet, "frMatchCase"},
        TKindCase{"TStatusBar", "TWinControl", "dclstd50.bpl", "Font", rtl::tkClass, "TFont"},
        TKindCase{"TTable", "TDataSet", "dcldb50.bpl", "MasterSource", rtl::tkClass, "TDataSource"},
        TKindCase{"TDBEdit", "TCustomMaskEdit", "dcldb50.bpl", "DataField", rtl::tkString, ""},
        TKindCase{"TDBNavigator", "TCustomPanel", "dcldb50.bpl", "VisibleButtons", rtl::tkSet, "nbPost"},
        TKindCase{"TClientSocket", "TAbstractSocket", "dclnet50.bpl", "Port", rtl::tkInteger, ""},
        TKindCase{"TSpinEdit", "TCustomEdit", "dclsmp50.bpl", "Value", rtl::tkInteger, ""}),
    [](const ::testing::TestParamInfo<TKindCase>& info) {
        // Test names must be unique and made of letters, digits and underscores. TBitBtn has three
        // rows that differ in Prop, giving TBitBtn_Kind, TBitBtn_Caption and TBitBtn_Glyph; a
        // second row for the same class and property would clash.
        return std::string(info.param.Class) + "_" + info.param.Prop;
    });

// Goes from the package lists to the catalogue: a listed name must be found there, and creation by
// name must lead to the same class object, not just to one of equal name.
TEST(Catalogue, PackagesListEveryClassAndEachIsKnown) {
    TComponentCatalogue& cat = TComponentCatalogue::Standard();
    headless::TPackageServices services;
    // Fatal, because the next line indexes the first package.
    ASSERT_EQ(services.GetPackageCount(), 4);
    EXPECT_EQ(services.Packages()[0].FileName, "dclstd50.bpl");
    int total = 0;
    for (int p = 0; p < services.GetPackageCount(); ++p)
        for (int i = 0; i < services.GetComponentCount(p); ++i, ++total) {
            const std::string name = services.GetComponentName(p, i);
            const rtl::TClassInfo* cls = cat.Find(name);
            ASSERT_NE(cls, nullptr) << name;
            EXPECT_EQ(rtl::GetClass(name), cls) << name << " is not created by name";
        }
    // A lower bound, so adding components does not break the test while an empty or cut-off list
    // does.
    EXPECT_GE(total, 80);
    // Abstract ancestors are no palette entries.
    for (const auto& p : services.Packages())
        for (const auto& c : p.Components) EXPECT_NE(c, "TCustomGrid");
}

// Reads the defaults before anything is written, then writes two properties and reads them back
// through the same type information.
TEST(Catalogue, DynamicInstanceKeepsValuesAndDefaults) {
    const rtl::TClassInfo* cls = TComponentCatalogue::Standard().Find("TBitBtn");
    ASSERT_NE(cls, nullptr);
    // Passed to CreateInstance as the owner of the new component; the test does not delete btn
    // itself.
    rtl::TComponent owner(nullptr);
    auto* btn = dynamic_cast<rtl::TComponent*>(rtl::CreateInstance(*cls, &owner));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->ClassName(), "TBitBtn");
    // Nothing has been assigned yet, so bkCustom and the 4 of Spacing are the values a new
    // instance starts with.
    EXPECT_EQ(rtl::GetPropText(btn, rtl::FindPropInfo(btn, "Kind")), "bkCustom");
    EXPECT_EQ(rtl::GetOrdProp(btn, "Spacing"), 4);
    // The enumeration is set by the name of its value, the form in which a form file holds it.
    rtl::SetPropText(btn, rtl::FindPropInfo(btn, "Kind"), "bkClose");
    rtl::SetStrProp(btn, "Caption", "&Close");
    EXPECT_EQ(rtl::GetPropText(btn, rtl::FindPropInfo(btn, "Kind")), "bkClose");
    EXPECT_EQ(rtl::GetStrProp(btn, "Caption"), "&Close");
    // The native TButton is still what "TButton" creates.
    EXPECT_EQ(rtl::GetClass("TButton"), &vcl::TButton::StaticClass());
}

// Messages have the shape name(line): reason, with the name passed to Load and lines counted from
// 1. In the second case the bad type stands below the package and class lines, hence t.cat(3).
TEST(Catalogue, MalformedLinesNameTheLine) {
    struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"package p.bpl\nclass TZzA TNoSuchParent\n", "t.cat(2): unknown parent class TNoSuchParent"},
        {"package p.bpl\nclass TZzB TComponent\n  Size TNoSuchType\n", "t.cat(3): unknown type TNoSuchType"},
        {"  Size Integer\n", "t.cat(1): property outside a class"},
        {"enum TZzE a b\npackage p.bpl\nclass TZzC TComponent\n  E TZzE = c\n", "t.cat(4): unknown value c of TZzE"},
        {"bogus line\n", "t.cat(1): unknown line: bogus"},
        {"package p.bpl\nclass TZzD TComponent\nclass TZzD TComponent\n", "t.cat(3): class TZzD declared twice"},
    };
    for (const auto& c : cases) {
        // A new catalogue for each text keeps the declarations of one case out of the next, so
        // "declared twice" can come only from the text itself.
        TComponentCatalogue cat;
        try {
            cat.Load(c.Text, "t.cat");
            // Reached when Load accepts the text. Without this line a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const rtl::EParserError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST(Catalogue, UnknownClassOfAFormFileIsMadeFromItsValues) {
    const char* text =
        "object F: TForm\n"
        "  object Grid1: TAdvQzGrid\n"
        "    Rows = 12\n"
        "    Ratio = 1.5\n"
        "    Title = 'x'\n"
        "    Sizable = True\n"
        "    Mode = gmFancy\n"
        "    Opts = [goA, goB]\n"
        "    Buddy = Grid2\n"
        "    OnPaint = Grid1Paint\n"
        "    Font.Style = [fsBold]\n"
        "  end\n"
        "  object Grid2: TAdvQzGrid\n"
        "    Extra = 3\n"
        "  end\n"
        "end\n";
    rtl::TDfmObject design = rtl::ParseTextForm(text, "F.dfm");
    // Nothing is loaded into this catalogue, so what is known of TAdvQzGrid comes from the design.
    TComponentCatalogue cat;
    headless::TDesignClasses classes = cat.PrepareDesign(design);
    // The lookup takes the design object instead of a class name, as the class is not registered
    // by name.
    const rtl::TClassInfo* cls = classes.Find(design.Children[0]);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Name, "TAdvQzGrid");
    EXPECT_EQ(rtl::GetClass("TAdvQzGrid"), nullptr);  // the design's own, not known by name
    EXPECT_EQ(cls->Parent, &rtl::TComponent::StaticClass());
    struct {
        const char* Prop;
        rtl::TTypeKind Kind;
    } kinds[] = {{"Rows", rtl::tkInteger},        {"Ratio", rtl::tkFloat},      {"Title", rtl::tkString},
                 {"Sizable", rtl::tkEnumeration}, {"Mode", rtl::tkEnumeration}, {"Opts", rtl::tkSet},
                 {"Buddy", rtl::tkClass},         {"OnPaint", rtl::tkMethod},   {"Extra", rtl::tkInteger}};
    const rtl::TClassInfo* second = classes.Find(design.Children[1]);
    ASSERT_NE(second, nullptr);
    for (const auto& k : kinds) {
        // Extra is written on Grid2 alone, so it is looked up in the class found for that object;
        // the other properties are looked up in the class of Grid1.
        const rtl::TPropInfo* p = rtl::GetPropInfo(k.Prop == std::string("Extra") ? *second : *cls, k.Prop);
        ASSERT_NE(p, nullptr) << k.Prop;
        EXPECT_EQ(p->Kind(), k.Kind) << k.Prop;
    }
    // True is recognised as a Boolean, not as the single value of a made-up enumeration such as
    // the one for Mode.
    EXPECT_EQ(rtl::GetPropInfo(*cls, "Sizable")->PropType().Name, "Boolean");
    EXPECT_EQ(rtl::GetPropInfo(*cls, "Font.Style"), nullptr);  // kept in the design only
    // The elements take their bits in the order written: goA is bit 0 and goB bit 1, so [goB] is 1
    // << 1 = 2.
    EXPECT_EQ(rtl::StringToSet(rtl::GetPropInfo(*cls, "Opts")->PropType(), "[goB]"), 2);
}

}  // namespace
