// The IDE's menus and commands as a user reaches them: local menus popped up by the
// context-menu request of their controls (edit window, object inspector, form designer),
// menu items found by caption path and clicked, the IDE's commands run by action name.
#include <algorithm>

#include "EditorsFixture.h"
#include "headless/designer/FormEditor.h"
#include "headless/modules/EditView.h"
#include "headless/ui/MenuDriver.h"
#include "ide/host/NotifierObject.h"
#include "platform/ActnList.h"
#include "platform/Clipbrd.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

namespace {

const std::string kNotepad = std::string(FH_SOURCE_DIR) + "/examples/Notepad";

// Puts recorders in place of the user: driver_ sees each popup menu and notes it in shown_, ui_
// answers the message boxes. Tests clear shown_ before a request, so that comparing it whole
// proves exactly one menu came up.
class IDEMenus : public EditorsTest {
protected:
    IDEMenus() : driver_([this](vcl::TPopupMenu& menu) { shown_.push_back(&menu); }) { vcl::SetUIDriver(&ui_); }
    // SetUIDriver was given a pointer to a member, so it is cleared here, before ui_ is destroyed.
    ~IDEMenus() override { vcl::SetUIDriver(nullptr); }

    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and don't
    // compile in a function that returns one.
    headless::TEditView& FrontPage() {
        auto* view = dynamic_cast<headless::TEditView*>(Modules().GetTopView().get());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    vcl::TControl& WindowControl(const std::string& name) {
        return *dynamic_cast<vcl::TControl*>(Modules().FrontEditWindow().Form()->FindComponent(name));
    }
    // A missing action ends only this helper: ASSERT_NE returns from Run, and the test goes on.
    void Run(const std::string& action) {
        vcl::TBasicAction* a = ide_->FindAction(action);
        ASSERT_NE(a, nullptr) << action;
        EXPECT_TRUE(a->Execute()) << action;
    }

    headless::TMenuDriver driver_;
    std::vector<vcl::TPopupMenu*> shown_;
    vcl::TRecordingUIDriver ui_;
};

TEST_F(IDEMenus, EachLocalMenuPopsUpThroughTheContextMenuRequestOfItsControl) {
    Modules().Open(kNotepad + "/Main.pas");
    vcl::TPopupMenu* local = Modules().FrontEditWindow().LocalMenu();
    for (const char* name : {"Editor", "TabControl", "Panel4", "ToolBar1"}) {
        shown_.clear();
        EXPECT_TRUE(headless::RequestContextMenu(WindowControl(name))) << name;
        EXPECT_EQ(shown_, std::vector<vcl::TPopupMenu*>{local}) << name;
        // One menu serves all four controls, so PopupComponent is what tells which of them asked.
        EXPECT_EQ(local->PopupComponent(), &WindowControl(name));
    }
    EXPECT_EQ(driver_.LastShown(), local);

    shown_.clear();
    EXPECT_TRUE(headless::RequestContextMenu(ide_->PropertyInspector()));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0]->Name(), "LocalPopupMenu");
    EXPECT_EQ(shown_[0]->Owner(), &ide_->PropertyInspector());
    EXPECT_EQ(ide_->PropertyInspector().Owner(), &ide_->MainForm());

    // The designer takes a right click on a control of its form: the control is selected and
    // the designer's own menu, unnamed and made anew each time, pops up for it.
    auto* form = dynamic_cast<headless::TFormEditor*>(Modules().Find(kNotepad + "/Main.pas")->FormEditor().get());
    ASSERT_NE(form, nullptr);
    auto* button = dynamic_cast<vcl::TControl*>(form->Root()->FindComponent("Button1"));
    shown_.clear();
    EXPECT_TRUE(headless::RequestContextMenu(*button));
    ASSERT_EQ(shown_, std::vector<vcl::TPopupMenu*>{&ide_->DesignerMenu()});
    EXPECT_EQ(form->Selection(), std::vector<rtl::TComponent*>{button});
    EXPECT_TRUE(rtl::Trim(ide_->DesignerMenu().Name()).empty());
    vcl::TMenuItem* textDfm = ide_->DesignerMenu().Items()->Find("Text DFM");
    ASSERT_NE(textDfm, nullptr);
    EXPECT_TRUE(textDfm->Checked());  // the form file is text
    auto* added = new vcl::TMenuItem(&ide_->DesignerMenu());
    added->SetCaption("Added");
    ide_->DesignerMenu().Items()->Insert(0, added);
    const int count = ide_->DesignerMenu().Items()->Count();
    EXPECT_TRUE(headless::RequestContextMenu(*form->Root()));
    // The count was taken with the added item in the menu; one less means the next request built
    // the menu without it. DesignerMenu() is called again each time, as a reference kept from
    // before could be to the old menu.
    EXPECT_EQ(ide_->DesignerMenu().Items()->Count(), count - 1);
    EXPECT_EQ(ide_->DesignerMenu().Items()->Find("Added"), nullptr);

    // A control without a menu, nor one above it, asks in vain.
    vcl::TForm plain(nullptr);
    EXPECT_FALSE(headless::RequestContextMenu(plain));
}

TEST_F(IDEMenus, TheEditorsLocalMenuActsOnThePageInFront) {
    headless::TSourceEditor& editor = OpenText("Unit1.pas", "unit Unit1;\r\ninterface\r\nimplementation\r\nend.\r\n");
    headless::TEditView& view = FrontPage();
    view.SetCursorPos({3, 2});
    ASSERT_TRUE(headless::RequestContextMenu(WindowControl("Editor")));
    vcl::TMenuItem* root = driver_.LastShown()->Items();
    // The path is made of captions here, of component names below; FindMenuPath takes both and
    // ignores case, as "copy" shows.
    headless::ClickMenuItem(headless::FindMenuPath(root, "Toggle Bookmarks/Bookmark 3"));
    EXPECT_EQ(view.GetBookmarkPos(3).Line, 2);
    view.SetCursorPos({1, 4});
    headless::ClickMenuItem(headless::FindMenuPath(root, "GotoBookmarks/GotoBookmark3"));  // by names
    EXPECT_EQ(view.GetCursorPos().Line, 2);

    Run("EditSelectAllCommand");
    headless::ClickMenuItem(headless::FindMenuPath(root, "copy"));
    EXPECT_EQ(vcl::Clipboard().AsText(), editor.Text());
    // The selection made above is still there after copying, so Cut empties the text and the
    // clipboard holds it for Paste.
    headless::ClickMenuItem(headless::FindMenuPath(root, "Cut"));
    EXPECT_EQ(editor.Text(), "");
    headless::ClickMenuItem(headless::FindMenuPath(root, "Paste"));
    EXPECT_EQ(editor.Text(), vcl::Clipboard().AsText());
    // Queued before the click, because the box comes up and is answered inside it. No discards the
    // edits, and the module still closes.
    ui_.Answer(win::IDNO);  // "Save changes to ...?"
    headless::ClickMenuItem(headless::FindMenuPath(root, "Close Page"));
    EXPECT_EQ(Modules().GetModuleCount(), 0);
    EXPECT_EQ(folder_.Read("Unit1.pas"), "unit Unit1;\r\ninterface\r\nimplementation\r\nend.\r\n");
}

TEST_F(IDEMenus, TheIDEsCommandsRunByActionNameOnTheUnitInFront) {
    headless::TSourceEditor& editor = OpenText("Unit1.pas", "unit Unit1;\r\nend.\r\n");
    const std::string text = editor.Text();
    Run("EditSelectAllCommand");
    EXPECT_EQ(FrontPage().GetCursorPos().Line, 3);
    Run("EditCopyCommand");
    EXPECT_EQ(vcl::Clipboard().AsText(), text);
    Run("EditDeleteCommand");
    EXPECT_EQ(editor.Text(), "");
    Run("EditUndoCommand");
    EXPECT_EQ(editor.Text(), text);
    Run("EditRedoCommand");
    EXPECT_EQ(editor.Text(), "");
    // The redo left the text empty. The first paste leaves no block marked, so the second adds to
    // the text instead of replacing it.
    Run("EditPasteCommand");
    Run("EditPasteCommand");
    EXPECT_EQ(editor.Text(), text + text);
    Run("FileSaveCommand");
    EXPECT_EQ(folder_.Read("Unit1.pas"), text + text);
    EXPECT_FALSE(editor.Modified());

    // With a form in front, the editing commands leave the unit alone.
    Modules().Open(kNotepad + "/Main.pas");
    Run("ViewToggleFormCommand");
    EXPECT_EQ(Modules().GetCurrentFile(), kNotepad + "/Main.dfm");
    // A marker: if both commands reached the unit behind the form, copying would put its text over
    // "clip".
    vcl::Clipboard().SetAsText("clip");
    Run("EditSelectAllCommand");
    Run("EditCopyCommand");
    EXPECT_EQ(vcl::Clipboard().AsText(), "clip");
    Run("ViewToggleFormCommand");
    EXPECT_EQ(Modules().GetCurrentFile(), kNotepad + "/Main.pas");

    EXPECT_NE(ide_->FindAction("ecNewEditWindow"), nullptr);  // the editor's actions
    EXPECT_EQ(ide_->FindAction("NoSuchCommand"), nullptr);
    Run("FileCloseCommand");
    EXPECT_EQ(Modules().Find(kNotepad + "/Main.pas"), nullptr);
}

TEST_F(IDEMenus, ItemsAreFoundByCaptionPathAndClickedAsAUserClicksThem) {
    vcl::TMenuItem* bar = ide_->MainMenu().Items();
    // A null name marks a path that must not be found. "View/Toggle Form/Unit" can't be split at
    // every slash: the item below View has the caption "Toggle Form/Unit". "Edit/-" shows that
    // separators aren't reachable by their caption.
    const std::pair<const char*, const char*> paths[] = {
        {"Edit/Undo", "EditUndoItem"},
        {"edit/select all", "EditSelectAllItem"},
        {"View/Toggle Form/Unit", "ViewToggleFormItem"},  // a caption holding the separator
        {"View/Toolbars/Standard", "ViewStandardItem"},
        {"ViewsMenu/ViewToolbarsItem/ViewDebugItem", "ViewDebugItem"},  // by names
        {"Edit/Paste/More", nullptr},
        {"Edit/-", nullptr},
        {"Nothing", nullptr},
    };
    for (const auto& [path, name] : paths) {
        vcl::TMenuItem* item = headless::FindMenuPath(bar, path);
        // A missing item and a null name both become the empty string, so one comparison covers
        // both kinds of row.
        EXPECT_EQ(item ? item->Name() : std::string(), name ? name : "") << path;
    }
    EXPECT_EQ(headless::MenuPath(headless::FindMenuPath(bar, "ViewsMenu/ViewToggleFormItem")), "View/Toggle Form/Unit");

    // The menus above an item open first; a hidden or disabled item is refused by name.
    std::vector<std::string> clicks;
    struct TClicks {
        std::vector<std::string>* Seen;
        void Click(rtl::TObject* sender) { Seen->push_back(static_cast<vcl::TMenuItem*>(sender)->Name()); }
    } recorder{&clicks};
    vcl::TMenuItem* view = headless::FindMenuPath(bar, "View");
    vcl::TMenuItem* bars = headless::FindMenuPath(bar, "View/Toolbars");
    vcl::TMenuItem* debug = headless::FindMenuPath(bar, "View/Toolbars/Debug");
    // Replaces the handlers of three nested items with one that notes the sender, so clicks shows
    // the order in which they fired.
    for (vcl::TMenuItem* i : {view, bars, debug}) i->OnClick = rtl::TNotifyEvent::Bind<&TClicks::Click>(&recorder);
    headless::ClickMenuItem(debug);
    EXPECT_EQ(clicks, (std::vector<std::string>{"ViewsMenu", "ViewToolbarsItem", "ViewDebugItem"}));
    bars->SetEnabled(false);
    clicks.clear();
    try {
        headless::ClickMenuItem(debug);
        ADD_FAILURE() << "a disabled menu opened";
    } catch (const vcl::EInvalidOperation& e) {
        // The refusal names the menu that is disabled, not the item that was asked for.
        EXPECT_EQ(e.Message(), "The menu item View/Toolbars is disabled");
    }
    // Opening goes from the top down: View had already fired when Toolbars was refused, and Debug
    // wasn't reached.
    EXPECT_EQ(clicks, std::vector<std::string>{"ViewsMenu"});
    // Enabled again, so that the hidden item is the only reason for the next refusal.
    bars->SetEnabled(true);
    debug->SetVisible(false);
    EXPECT_THROW(headless::ClickMenuItem(debug), vcl::EInvalidOperation);
}

class TDesktopLog : public ota::TNotifierObject, public virtual ota::IOTAIDENotifier {
public:
    std::vector<std::string> Saved;
    // Other notifications are ignored, and the flag passed by reference is left as it came.
    void FileNotification(ota::TOTAFileNotification code, const std::string& fileName, bool&) override {
        if (code == ota::ofnProjectDesktopSave) Saved.push_back(fileName);
    }
    void BeforeCompile(const rtl::IPtr<ota::IOTAProject>&, bool&) override {}
    void AfterCompile(bool) override {}

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAIDENotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
    }
};

TEST_F(IDEMenus, SaveAllSavesTheProjectDesktopThroughTheIDENotifiers) {
    // A plain pointer for reading the results: the reference handed to AddNotifier is what keeps
    // the object alive, so it must stay registered while log is used.
    auto* log = new TDesktopLog;
    ide_->Services().AddNotifier(rtl::IPtr<ota::IOTAIDENotifier>(log));
    OpenText("Loose.pas", "unit Loose;\r\nend.\r\n");
    EXPECT_FALSE(Modules().SaveDesktop());  // no project: no desktop
    Modules().Open(kNotepad + "/Notepad.dpr");
    Run("FileSaveAllCommand");
    // The project's path with its extension changed to .dsk. There is one entry only, so the
    // refused SaveDesktop above reported nothing.
    EXPECT_EQ(log->Saved, std::vector<std::string>{kNotepad + "/Notepad.dsk"});
    // A project without a desktop file yet names the one the IDE would write.
    Modules().CloseAll();
    // Cleared after CloseAll, so anything closing the project reported doesn't count.
    log->Saved.clear();
    Modules().Open(folder_.Write("Fresh.dpr", "program Fresh;\r\nbegin\r\nend.\r\n"));
    EXPECT_TRUE(Modules().SaveDesktop());
    EXPECT_EQ(log->Saved, std::vector<std::string>{folder_.Path() + "/Fresh.dsk"});
}

}  // namespace
