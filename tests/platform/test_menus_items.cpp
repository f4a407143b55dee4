// Menu items: the sub-item list, positions, ownership against parenthood, change
// notification, shortcut dispatch and pop-up menus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"

using namespace vcl;

namespace {

// Exercises menu items as a tree that has two separate relations: the owner given at construction
// and the parent set by adding an item to another. NewItem sets only the owner, and the tests then
// place, move, remove or free items and look at the tree through Captions. TClickLog is bound to
// items to show which ones a shortcut runs, and in what order. The pop-up handler and the list of
// pop-up menus are shared by the whole process, so tests restore the one and compare the other
// with its earlier size.
std::vector<std::string> Captions(const TMenuItem* parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent->Count(); ++i) out.push_back(parent->Items(i)->Caption());
    return out;
}

// The item is in no menu until a test adds it. With a null owner, the test must either put it
// under a parent, which then frees it, or delete it itself.
TMenuItem* NewItem(rtl::TComponent* owner, const std::string& caption, TShortCut shortCut = 0) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    return item;
}

// Records clicks and lets a click run an extra step.
struct TClickLog {
    std::vector<std::string> Clicks;
    std::function<void(TMenuItem*)> Then;
    void Click(rtl::TObject* sender) {
        auto* item = static_cast<TMenuItem*>(sender);
        Clicks.push_back(item->Caption());
        if (Then) Then(item);
    }
    // This replaces whatever OnClick held and stores the log's address, so the log must still
    // exist when the item is clicked.
    void Bind(TMenuItem* item) { item->OnClick = rtl::TNotifyEvent::Bind<&TClickLog::Click>(this); }
};

// Only exceptions of type E are caught. Another type escapes and fails the test, so a comparison
// with the result checks the class of the error as well as its text.
template <class E>
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return "(no exception)";
}

// ---- the sub-item list ---------------------------------------------------------------------

// The add-in's top menu is built by inserting at fixed positions, in an order that is not
// the final one.
TEST(MenuItemList, InsertPositionsBuildTheFinalOrder) {
    TMenuItem top(nullptr);
    top.Insert(0, NewItem(&top, "-"));
    top.Insert(1, NewItem(&top, "Configuration..."));
    auto* help = NewItem(&top, "Help...");
    // A position equal to the current count is allowed and appends the item.
    top.Insert(2, help);
    help->Insert(0, NewItem(help, "-"));
    help->Insert(1, NewItem(help, "About..."));
    // The submenu holds "-" and "About..." here. Inserting at 0 and then at 1 pushes both down,
    // which gives Contents, HomePage, separator, About.
    help->Insert(0, NewItem(help, "Contents..."));
    help->Insert(1, NewItem(help, "HomePage"));
    // The three items already present must stay last, so the position is counted from the end. The
    // count goes 3, 4, 5 and the positions 0, 1, 2, which keeps the three new items in the order
    // of this loop.
    for (const char* expert : {"QuotedStr Expert", "Prefix Expert", "Comment Striper"})
        top.Insert(top.Count() - 3, NewItem(&top, expert));

    EXPECT_EQ(Captions(&top), (std::vector<std::string>{"QuotedStr Expert", "Prefix Expert", "Comment Striper", "-",
                                                        "Configuration...", "Help..."}));
    EXPECT_EQ(Captions(help), (std::vector<std::string>{"Contents...", "HomePage", "-", "About..."}));
    EXPECT_EQ(help->Parent(), &top);
    EXPECT_EQ(help->MenuIndex(), 5);
    EXPECT_EQ(top.IndexOf(help), 5);
    EXPECT_EQ(top.MenuIndex(), -1);
}

TEST(MenuItemList, MisuseRaisesTheLibraryErrors) {
    TMenuItem a(nullptr), b(nullptr);
    auto* item = NewItem(&a, "x");
    a.Add(item);

    // An item has at most one parent and one place in it. Adding it again is refused even for the
    // parent it already has, so it must be removed first.
    EXPECT_EQ(MessageOf<EMenuError>([&] { a.Add(item); }), "Menu inserted twice");
    EXPECT_EQ(MessageOf<EMenuError>([&] { b.Add(item); }), "Menu inserted twice");
    TMenuItem loose(nullptr);
    // With one sub-item, 0 and 1 are valid positions to insert at, but only 0 is valid to delete.
    // Insert and Items raise the list error, while Delete and Remove raise the menu error, so
    // callers must catch the right class.
    EXPECT_EQ(MessageOf<rtl::EListError>([&] { a.Insert(2, &loose); }), "List index out of bounds (2)");
    EXPECT_EQ(MessageOf<rtl::EListError>([&] { a.Insert(-1, &loose); }), "List index out of bounds (-1)");
    EXPECT_EQ(MessageOf<EMenuError>([&] { a.Delete(1); }), "Menu index out of range");
    EXPECT_EQ(MessageOf<EMenuError>([&] { a.Delete(-1); }), "Menu index out of range");
    EXPECT_EQ(MessageOf<EMenuError>([&] { a.Remove(&loose); }), "Sub-menu is not in menu");
    EXPECT_EQ(MessageOf<rtl::EListError>([&] { a.Items(1); }), "List index out of bounds (1)");
    // After all the refused calls the list is unchanged and the loose item has no parent, so the
    // checks must come before anything is modified.
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(loose.Parent(), nullptr);
}

TEST(MenuItemList, DeleteAndRemoveTakeOutWithoutFreeing) {
    TMenuItem parent(nullptr), other(nullptr);
    auto* x = NewItem(&parent, "x");
    auto* y = NewItem(&parent, "y");
    parent.Add(x);
    parent.Add(y);

    // Taking an item out clears only its parent. Its owner still holds it and will free it, so
    // removing an item for good also needs a delete.
    parent.Delete(0);
    EXPECT_EQ(x->Parent(), nullptr);
    EXPECT_EQ(parent.ComponentCount(), 2);  // still owned
    other.Add(x);                           // and free to go elsewhere
    EXPECT_EQ(x->Parent(), &other);

    parent.Remove(y);
    EXPECT_EQ(parent.Count(), 0);
    parent.Add(y);
    EXPECT_EQ(Captions(&parent), std::vector<std::string>{"y"});
}

TEST(MenuItemList, SetMenuIndexMovesAndClampsToTheEnds) {
    TMenuItem parent(nullptr);
    for (const char* c : {"a", "b", "c", "d"}) parent.Add(NewItem(&parent, c));
    TMenuItem* a = parent.Items(0);

    // The index is the item's place in the finished list: a is taken out, leaving b, c, d, and
    // goes back in at 2, giving b, c, a, d. Inserting before removing would put it one place too
    // early.
    a->SetMenuIndex(2);
    EXPECT_EQ(Captions(&parent), (std::vector<std::string>{"b", "c", "a", "d"}));
    a->SetMenuIndex(100);  // past the end: last
    EXPECT_EQ(Captions(&parent), (std::vector<std::string>{"b", "c", "d", "a"}));
    a->SetMenuIndex(-5);
    EXPECT_EQ(Captions(&parent), (std::vector<std::string>{"a", "b", "c", "d"}));

    TMenuItem loose(nullptr);
    // Without a parent there is no list to move in, so the call does nothing and raises no error.
    loose.SetMenuIndex(3);
    EXPECT_EQ(loose.MenuIndex(), -1);
}

TEST(MenuItemList, FindIgnoresCaseAndHotkeysAmongDirectSubItems) {
    TMenuItem parent(nullptr);
    parent.Add(NewItem(&parent, "&File"));
    auto* edit = NewItem(&parent, "E&dit");
    parent.Add(edit);
    edit->Add(NewItem(edit, "&Copy"));

    // The ampersand is ignored in the caption and in the text searched for. The rest must match as
    // a whole, which is why "Fil" finds nothing further down.
    EXPECT_EQ(parent.Find("edit"), edit);
    EXPECT_EQ(parent.Find("&EDIT"), edit);
    EXPECT_EQ(parent.Find("file"), parent.Items(0));
    EXPECT_EQ(parent.Find("Copy"), nullptr);  // not a direct sub-item
    EXPECT_EQ(parent.Find("Fil"), nullptr);
}

TEST(MenuItemList, RadioItemsAndDefaultKeepOnePerGroup) {
    TMenuItem parent(nullptr);
    std::vector<TMenuItem*> items;
    for (int group : {1, 1, 1, 2}) {
        auto* item = NewItem(&parent, "r");
        item->SetRadioItem(true);
        item->SetGroupIndex(static_cast<uint8_t>(group));
        parent.Add(item);
        items.push_back(item);
    }
    auto* plain = NewItem(&parent, "plain");
    plain->SetGroupIndex(1);
    plain->SetChecked(true);
    parent.Add(plain);

    items[0]->SetChecked(true);
    items[3]->SetChecked(true);
    // Checking the second item clears the first, which is in the same group. The item in group 2
    // keeps its mark, and so does the plain item, although it shares group 1.
    items[1]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[1]->Checked());
    EXPECT_TRUE(items[3]->Checked());  // another group
    EXPECT_TRUE(plain->Checked());     // not a radio item

    items[0]->SetDefault(true);
    items[2]->SetDefault(true);
    EXPECT_FALSE(items[0]->Default());
    EXPECT_TRUE(items[2]->Default());
}

// ---- ownership and parenthood --------------------------------------------------------------

TEST(MenuItemLifetime, FreeingAnItemTakesItOutOfItsParent) {
    TMenuItem parent(nullptr);
    auto* a = NewItem(nullptr, "a");
    auto* b = NewItem(nullptr, "b");
    parent.Add(a);
    parent.Add(b);
    // The destructor must take the item out of its parent's list. Otherwise the list would keep a
    // dangling pointer and the parent would free the item a second time.
    delete a;
    EXPECT_EQ(Captions(&parent), std::vector<std::string>{"b"});
    EXPECT_EQ(b->MenuIndex(), 0);
}

TEST(MenuItemLifetime, FreeingAParentFreesSubItemsOfEveryOwner) {
    rtl::TComponent owner(nullptr);
    auto* parent = NewItem(nullptr, "parent");
    auto* child = NewItem(&owner, "child");
    // This item can be reached twice while the parent is freed: as a component the parent owns and
    // as a sub-item of the child. Whichever way comes first has to remove it from the other, so
    // that it is freed once.
    auto* grandChild = NewItem(parent, "grand");  // owned by the parent it is not in
    parent->Add(child);
    child->Add(grandChild);
    ASSERT_EQ(owner.ComponentCount(), 1);

    delete parent;
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(MenuItemLifetime, FreeingTheOwnerTakesItsItemsOutOfOtherParents) {
    TMainMenu menu(nullptr);
    auto* owner = new rtl::TComponent(nullptr);
    menu.Items()->Add(NewItem(nullptr, "kept"));
    auto* sub = NewItem(owner, "owned");
    menu.Items()->Items(0)->Add(sub);
    // This item belongs to the owner and also sits under another item of that owner. Freeing the
    // owner must release each of them once, and must also take the outer one out of a menu that
    // stays alive.
    sub->Add(NewItem(owner, "owned too"));

    delete owner;
    EXPECT_EQ(menu.Items()->Items(0)->Count(), 0);
}

TEST(MenuItemLifetime, AMenuFreesItsTreeAndNotifiesNoMore) {
    rtl::TComponent form(nullptr);
    auto* menu = new TMainMenu(&form);
    int changes = 0;
    struct TCounter {
        int* N;
        void Changed(rtl::TObject*, TMenuItem*, bool) { ++*N; }
    } counter{&changes};
    menu->OnChange = TMenuChangeEvent::Bind<&TCounter::Changed>(&counter);
    auto* file = NewItem(&form, "File");
    menu->Items()->Add(file);
    file->Add(NewItem(&form, "Open"));
    // Building the tree has already reported changes. The count starts again here, so that what is
    // left can only come from the deletion.
    changes = 0;

    delete menu;
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(form.ComponentCount(), 0);  // the items the form owned went with the tree
}

TEST(MenuChange, StructureAndPropertyChangesAreReported) {
    TMainMenu menu(nullptr);
    struct TRecord {
        std::vector<std::pair<std::string, bool>> Calls;
        void Changed(rtl::TObject* sender, TMenuItem* source, bool rebuild) {
            Calls.emplace_back(source->Caption(), rebuild);
        }
    } rec;
    menu.OnChange = TMenuChangeEvent::Bind<&TRecord::Changed>(&rec);
    // The root gets a caption so that the record can name it as the source of a change; the report
    // this causes is cleared again.
    menu.Items()->SetCaption("root");
    rec.Calls.clear();

    auto* file = NewItem(nullptr, "File");
    menu.Items()->Add(file);
    auto* open = NewItem(nullptr, "Open");
    file->Add(open);
    // A change of structure is reported with the parent as its source and rebuild set, and a
    // change of property with the item itself and rebuild clear. Adding File gives root/true,
    // adding Open File/true, the shortcut Open/false, and deleting Open File/true again.
    open->SetShortCut(scCtrl | 'O');
    open->SetShortCut(scCtrl | 'O');  // no change, no report
    delete open;

    using P = std::pair<std::string, bool>;
    EXPECT_EQ(rec.Calls, (std::vector<P>{{"root", true}, {"File", true}, {"Open", false}, {"File", true}}));
    delete file;
}

TEST(MenuImages, ImageListsAreForgottenWhenFreed) {
    TPopupMenu menu(nullptr);
    auto* images = new TImageList(nullptr);
    menu.SetImages(images);
    auto* item = NewItem(&menu, "Fast Align");
    menu.Items()->Add(item);
    item->SetSubMenuImages(images);
    ASSERT_EQ(menu.Images(), images);

    // The menu and the item both point to this list and own neither it nor a copy. Freeing it has
    // to clear both pointers.
    delete images;
    EXPECT_EQ(menu.Images(), nullptr);
    EXPECT_EQ(item->SubMenuImages(), nullptr);
}

// ---- shortcut dispatch ---------------------------------------------------------------------

class MenuShortCuts : public ::testing::Test {
protected:
    // The order matters: the hidden item with F9 comes before the visible one, so a search that
    // stops at the first match would miss the second. "Secret" and "Off" put an enabled, visible
    // item under a hidden and under a disabled parent, to show that the state of the parents
    // counts too.
    MenuShortCuts() {
        file = Add(menu.Items(), "File");
        open = Add(file, "Open", scCtrl | 'O');
        hidden = Add(file, "Hidden F9", VK_F9);
        hidden->SetVisible(false);
        run = Add(file, "Run F9", VK_F9);
        disabled = Add(file, "Disabled", scCtrl | 'D');
        disabled->SetEnabled(false);
        secret = Add(file, "Secret");
        secret->SetVisible(false);
        inSecret = Add(secret, "In secret", scCtrl | 'S');
        off = Add(menu.Items(), "Off");
        off->SetEnabled(false);
        underOff = Add(off, "Under off", scCtrl | 'U');
    }

    // Each item starts out bound to the log. A test that gives File a handler of its own therefore
    // no longer sees "File" among the clicks.
    TMenuItem* Add(TMenuItem* parent, const std::string& caption, TShortCut shortCut = 0) {
        auto* item = NewItem(&form, caption, shortCut);
        parent->Add(item);
        log.Bind(item);
        return item;
    }

    // The form is declared before the menu it owns, so the menu is destroyed first and signs off
    // from its owner. In the other order the form would try to delete a menu that is a member and
    // not on the heap.
    rtl::TComponent form{nullptr};
    TMainMenu menu{&form};
    TClickLog log;
    TMenuItem *file, *open, *hidden, *run, *disabled, *secret, *inSecret, *off, *underOff;
};

TEST_F(MenuShortCuts, TheItemRunsAfterItsParents) {
    EXPECT_TRUE(menu.IsShortCut(scCtrl | 'O'));
    EXPECT_EQ(log.Clicks, (std::vector<std::string>{"File", "Open"}));
}

TEST_F(MenuShortCuts, HiddenItemsDoNotReactAndDoNotHideVisibleOnes) {
    EXPECT_TRUE(menu.IsShortCut(VK_F9));
    EXPECT_EQ(log.Clicks, (std::vector<std::string>{"File", "Run F9"}));
    log.Clicks.clear();

    EXPECT_FALSE(menu.IsShortCut(scCtrl | 'S'));  // under a hidden parent
    run->SetVisible(false);
    EXPECT_FALSE(menu.IsShortCut(VK_F9));
    EXPECT_TRUE(log.Clicks.empty());
    EXPECT_EQ(menu.FindItem(VK_F9), hidden);  // FindItem itself looks at every item
}

TEST_F(MenuShortCuts, DisabledItemsAndItemsUnderDisabledParentsTakeTheKeyWithoutRunning) {
    // The result says whether the key was used up, not whether an item ran. Ctrl+D clicks File
    // before it stops at the disabled item, while Ctrl+U clicks nothing because the parent itself
    // is disabled.
    EXPECT_TRUE(menu.IsShortCut(scCtrl | 'D'));
    EXPECT_EQ(log.Clicks, std::vector<std::string>{"File"});
    log.Clicks.clear();
    EXPECT_TRUE(menu.IsShortCut(scCtrl | 'U'));
    EXPECT_TRUE(log.Clicks.empty());
    EXPECT_FALSE(menu.IsShortCut(scCtrl | 'Q'));
    // Items without a shortcut hold 0, so a search for 0 must be refused. It would otherwise match
    // the first such item, here File.
    EXPECT_FALSE(menu.IsShortCut(0));
    EXPECT_EQ(menu.FindItem(0), nullptr);
}

// Opening a menu may put its items' shortcuts back; the key then goes to whichever item
// has it afterwards.
TEST_F(MenuShortCuts, AParentThatMovesTheShortCutMakesTheSearchStartAgain) {
    open->SetShortCut(scCtrl | 'K');  // changed behind the menu's back
    struct TRestore {
        TMenuItem* Open;
        void Click(rtl::TObject*) { Open->SetShortCut(scCtrl | 'O'); }
    } restore{open};
    file->OnClick = rtl::TNotifyEvent::Bind<&TRestore::Click>(&restore);

    // Ctrl+K finds Open and clicks File first, whose handler gives Open its old shortcut back. The
    // item found no longer has the key, the new search finds none, and nothing runs. File's own
    // click is missing from the log because its handler was replaced.
    EXPECT_FALSE(menu.IsShortCut(scCtrl | 'K'));
    EXPECT_TRUE(log.Clicks.empty());
    EXPECT_TRUE(menu.IsShortCut(scCtrl | 'O'));
    EXPECT_EQ(log.Clicks, std::vector<std::string>{"Open"});
}

TEST_F(MenuShortCuts, AParentThatFreesTheItemEndsCleanly) {
    struct TFree {
        TMenuItem* Victim;
        void Click(rtl::TObject*) { delete Victim; }
    } freer{open};
    file->OnClick = rtl::TNotifyEvent::Bind<&TFree::Click>(&freer);

    // The item is found first and then freed by the click on its parent, so the pointer from the
    // first search must not be used again. Searching anew finds nothing, and the key counts as not
    // handled.
    EXPECT_FALSE(menu.IsShortCut(scCtrl | 'O'));
    EXPECT_EQ(file->Find("Open"), nullptr);
    EXPECT_TRUE(log.Clicks.empty());
}

// ---- pop-up menus --------------------------------------------------------------------------

TEST(PopupMenu, PopupRunsOnPopupThenTheHostHandler) {
    TPopupMenu menu(nullptr);
    std::vector<std::string> steps;
    struct TOnPopup {
        std::vector<std::string>* Steps;
        void Popup(rtl::TObject*) { Steps->push_back("OnPopup"); }
    } onPopup{&steps};
    menu.OnPopup = rtl::TNotifyEvent::Bind<&TOnPopup::Popup>(&onPopup);

    menu.Popup(3, 4);  // no handler installed: nothing is shown
    EXPECT_EQ(steps, std::vector<std::string>{"OnPopup"});
    EXPECT_EQ(menu.PopupPoint(), (TPoint{3, 4}));

    steps.clear();
    TPopupMenuHandler previous = SetPopupMenuHandler([&](TPopupMenu* shown, int x, int y) {
        EXPECT_EQ(shown, &menu);
        steps.push_back("shown at " + std::to_string(x) + "," + std::to_string(y));
    });
    EXPECT_FALSE(previous);
    menu.Popup(10, 20);
    EXPECT_EQ(steps, (std::vector<std::string>{"OnPopup", "shown at 10,20"}));
    // The handler refers to locals of this test and must be gone before they are. The call returns
    // the handler it removed, which shows that it was still installed.
    EXPECT_TRUE(SetPopupMenuHandler(nullptr));
}

TEST(PopupMenu, PopupListHoldsTheLiveMenusInCreationOrder) {
    // Menus from elsewhere in the process may already be listed, so positions and sizes are
    // counted from here.
    size_t before = PopupList().size();
    auto* a = new TPopupMenu(nullptr);
    TMainMenu notAPopup(nullptr);
    auto* b = new TPopupMenu(nullptr);
    ASSERT_EQ(PopupList().size(), before + 2);
    EXPECT_EQ(PopupList()[before], a);
    EXPECT_EQ(PopupList()[before + 1], b);
    delete a;
    ASSERT_EQ(PopupList().size(), before + 1);
    EXPECT_EQ(PopupList()[before], b);
    delete b;
    EXPECT_EQ(PopupList().size(), before);
}

TEST(PopupMenu, PopupComponentIsForgottenWhenFreed) {
    TPopupMenu menu(nullptr);
    EXPECT_TRUE(menu.AutoPopup());
    auto* control = new rtl::TComponent(nullptr);
    menu.SetPopupComponent(control);
    EXPECT_EQ(menu.PopupComponent(), control);
    // The menu holds the component without owning it, so freeing the component must reset the
    // pointer instead of leaving it dangling.
    delete control;
    EXPECT_EQ(menu.PopupComponent(), nullptr);
}

// A context-menu request (WM_CONTEXTMENU) goes through the control's window procedure:
// the form's designer first, then the control's own pop-up menu, else its parent's.
TEST(PopupMenu, AContextMenuRequestPopsUpTheMenuOfTheControlOrOfAParent) {
    TForm form(nullptr);
    auto* panel = new TWinControl(&form);
    // The form owns every control here, but a request climbs by parent: from inner to panel to
    // form.
    panel->SetParent(&form);
    auto* inner = new TCustomControl(&form);
    inner->SetParent(panel);
    auto* menu = new TPopupMenu(&form);
    std::vector<std::string> shown;
    TPopupMenuHandler previous = SetPopupMenuHandler([&](TPopupMenu* m, int x, int y) {
        shown.push_back(m == menu ? "menu at " + std::to_string(x) + "," + std::to_string(y) : "another menu");
    });

    // Nobody has a menu: the request goes up to the form and is left unhandled.
    EXPECT_EQ(inner->Perform(WM_CONTEXTMENU, inner->Handle(), PointToLParam({5, 6})), 0);
    EXPECT_TRUE(shown.empty());

    panel->SetPopupMenu(menu);
    // The negative x checks that the packed coordinates are read back as signed numbers. The menu
    // belongs to the panel, so the panel is recorded as the pop-up component although the request
    // was sent to inner.
    EXPECT_EQ(inner->Perform(WM_CONTEXTMENU, inner->Handle(), PointToLParam({-3, 700})), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"menu at -3,700"});
    EXPECT_EQ(menu->PopupComponent(), panel);

    // A window hook keeps the procedure it finds and sees the message before and after.
    struct THook {
        TControl* Control;
        TWndMethod Old;
        std::vector<std::string>* Steps;
        void Proc(TMessage& m) {
            Steps->push_back("before");
            // The previous procedure does the real work, so leaving out this call would swallow
            // the message. It has to be copied before the hook is installed, or the hook would end
            // up calling itself.
            Old(m);
            Steps->push_back("after");
        }
    } hook{panel, panel->WindowProc, &shown};
    panel->WindowProc = TWndMethod::Bind<&THook::Proc>(&hook);
    shown.clear();
    // A position of -1, -1 marks a request that has no mouse position. The menu appears at 0,0
    // here, so the pair must be recognised and not used as a point.
    panel->Perform(WM_CONTEXTMENU, panel->Handle(), PointToLParam({-1, -1}));  // from the keyboard
    EXPECT_EQ(shown, (std::vector<std::string>{"before", "menu at 0,0", "after"}));
    // The hook is a local object while the panel lives until the form is destroyed, so the old
    // procedure is put back as soon as the check is done.
    panel->WindowProc = hook.Old;

    // A menu that does not pop up by itself is left to the parent; a freed one is forgotten.
    menu->SetAutoPopup(false);
    shown.clear();
    // The panel's menu is passed over, and the form above it has none, so the request ends
    // unhandled with 0.
    EXPECT_EQ(panel->Perform(WM_CONTEXTMENU, panel->Handle(), 0), 0);
    EXPECT_TRUE(shown.empty());
    delete menu;
    EXPECT_EQ(panel->PopupMenu(), nullptr);

    // The designer of the form takes the requests of its controls before they see them.
    struct TDesigner : TDesignerHook {
        std::vector<TControl*> Senders;
        // Returning true ends the handling, and the result set here is what the sender gets: 7
        // instead of the 1 of a menu that was shown. Other messages return false and take their
        // normal way.
        bool IsDesignMsg(TControl* sender, TMessage& m) override {
            if (m.Msg != WM_CONTEXTMENU) return false;
            Senders.push_back(sender);
            m.Result = 7;
            return true;
        }
    } designer;
    form.SetDesigner(&designer);
    auto* other = new TPopupMenu(&form);
    inner->SetPopupMenu(other);
    shown.clear();
    EXPECT_EQ(inner->Perform(WM_CONTEXTMENU, inner->Handle(), 0), 7);
    EXPECT_EQ(designer.Senders, std::vector<TControl*>{inner});
    EXPECT_TRUE(shown.empty());
    // The designer is destroyed before the form, which was declared earlier, so the form must let
    // go of it here. The pop-up handler refers to locals too and is put back for the same reason.
    form.SetDesigner(nullptr);
    SetPopupMenuHandler(previous);
}

}  // namespace
