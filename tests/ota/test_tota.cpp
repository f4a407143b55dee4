// TOTA raises its fixed texts where FHOTALib answers nil; the edit-view index check.
#include "ide/FHOTALib.h"
#include "ide/TOTA.h"
#include "tests/ota/OtaFixture.h"

namespace {

using namespace otatest;
using fh::TOTA;

// Compares how TOTA and the fh free functions answer when the editor state lacks something. One
// fixture works on fake services whose current module the tests build by hand with SetCurrent, so
// that editor lists can be empty, odd or hold a null; the other opens real files in a headless
// IDE. The failing cases go down step by step, from no module to an editor without views, because
// the text TOTA raises depends on the step at which the search stops.
class TotaFake : public FakeFixture {};

TEST_F(TotaFake, NoModuleOpen) {
    EXPECT_EQ(MessageOf([] { TOTA::CurrentModule(); }), "Sorry, no Module available");
    EXPECT_EQ(MessageOf([] { TOTA::CurrentSourceEditor(); }), "Sorry, no Module available");
    EXPECT_EQ(MessageOf([] { TOTA::EditView(0); }), "Sorry, no Module available");
    EXPECT_FALSE(fh::GetCurrentModule());
    EXPECT_FALSE(fh::GetCurrentSourceEditor());
    EXPECT_FALSE(fh::GetTopEditView());
}

TEST_F(TotaFake, ModuleWithoutFileEditors) {
    // An empty list still makes a current module, so the search gets one step further than in the
    // test above and the text changes from "no Module" to "no file module".
    SetCurrent({});
    EXPECT_EQ(MessageOf([] { TOTA::CurrentSourceEditor(); }), "Sorry, no file module available");
    EXPECT_EQ(MessageOf([] { TOTA::EditViewCount(); }), "Sorry, no file module available");
    EXPECT_EQ(MessageOf([] { TOTA::BlockStart(); }), "Sorry, no file module available");
    EXPECT_EQ(MessageOf([] { TOTA::CurrentFormEditor(); }), "Sorry, no FormEditor available");
    EXPECT_EQ(MessageOf([] { TOTA::FormDesigner(); }), "Sorry, no FormEditor available");
    EXPECT_FALSE(fh::GetCurrentSourceEditor());
    EXPECT_FALSE(fh::GetCurrentFormEditor());
    EXPECT_FALSE(fh::GetEditorLocalMenu(0));
    EXPECT_FALSE(fh::GetModuleEditActions(services_->Current));
}

TEST_F(TotaFake, EditorsThatAreNeitherSourceNorForm) {
    // The editor list is not empty here, so the search runs through it, finds no match and ends
    // with the text for the missing kind of editor.
    SetCurrent({rtl::IPtr<ota::IOTAEditor>(new TPlainEditor())});
    EXPECT_EQ(MessageOf([] { TOTA::CurrentSourceEditor(); }), "Sorry, no SourceEditor available");
    EXPECT_EQ(MessageOf([] { TOTA::CurrentFormEditor(); }), "Sorry, no FormEditor available");
    EXPECT_FALSE(fh::GetCurrentSourceEditor());
    EXPECT_FALSE(fh::GetModuleFormEditor(services_->Current));
}

// A file editor the IDE could not load stops TOTA; GetCurrentSourceEditor passes over it,
// GetCurrentFormEditor gives up at it.
TEST_F(TotaFake, MissingFileEditor) {
    vcl::TMemoryRegistryStore store;
    headless::THeadlessIDE ide(store);
    auto unit = ide.Modules().Open(DataFile("Plain.pas"));
    // The null stands first on purpose: a search that stops at it does not reach the source editor
    // in second place.
    SetCurrent({nullptr, rtl::IPtr<ota::IOTAEditor>(unit->SourceEditor())});
    // Declared after ide and unit, so it is destroyed before both, and Current is cleared while
    // the module's IDE still exists. This also holds when a failed ASSERT leaves the test early.
    struct Forget {
        TFakeServices& S;
        ~Forget() { S.Current = nullptr; }  // before the IDE goes
    } forget{*services_};

    EXPECT_EQ(MessageOf([] { TOTA::CurrentSourceEditor(); }), "Sorry, no ModuleFileEditor available");
    EXPECT_EQ(MessageOf([] { TOTA::CurrentFormEditor(); }), "Sorry, no ModuleFileEditor available");
    rtl::IPtr<ota::IOTASourceEditor> found = fh::GetCurrentSourceEditor();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetFileName(), unit->SourceEditor()->GetFileName());
    EXPECT_FALSE(fh::GetCurrentFormEditor());
    EXPECT_TRUE(fh::GetModuleSourceEditor(services_->Current));
}

class TotaHeadless : public HeadlessFixture {};

// An index outside 0 .. count - 1 is answered as "no view", like a count of 0.
TEST_F(TotaHeadless, EditViewIndexOutsideTheViews) {
    auto unit = Open(DataFile("Plain.pas"));
    ASSERT_EQ(TOTA::EditViewCount(), 1);
    EXPECT_EQ(TOTA::EditView(0).get(), unit->SourceEditor()->GetEditView(0).get());
    // With one view, 0 is the valid index: -1 lies below it, 1 equals the count and 7 is well past
    // the end.
    for (int index : {-1, 1, 7})
        EXPECT_EQ(MessageOf([&] { TOTA::EditView(index); }), "Sorry, no EditView available") << index;
}

// A source editor without views: a project source that is not shown (the project lists a
// unit, which comes to the front instead).
TEST_F(TotaFake, EditViewOfAnEditorWithoutViews) {
    vcl::TMemoryRegistryStore store;
    headless::THeadlessIDE ide(store);
    struct Forget {
        TFakeServices& S;
        ~Forget() { S.Current = nullptr; }  // before the IDE goes
    } forget{*services_};
    {
        // The inner block lets go of the project handle first; then forget clears Current, and the
        // IDE goes last.
        auto project = ide.Modules().Open(DataFile("ProjU.dpr"));
        ASSERT_EQ(project->SourceEditor()->GetEditViewCount(), 0);
        SetCurrent({rtl::IPtr<ota::IOTAEditor>(project->SourceEditor())});
        EXPECT_EQ(TOTA::EditViewCount(), 0);
        EXPECT_EQ(MessageOf([] { TOTA::EditView(0); }), "Sorry, no EditView available");
    }
}

TEST_F(TotaHeadless, BlockBoundsOfTheCurrentEditor) {
    auto unit = Open(DataFile("Plain.pas"));
    TOTA::SetBlockStart({2, 4});
    TOTA::SetBlockAfter({5, 7});
    EXPECT_EQ(TOTA::BlockStart(), (ota::TOTACharPos{2, 4}));
    EXPECT_EQ(TOTA::BlockAfter(), (ota::TOTACharPos{5, 7}));
    // Reads the editor of the opened file directly, which proves that the TOTA calls without an
    // editor argument changed this one.
    EXPECT_EQ(unit->SourceEditor()->GetBlockAfter(), (ota::TOTACharPos{5, 7}));
}

TEST_F(TotaHeadless, FindModuleAndServices) {
    auto unit = Open(DataFile("Plain.pas"));
    // The path differs from the opened one in case alone, so the lookup must ignore case to find
    // the module.
    EXPECT_EQ(TOTA::FindModule(DataFile("PLAIN.PAS")).get(), static_cast<ota::IOTAModule*>(unit.get()));
    EXPECT_FALSE(TOTA::FindModule(DataFile("Missing.pas")));
    EXPECT_EQ(TOTA::IdeActionList(), ide_->Services().GetActionList());
    EXPECT_TRUE(TOTA::IdeImageList());
    EXPECT_TRUE(TOTA::IdeToolBar("StandardToolBar"));
    EXPECT_FALSE(TOTA::IdeToolBar("NoSuchToolBar"));
    EXPECT_EQ(TOTA::BreakpointCount(), 0);
    TOTA::DebuggerServices()->NewSourceBreakpoint(unit->GetFileName(), 3);
    EXPECT_EQ(TOTA::BreakpointCount(), 1);
}

}  // namespace
