// Views and positions: moving the cursor with and without centring, the cursor's offset,
// the edit window's local menu.
#include "ide/FHOTALib.h"
#include "ide/TOTA.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "tests/ota/OtaFixture.h"

namespace {

using namespace otatest;

// Moves the cursor through the fh free functions and reads the result back from the edit view that
// the headless IDE made for an opened file. Calls without a view use the top view, so a file has
// to be open first; where none is, the tests expect an assertion, an exception or a null answer,
// depending on the function. Files written by the test have a known number and length of lines,
// from which the expected positions can be worked out.
class Views : public HeadlessFixture {};

TEST_F(Views, GotoEditPosSetsTopLineAndCursor) {
    struct Case {
        int32_t Line;
        bool Centre;
        int32_t Top, Cursor;
    };
    // A 40-line view over 100 lines.
    const Case cases[] = {
        {5, true, 1, 5},     // 5 - 20 + 1 is below 1
        {30, true, 11, 30},  // 30 - 20 + 1
        {21, true, 2, 21},  {30, false, 30, 30}, {0, false, 1, 1}, {0, true, 1, 1}, {-3, false, 1, 1},
    };
    auto unit = Open(WriteFile("Hundred.pas", Lines(100)));
    rtl::IPtr<ota::IOTAEditView> view = unit->SourceEditor()->GetEditView(0);
    ASSERT_EQ(view->GetViewSize().cy, 40);
    for (const Case& c : cases) {
        view->SetTopPos({1, 50});
        view->SetCursorPos({1, 60});
        int paints = Headless(view)->PaintCount();
        fh::GotoEditPos({7, c.Line}, nullptr, c.Centre);  // the top view
        EXPECT_EQ(view->GetTopPos(), (ota::TOTAEditPos{1, c.Top})) << c.Line << " " << c.Centre;
        EXPECT_EQ(view->GetCursorPos(), (ota::TOTAEditPos{7, c.Cursor})) << c.Line << " " << c.Centre;
        EXPECT_EQ(Headless(view)->PaintCount(), paints + 1);
    }
}

TEST_F(Views, GotoEditPosLetsTheHostProcessMessages) {
    auto unit = Open(WriteFile("Ten.pas", Lines(10)));
    rtl::IPtr<ota::IOTAEditView> view = unit->SourceEditor()->GetEditView(0);
    ota::TOTAEditPos seen{};
    vcl::Application->Post([&] { seen = view->GetCursorPos(); });
    fh::GotoCharPos({3, 4}, view, false);
    // Char indexes count from 0 and columns from 1, so index 3 is column 4.
    EXPECT_EQ(seen, (ota::TOTAEditPos{4, 4}));  // the cursor was moved before the messages ran
    EXPECT_EQ(vcl::Application->PendingPosts(), 0);
}

TEST_F(Views, GotoEditPosWithoutAView) {
    auto a = AssertionOf([] { fh::GotoEditPos({1, 1}); });
    EXPECT_EQ(a.first, "Assertion failure");
    EXPECT_EQ(a.second, "FHOTALib");
}

TEST_F(Views, CursorOffset) {
    auto unit = Open(DataFile("Plain.pas"));
    rtl::IPtr<ota::IOTAEditView> view = unit->SourceEditor()->GetEditView(0);
    view->SetCursorPos({3, 4});
    std::string text = unit->SourceEditor()->Text();
    EXPECT_EQ(fh::GetCursorOffset(), static_cast<int32_t>(text.find("interface") + 2));
    EXPECT_EQ(fh::GetCursorOffset(view), fh::GetCursorOffset());
}

// The largest char index goes to the largest column, not round to column 1.
TEST_F(Views, GotoCharPosAndCursorOffsetOnALongLine) {
    auto unit = Open(WriteFile("Long.pas", "ab\r\n" + std::string(40000, 'x')));
    rtl::IPtr<ota::IOTAEditView> view = unit->SourceEditor()->GetEditView(0);
    fh::GotoCharPos({32767, 2}, view, false);
    EXPECT_EQ(view->GetCursorPos(), (ota::TOTAEditPos{32767, 2}));
    EXPECT_EQ(fh::GetCursorOffset(view), 4 + 32766);
}

TEST_F(Views, CursorOffsetWithoutAView) {
    EXPECT_EQ(MessageOf([] { fh::GetCursorOffset(); }), "without valid editview, can not get current CharPos");
}

TEST_F(Views, FirstAndTopView) {
    auto unit = Open(DataFile("Plain.pas"));
    rtl::IPtr<ota::IOTAEditView> first = fh::GetFirstEditView(SourceOf(unit));
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), fh::GetTopEditView().get());
    EXPECT_FALSE(fh::GetFirstEditView(nullptr));
    auto project = Open(DataFile("ProjU.dpr"));  // its unit comes to the front, not its source
    EXPECT_FALSE(fh::GetFirstEditView(SourceOf(project)));
}

TEST_F(Views, LocalMenuOfTheEditWindow) {
    EXPECT_FALSE(fh::GetEditorLocalMenu(0));  // no source editor
    auto unit = Open(DataFile("Plain.pas"));
    rtl::IPtr<ota::IOTAEditView> view = unit->SourceEditor()->GetEditView(0);
    vcl::TPopupMenu* menu = fh::GetEditorLocalMenu(0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->Name(), "EditorLocalMenu");
    EXPECT_EQ(menu->Owner(), view->GetEditWindow());
    EXPECT_EQ(fh::GetViewLocalMenu(view), menu);
    EXPECT_FALSE(fh::GetViewLocalMenu(nullptr));
}

TEST_F(Views, EditActionsAndRepaint) {
    auto unit = Open(DataFile("Plain.pas"));
    EXPECT_TRUE(fh::GetModuleEditActions(rtl::IPtr<ota::IOTAModule>(unit.get())));
    auto project = Open(DataFile("ProjU.dpr"));
    EXPECT_FALSE(fh::GetModuleEditActions(rtl::IPtr<ota::IOTAModule>(project.get())));

    // Opening the project brought its own unit to the front, so the first unit is shown again
    // before its paints are counted.
    ide_->Modules().ShowModule(*unit);
    rtl::IPtr<ota::IOTAEditView> view = unit->SourceEditor()->GetEditView(0);
    int paints = Headless(view)->PaintCount();
    fh::RepaintEditViews();
    EXPECT_EQ(Headless(view)->PaintCount(), paints + 1);
}

}  // namespace
