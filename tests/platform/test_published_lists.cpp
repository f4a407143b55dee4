// What the class library's classes publish, as real form files carry it: references to
// menus, actions, pop-up menus and controls resolve to the components, enumerations and
// sets take their value names, parts (constraints, scroll bars, icons, bitmaps) their
// values, and handlers bind only to events they fit. Each fixture is read by the strict
// reader, written from the live components and read again to the same text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/Streaming.h"
#include "platform/TypInfo.h"

using namespace vcl;
using namespace rtl;

namespace {

// Loads form text into a live form, inspects it through published properties, writes it out and
// loads that into a second form, where the same checks and the same text must hold. The form class
// supplies named handlers of four different signatures, which event properties in the text bind to
// by name. Small helpers read a property as text or as an object reference, starting from the form
// or from a component found by name. Two further tests cover what happens to references when
// either side is deleted, and the exact messages for values that cannot be read.
class TFormFixture : public TForm {
    FH_PUBLISHED(TFormFixture, TForm)
public:
    using TForm::TForm;
    ~TFormFixture() override;
    // The handlers are empty because they are only bound and never fired here; what matters is the
    // parameter list, which decides the events each one fits.
    void ButtonMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
    void EditKeyDown(TObject*, uint16_t&, TShiftState) {}
    void FormCloseQuery(TObject*, bool&) {}
    void AnyClick(TObject*) {}
};
TFormFixture::~TFormFixture() = default;

// Form text names handlers as strings, so a handler can be bound only if it is listed here under
// the name used in the fixtures. The static table is built on the first call, from the class info
// passed then, and later calls return the same one.
const TTypeData* TFormFixture::PublishedData(const TClassInfo& cls) {
    static const TTypeData data = TPublisher<TFormFixture>(cls)
                                      .Method<&TFormFixture::ButtonMouseDown>("ButtonMouseDown")
                                      .Method<&TFormFixture::EditKeyDown>("EditKeyDown")
                                      .Method<&TFormFixture::FormCloseQuery>("FormCloseQuery")
                                      .Method<&TFormFixture::AnyClick>("AnyClick")
                                      .Build();
    return &data;
}

// A 16x16 icon file with one image of four bytes.
const char* const kIcon =
    "000001000100"
    "1010000001002000"
    "04000000"
    "16000000"
    "AABBCCDD";

// Reads a property as text, where an empty component name means the form itself. The path may pass
// through nested objects: "HorzScrollBar.Range" first fetches the HorzScrollBar object, then reads
// Range from it. The component and each object along the path must exist.
std::string Text(TComponent& root, const std::string& component, const std::string& path) {
    TObject* obj = component.empty() ? &root : root.FindComponent(component);
    std::string_view rest = path;
    // Each pass uses up one segment and its dot, leaving the last segment as the property name.
    // The view points into the path argument, which outlives the loop.
    for (size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1))
        obj = GetObjectProp(obj, rest.substr(0, dot));
    return GetPropText(obj, FindPropInfo(obj, rest));
}

// Takes a single property name, not a dotted path; an empty component name again means the form.
TObject* Ref(TComponent& root, const std::string& component, const std::string& prop) {
    return GetObjectProp(component.empty() ? &root : root.FindComponent(component), prop);
}

// The reference holds the component of that name, which exists.
testing::AssertionResult Refers(TComponent& root, const std::string& component, const std::string& prop,
                                const std::string& target) {
    // Finding the target first keeps a missing component from matching an unset reference, since
    // both would be null.
    TComponent* t = root.FindComponent(target);
    if (!t) return testing::AssertionFailure() << "no " << target;
    TObject* r = Ref(root, component, prop);
    // Identity is compared, not names, so the property must hold the very object that the form
    // finds under that name.
    if (r != t) return testing::AssertionFailure() << component << "." << prop << " does not refer to " << target;
    return testing::AssertionSuccess();
}

// Check runs twice per case, on the form read from the fixture and on the one read from written
// text, so it must depend only on the form it is given. Body is placed directly before the closing
// "end", so it has to finish with a newline.
struct FixtureCase {
    const char* Name;
    std::string Body;  // the objects and properties inside the form
    std::function<void(TFormFixture&)> Check;
};

// GoogleTest calls this to show the parameter in its output; otherwise it would fall back to
// dumping the bytes of the struct.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.Name; }

class PublishedLists : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(PublishedLists, AFormFileWithThemLoadsAndRoundTrips) {
    const FixtureCase& c = GetParam();
    TFormFixture form(nullptr);
    // The header row and the final "end" are added here, so a fixture holds only what belongs
    // inside the form.
    ReadTextForm("object FormFixture: TFormFixture\n" + c.Body + "end\n", form, "fixture.dfm");
    // A failed ASSERT inside the callback returns from the callback only; the writing and second
    // reading below still run.
    c.Check(form);
    // Written from the live components, read again: the same values, the same text.
    const std::string written = ComponentToText(form);
    // A fresh form ensures that the values checked next come from the written text and not from
    // the first load.
    TFormFixture again(nullptr);
    ReadTextForm(written, again, "written.dfm");
    c.Check(again);
    // Comparing whole texts also catches changes in written properties that Check does not look
    // at.
    EXPECT_EQ(ComponentToText(again), written);
}

// Case names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PublishedLists,
    ::testing::Values(
        FixtureCase{"FormReferencesAndParts",
                    std::string("  Menu = MainMenu1\n  PopupMenu = PopupMenu1\n  ActiveControl = Edit1\n"
                                "  WindowState = wsMaximized\n  WindowMenu = Window1\n  BiDiMode = bdRightToLeft\n"
                                "  DefaultMonitor = dmPrimary\n  HelpFile = 'app.hlp'\n  HorzScrollBar.Range = 400\n"
                                "  VertScrollBar.Visible = False\n  Constraints.MinWidth = 200\n  Icon.Data = {") +
                        kIcon +
                        "}\n  OnCloseQuery = FormCloseQuery\n  OnMouseDown = ButtonMouseDown\n"
                        "  object MainMenu1: TMainMenu\n    AutoHotkeys = maManual\n"
                        "    object Window1: TMenuItem\n      Caption = '&Window'\n      Break = mbBarBreak\n"
                        "      Bitmap.Data = {0A0B0C}\n    end\n  end\n"
                        "  object PopupMenu1: TPopupMenu\n    Alignment = paRight\n    TrackButton = tbLeftButton\n"
                        "  end\n  object Edit1: TEdit\n  end\n",
                    [](TFormFixture& f) {
                        // The Menu row stands before the MainMenu1 object in the fixture, so the
                        // reference can be resolved only once the later object exists. PopupMenu,
                        // ActiveControl and WindowMenu are forward references too.
                        EXPECT_TRUE(Refers(f, "", "Menu", "MainMenu1"));
                        // The typed accessor must agree with the published property.
                        EXPECT_EQ(f.Menu(), f.FindComponent("MainMenu1"));
                        EXPECT_TRUE(Refers(f, "", "PopupMenu", "PopupMenu1"));
                        EXPECT_TRUE(Refers(f, "", "ActiveControl", "Edit1"));
                        // Window1 is nested inside MainMenu1, yet it is looked up from the form
                        // like a top-level component.
                        EXPECT_TRUE(Refers(f, "", "WindowMenu", "Window1"));
                        EXPECT_EQ(Text(f, "", "WindowState"), "wsMaximized");
                        EXPECT_EQ(Text(f, "", "BiDiMode"), "bdRightToLeft");
                        EXPECT_EQ(Text(f, "", "DefaultMonitor"), "dmPrimary");
                        EXPECT_EQ(Text(f, "", "HelpFile"), "app.hlp");
                        EXPECT_EQ(Text(f, "", "HorzScrollBar.Range"), "400");
                        EXPECT_EQ(Text(f, "", "VertScrollBar.Visible"), "False");
                        EXPECT_EQ(Text(f, "", "Constraints.MinWidth"), "200");
                        auto* icon = dynamic_cast<TIcon*>(Ref(f, "", "Icon"));
                        ASSERT_NE(icon, nullptr);
                        // The width comes from the icon's directory entry, whose first byte is
                        // 0x10, or 16.
                        EXPECT_EQ(icon->Width(), 16);
                        // The 26 bytes are a 6-byte header, a 16-byte directory entry and 4 bytes
                        // of image. The entry's offset field, 0x16 or 22, points just past the
                        // first two parts.
                        EXPECT_EQ(icon->Data().size(), 26u);
                        EXPECT_TRUE(GetMethodProp(&f, "OnCloseQuery"));
                        EXPECT_EQ(Text(f, "", "OnMouseDown"), "ButtonMouseDown");
                        EXPECT_EQ(Text(f, "MainMenu1", "AutoHotkeys"), "maManual");
                        EXPECT_EQ(Text(f, "Window1", "Break"), "mbBarBreak");
                        auto* bitmap = dynamic_cast<TBitmap*>(Ref(f, "Window1", "Bitmap"));
                        ASSERT_NE(bitmap, nullptr);
                        // These three bytes are no bitmap image, so the test shows that the data
                        // is carried through unchanged without having to be decoded.
                        EXPECT_EQ(bitmap->WriteData(), "\x0A\x0B\x0C");
                        EXPECT_EQ(Text(f, "PopupMenu1", "Alignment"), "paRight");
                        EXPECT_EQ(Text(f, "PopupMenu1", "TrackButton"), "tbLeftButton");
                    }},
        FixtureCase{"ControlReferencesAndValues",
                    "  object ActionList1: TActionList\n    object Action1: TAction\n      Caption = 'Go'\n    end\n"
                    "  end\n  object PopupMenu1: TPopupMenu\n  end\n"
                    "  object Button1: TButton\n    Action = Action1\n    PopupMenu = PopupMenu1\n"
                    "    BiDiMode = bdRightToLeft\n    DragMode = dmAutomatic\n    DragKind = dkDock\n"
                    "    Constraints.MinHeight = 20\n    HelpContext = 7\n    ParentShowHint = False\n"
                    "    OnMouseDown = ButtonMouseDown\n    OnEnter = AnyClick\n  end\n"
                    "  object Label1: TLabel\n    FocusControl = Edit1\n    PopupMenu = PopupMenu1\n"
                    "    ParentColor = False\n    DragCursor = crHandPoint\n    OnDblClick = AnyClick\n  end\n"
                    "  object Edit1: TEdit\n    CharCase = ecUpperCase\n    BorderStyle = bsNone\n"
                    "    ImeName = 'Pinyin'\n    OEMConvert = True\n    Ctl3D = False\n    OnKeyDown = EditKeyDown\n"
                    "  end\n  object Panel1: TPanel\n    DockSite = True\n    UseDockManager = False\n"
                    "    PopupMenu = PopupMenu1\n  end\n",
                    [](TFormFixture& f) {
                        auto* button = dynamic_cast<TButton*>(f.FindComponent("Button1"));
                        ASSERT_NE(button, nullptr);
                        EXPECT_TRUE(Refers(f, "Button1", "Action", "Action1"));
                        // The fixture sets no caption on the button; "Go" is the caption of
                        // Action1, passed on through the Action link.
                        EXPECT_EQ(button->Caption(), "Go");
                        EXPECT_TRUE(Refers(f, "Button1", "PopupMenu", "PopupMenu1"));
                        EXPECT_EQ(Text(f, "Button1", "BiDiMode"), "bdRightToLeft");
                        EXPECT_EQ(Text(f, "Button1", "DragMode"), "dmAutomatic");
                        EXPECT_EQ(Text(f, "Button1", "DragKind"), "dkDock");
                        EXPECT_EQ(Text(f, "Button1", "Constraints.MinHeight"), "20");
                        EXPECT_EQ(Text(f, "Button1", "HelpContext"), "7");
                        EXPECT_EQ(Text(f, "Button1", "ParentShowHint"), "False");
                        EXPECT_EQ(Text(f, "Button1", "OnMouseDown"), "ButtonMouseDown");
                        EXPECT_EQ(Text(f, "Button1", "OnEnter"), "AnyClick");
                        EXPECT_TRUE(Refers(f, "Label1", "FocusControl", "Edit1"));
                        EXPECT_TRUE(Refers(f, "Label1", "PopupMenu", "PopupMenu1"));
                        EXPECT_EQ(Text(f, "Label1", "ParentColor"), "False");
                        // The fixture gives the cursor by its identifier, but the property text is
                        // its number, so the expected value is built from the constant.
                        EXPECT_EQ(Text(f, "Label1", "DragCursor"), std::to_string(crHandPoint));
                        EXPECT_EQ(Text(f, "Edit1", "CharCase"), "ecUpperCase");
                        EXPECT_EQ(Text(f, "Edit1", "BorderStyle"), "bsNone");
                        EXPECT_EQ(Text(f, "Edit1", "ImeName"), "Pinyin");
                        EXPECT_EQ(Text(f, "Edit1", "OEMConvert"), "True");
                        EXPECT_EQ(Text(f, "Edit1", "Ctl3D"), "False");
                        // This event passes the key by reference, so it needs a handler with a
                        // uint16_t& parameter, unlike the mouse events.
                        EXPECT_EQ(Text(f, "Edit1", "OnKeyDown"), "EditKeyDown");
                        EXPECT_EQ(Text(f, "Panel1", "DockSite"), "True");
                        EXPECT_EQ(Text(f, "Panel1", "UseDockManager"), "False");
                    }},
        FixtureCase{
            "ToolBarsListsAndImages",
            "  object ImageList1: TImageList\n    DrawingStyle = dsTransparent\n    Masked = False\n  end\n"
            "  object PopupMenu1: TPopupMenu\n    object Item1: TMenuItem\n    end\n  end\n"
            "  object ToolBar1: TToolBar\n    Flat = True\n    HotImages = ImageList1\n"
            "    EdgeBorders = [ebLeft, ebTop]\n    object ToolButton1: TToolButton\n"
            "      DropdownMenu = PopupMenu1\n      MenuItem = Item1\n      Style = tbsDropDown\n"
            "      Grouped = True\n    end\n  end\n"
            "  object ListView1: TListView\n    SmallImages = ImageList1\n    GridLines = True\n  end\n"
            "  object ListBox1: TListBox\n    Style = lbOwnerDrawFixed\n    ItemHeight = 20\n  end\n"
            "  object PageControl1: TPageControl\n    TabPosition = tpBottom\n    Style = tsFlatButtons\n  end\n"
            "  object Dialog1: TOpenDialog\n    Options = [ofReadOnly, ofFileMustExist]\n  end\n",
            [](TFormFixture& f) {
                EXPECT_EQ(Text(f, "ImageList1", "DrawingStyle"), "dsTransparent");
                EXPECT_EQ(Text(f, "ImageList1", "Masked"), "False");
                EXPECT_TRUE(Refers(f, "ToolBar1", "HotImages", "ImageList1"));
                // Sets come back without the space after the comma that the fixture has.
                EXPECT_EQ(Text(f, "ToolBar1", "EdgeBorders"), "[ebLeft,ebTop]");
                EXPECT_TRUE(Refers(f, "ToolButton1", "DropdownMenu", "PopupMenu1"));
                // Item1 sits inside PopupMenu1 and ToolButton1 inside ToolBar1, so this link joins
                // two nested components of different parents.
                EXPECT_TRUE(Refers(f, "ToolButton1", "MenuItem", "Item1"));
                EXPECT_EQ(Text(f, "ToolButton1", "Style"), "tbsDropDown");
                EXPECT_TRUE(Refers(f, "ListView1", "SmallImages", "ImageList1"));
                EXPECT_EQ(Text(f, "ListBox1", "Style"), "lbOwnerDrawFixed");
                EXPECT_EQ(Text(f, "ListBox1", "ItemHeight"), "20");
                EXPECT_EQ(Text(f, "PageControl1", "TabPosition"), "tpBottom");
                // Exactly the two listed flags come back, so reading a set assigns the whole value
                // and does not add to what the dialog held before.
                EXPECT_EQ(Text(f, "Dialog1", "Options"), "[ofReadOnly,ofFileMustExist]");
            }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A kept reference is forgotten when its component goes, whichever goes first.
TEST(PublishedLists, AKeptReferenceForgetsAComponentThatGoes) {
    TFormFixture form(nullptr);
    ReadTextForm(
        "object FormFixture: TFormFixture\n  PopupMenu = PopupMenu1\n  object PopupMenu1: TPopupMenu\n  end\n"
        "  object Label1: TLabel\n    PopupMenu = PopupMenu1\n  end\nend\n",
        form, "fixture.dfm");
    // Proves that the link was made, so the null found after the deletion means it was cleared and
    // not that it never existed.
    ASSERT_TRUE(Refers(form, "Label1", "PopupMenu", "PopupMenu1"));
    // Two holders point at this menu, the label and the form itself, and both must let go of it.
    delete form.FindComponent("PopupMenu1");
    EXPECT_EQ(Ref(form, "Label1", "PopupMenu"), nullptr);
    EXPECT_EQ(Ref(form, "", "PopupMenu"), nullptr);
    // The written text must hold neither the object nor a reference to it; a leftover name would
    // fail as unresolved when read again.
    EXPECT_EQ(ComponentToText(form).find("PopupMenu1"), std::string::npos);
    auto* menu = new TPopupMenu(nullptr);  // not the form's: goes after the label
    // Replaces the cleared reference with a menu that has no owner, to set up the opposite order
    // of destruction.
    SetObjectProp(form.FindComponent("Label1"), "PopupMenu", menu);
    // Here the holder goes first. Deleting the menu afterwards must not reach back to the
    // destroyed label; nothing is asserted, as the deletion itself is the step being exercised.
    delete form.FindComponent("Label1");
    delete menu;
}

// The events have the class library's signatures: a handler of another shape is refused,
// and a value outside an enumeration or a set is an error naming it.
TEST(PublishedLists, KindsAreTheClassLibrarysOwn) {
    // The number in brackets counts rows of the assembled text: the header is 1, so a form
    // property comes at 2 and a property of a nested object at 3. A reference to an existing
    // component of the wrong type gives "Invalid property value", while a name that matches
    // nothing gives "Unresolved reference".
    struct Case {
        const char* Body;
        const char* What;
    } cases[] = {
        {"  object Button1: TButton\n    OnMouseDown = AnyClick\n  end\n",
         "fixture.dfm(3): Error reading Button1.OnMouseDown: Method 'AnyClick' does not fit OnMouseDown"},
        {"  OnKeyDown = ButtonMouseDown\n",
         "fixture.dfm(2): Error reading FormFixture.OnKeyDown: Method 'ButtonMouseDown' does not fit OnKeyDown"},
        {"  WindowState = wsHidden\n",
         "fixture.dfm(2): Error reading FormFixture.WindowState: Invalid property value: wsHidden"},
        {"  object Button1: TButton\n    PopupMenu = Button1\n  end\n",
         "fixture.dfm(3): Error reading Button1.PopupMenu: Invalid property value"},
        {"  Menu = Nowhere\n", "fixture.dfm(2): Error reading FormFixture.Menu: Unresolved reference Nowhere"},
    };
    for (const Case& c : cases) {
        // A new form for each case keeps anything set before the error from carrying over to the
        // next one.
        TFormFixture form(nullptr);
        try {
            ReadTextForm(std::string("object FormFixture: TFormFixture\n") + c.Body + "end\n", form, "fixture.dfm");
            // Reached only if reading succeeds. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << "no error for " << c.Body;
        } catch (const EReadError& e) {
            // The full message is compared, which fixes the file name, position, component and
            // property as well as the reason.
            EXPECT_EQ(e.Message(), c.What);
        }
    }
}

}  // namespace
