// Actions and the menu items linked to them: following properties, clicking, and the
// lifetimes of an item that one side owns and the other lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ActnList.h"
#include "platform/Menus.h"

using namespace vcl;

namespace {

// Ties menu items to actions with SetAction and checks what passes over the link: property
// changes, clicks and update requests. The log's handlers write down each call with the name of
// its sender, so a test can tell both which handler ran and whether it ran for the action or for
// the item. The later tests free the action, the menu or the item while the others still exist,
// and read ClientCount and ComponentCount to see which links and ownerships are left. Events hold
// the address of the log, so it has to outlive the objects bound to it.
struct TLog {
    std::vector<std::string> Calls;
    void Execute(rtl::TObject* sender) { Calls.push_back("execute " + Name(sender)); }
    void Update(rtl::TObject* sender) { Calls.push_back("update " + Name(sender)); }
    void Click(rtl::TObject* sender) { Calls.push_back("click " + Name(sender)); }
    // Serves as an OnUpdate handler that changes its own action. The cast is unchecked, so the
    // sender must be a TCustomAction.
    void Disable(rtl::TObject* sender) {
        Calls.push_back("update " + Name(sender));
        static_cast<TCustomAction*>(sender)->SetEnabled(false);
    }
    // Handle is false unless a test sets it, so the list logs the action and then lets it go on to
    // its own handler.
    void ListExecute(TBasicAction* action, bool& handled) {
        Calls.push_back("list " + action->Name());
        handled = Handle;
    }
    // The cast is unchecked: a sender that is not a TComponent would be undefined behaviour.
    static std::string Name(rtl::TObject* o) { return static_cast<rtl::TComponent*>(o)->Name(); }
    bool Handle = false;
};

// With a null owner the caller has to delete the action; otherwise the owner frees it.
TAction* NewAction(rtl::TComponent* owner, const std::string& name, TLog& log) {
    auto* action = new TAction(owner);
    action->SetName(name);
    action->SetCaption(name + " caption");
    action->OnExecute = rtl::TNotifyEvent::Bind<&TLog::Execute>(&log);
    return action;
}

TEST(ActionLink, LinkingCopiesEveryPropertyAndChangesFollowAtOnce) {
    TLog log;
    rtl::TComponent owner(nullptr);
    TAction* action = NewAction(&owner, "Run", log);
    action->SetShortCut(scCtrl | VK_F9);
    action->SetImageIndex(3);
    action->SetHint("Runs");
    action->SetHelpContext(7);
    action->SetChecked(true);
    // Declared after owner, so it is destroyed first and unlinks while the action still exists.
    TMenuItem item(nullptr);

    item.SetAction(action);
    EXPECT_EQ(item.Action(), action);
    EXPECT_EQ(item.Caption(), "Run caption");
    EXPECT_EQ(item.ShortCut(), scCtrl | VK_F9);
    EXPECT_EQ(item.ImageIndex(), 3);
    EXPECT_EQ(item.Hint(), "Runs");
    EXPECT_EQ(item.HelpContext(), 7);
    EXPECT_TRUE(item.Checked());
    EXPECT_TRUE(item.Enabled());
    EXPECT_TRUE(item.Visible());

    // Each property gets a value different from the one copied at linking, and SetAction is not
    // called again, so a stale copy in the item would show.
    action->SetCaption("Run Without Debugging");
    action->SetShortCut(scShift | scCtrl | VK_F9);
    action->SetImageIndex(4);
    action->SetHint("Starts it");
    action->SetHelpContext(8);
    action->SetChecked(false);
    action->SetEnabled(false);
    action->SetVisible(false);
    EXPECT_EQ(item.Caption(), "Run Without Debugging");
    EXPECT_EQ(item.ShortCut(), scShift | scCtrl | VK_F9);
    EXPECT_EQ(item.ImageIndex(), 4);
    EXPECT_EQ(item.Hint(), "Starts it");
    EXPECT_EQ(item.HelpContext(), 8);
    EXPECT_FALSE(item.Checked());
    EXPECT_FALSE(item.Enabled());
    EXPECT_FALSE(item.Visible());
}

// An item given a value of its own stops following that property, and only that one.
TEST(ActionLink, AnItemsOwnValueIsKept) {
    TLog log;
    TAction* action = NewAction(nullptr, "Copy", log);
    TMenuItem item(nullptr);
    item.SetAction(action);
    // The action has no shortcut at this point, so the item's value really differs from it. The
    // change to Ctrl+A below must then pass the item by, while the caption, which was not touched,
    // still follows.
    item.SetShortCut(scCtrl | scAlt | 'N');

    action->SetShortCut(scCtrl | 'A');
    action->SetCaption("Copy names");
    EXPECT_EQ(item.ShortCut(), scCtrl | scAlt | 'N');
    EXPECT_EQ(item.Caption(), "Copy names");
    delete action;
}

TEST(ActionLink, SeveralClientsFollowOneAction) {
    TLog log;
    TAction* action = NewAction(nullptr, "Undo", log);
    TMenuItem a(nullptr), b(nullptr);
    a.SetAction(action);
    b.SetAction(action);
    EXPECT_EQ(action->ClientCount(), 2);
    action->SetEnabled(false);
    EXPECT_FALSE(a.Enabled());
    EXPECT_FALSE(b.Enabled());
    b.SetAction(nullptr);
    EXPECT_EQ(action->ClientCount(), 1);
    action->SetEnabled(true);
    EXPECT_TRUE(a.Enabled());
    // b took over false while it was linked. Unlinking does not reset it, and the later true
    // reaches a alone.
    EXPECT_FALSE(b.Enabled());
    delete action;
}

// One click, with the item's and the action's enabled states set apart. Expected is the whole log
// in order, so an empty list means that not even the action list was asked.
struct TClickCase {
    const char* Name;
    int OnClick;  // 0 none, 1 its own handler, 2 the action's execute handler
    bool ItemEnabled;
    bool ActionEnabled;
    std::vector<std::string> Expected;
};

TEST(ActionLink, ClickRunsTheItemsHandlerOrExecutesTheAction) {
    const TClickCase cases[] = {
        {"no handler: the action executes", 0, true, true, {"list Act", "execute Act"}},
        {"own handler: only it runs", 1, true, true, {"click Item"}},
        {"the action's handler: executed as the action", 2, true, true, {"list Act", "execute Act"}},
        {"disabled item: nothing", 0, false, true, {}},
        {"disabled action: nothing", 0, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLog log;
        TActionList list(nullptr);
        list.OnExecute = TActionEvent::Bind<&TLog::ListExecute>(&log);
        TAction* action = NewAction(nullptr, "Act", log);
        action->SetActionList(&list);
        TMenuItem item(nullptr);
        item.SetName("Item");
        item.SetAction(action);
        if (c.OnClick == 1) item.OnClick = rtl::TNotifyEvent::Bind<&TLog::Click>(&log);
        // The same method on the same object as the action's own handler, so the click takes the
        // action's path through the list. Called as a plain item handler it would log just
        // "execute Item".
        if (c.OnClick == 2) item.OnClick = action->OnExecute;
        // Both states are set after SetAction, because linking copies the action's values into the
        // item.
        if (!c.ActionEnabled) action->SetEnabled(false);
        if (!c.ItemEnabled) item.SetEnabled(false);

        item.Click();
        EXPECT_EQ(log.Calls, c.Expected);
        delete action;
    }
}

// A handler cleared on the action no longer runs from the item.
TEST(ActionLink, ClearingTheActionsHandlerStopsTheItem) {
    TLog log;
    TAction* action = NewAction(nullptr, "Act", log);
    TMenuItem item(nullptr);
    item.SetAction(action);
    // Cleared after linking, so the item must not go on using the handler it took over when it was
    // linked.
    action->OnExecute = nullptr;
    item.Click();
    EXPECT_TRUE(log.Calls.empty());
    delete action;
}

TEST(ActionLink, UnlinkingKeepsTheValuesAndTheExecuteHandler) {
    TLog log;
    TAction* action = NewAction(nullptr, "SelectAll", log);
    action->SetShortCut(scCtrl | 'A');
    TMenuItem item(nullptr);
    item.SetName("Item");
    item.SetAction(action);

    item.SetAction(nullptr);
    EXPECT_EQ(item.Action(), nullptr);
    EXPECT_EQ(action->ClientCount(), 0);
    action->SetCaption("changed");
    EXPECT_EQ(item.Caption(), "SelectAll caption");
    EXPECT_EQ(item.ShortCut(), scCtrl | 'A');
    // Without a link the handler gets the item as its sender; through the action the entry would
    // read "execute SelectAll".
    item.Click();
    EXPECT_EQ(log.Calls, std::vector<std::string>{"execute Item"});  // the handler, as the item's own
    delete action;
}

TEST(ActionLink, UpdateThroughTheItemAsksTheAction) {
    TLog log;
    TAction* action = NewAction(nullptr, "Act", log);
    action->OnUpdate = rtl::TNotifyEvent::Bind<&TLog::Disable>(&log);
    TMenuItem item(nullptr);
    item.SetAction(action);
    // Two steps have to work for the last check: the request reaches the action's OnUpdate, and
    // the disabling done there comes back to the item over the link.
    item.InitiateAction();
    EXPECT_EQ(log.Calls, std::vector<std::string>{"update Act"});
    EXPECT_FALSE(item.Enabled());
    delete action;
}

// ---- lifetimes: owned by the action, listed by a menu item ---------------------------------

class ActionOwnedItem : public ::testing::Test {
protected:
    // Builds crossed lifetimes: the menu lists item and the separator, but the action owns item
    // and sub. Item goes in at index 0, ahead of the separator, so the menu starts with two
    // entries.
    ActionOwnedItem() {
        action = NewAction(nullptr, "Prefix", log);
        menu = new TMenuItem(nullptr);
        menu->SetCaption("Fernhold");
        menu->Add(new TMenuItem(menu));  // a separator the menu owns
        item = new TMenuItem(action);
        item->SetName("PrefixMenuItem");
        item->SetAction(action);
        menu->Insert(0, item);
        sub = new TMenuItem(action);  // a sub-item of the item, owned by the action too
        item->Add(sub);
    }
    // Deleting null does nothing, so a test that frees the menu or the action itself must set that
    // pointer to null. Item and sub are not deleted here, as they go with the action or the menu.
    ~ActionOwnedItem() override {
        delete menu;
        delete action;
    }

    TLog log;
    TAction* action = nullptr;
    TMenuItem* menu = nullptr;
    // Points to freed memory once the action or the menu is gone, and so does sub; neither may be
    // used after that.
    TMenuItem* item = nullptr;
    TMenuItem* sub = nullptr;
};

TEST_F(ActionOwnedItem, FreeingTheActionTakesItsItemsOutOfTheMenu) {
    delete action;
    action = nullptr;
    // Of the two entries the separator is left. Had the menu kept the freed item in its list, the
    // Add below and the menu's destructor would work on a dangling pointer.
    ASSERT_EQ(menu->Count(), 1);
    EXPECT_EQ(menu->Items(0)->Owner(), menu);
    menu->Add(new TMenuItem(menu));
    EXPECT_EQ(menu->Count(), 2);
}

TEST_F(ActionOwnedItem, FreeingTheMenuLeavesTheActionWhole) {
    // The two components are item and sub. The menu frees the item it lists although the action
    // owns it, and sub goes with its parent, so the action ends up owning nothing.
    ASSERT_EQ(action->ComponentCount(), 2);
    delete menu;
    menu = nullptr;
    EXPECT_EQ(action->ComponentCount(), 0);
    EXPECT_EQ(action->ClientCount(), 0);
    action->SetCaption("still here");  // no client left to reach
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(log.Calls, std::vector<std::string>{"execute Prefix"});
}

TEST_F(ActionOwnedItem, FreeingTheItemUnlinksIt) {
    delete item;
    EXPECT_EQ(action->ClientCount(), 0);
    EXPECT_EQ(action->ComponentCount(), 0);  // its sub-item went with it
    // The one left is the separator; the fixture then frees the menu and the action as usual.
    EXPECT_EQ(menu->Count(), 1);
}

// An item that the action does not own survives the action with its last values.
TEST(ActionLifetime, AnItemKeepsItsValuesButNoLongerExecutesAFreedAction) {
    TLog log;
    TAction* action = NewAction(nullptr, "Gone", log);
    action->SetShortCut(VK_F5);
    TMenuItem item(nullptr);
    item.SetAction(action);

    delete action;
    EXPECT_EQ(item.Action(), nullptr);
    EXPECT_EQ(item.Caption(), "Gone caption");
    EXPECT_EQ(item.ShortCut(), VK_F5);
    // Unlike after SetAction(nullptr), the item does not keep the execute handler when its action
    // is freed, so the click logs nothing.
    item.Click();
    EXPECT_TRUE(log.Calls.empty());
    item.SetAction(nullptr);  // nothing left to unlink
}

TEST(ActionLink, ShortCutsOfAMenuReachTheAction) {
    TLog log;
    rtl::TComponent form(nullptr);
    // Stands on the stack although form is its owner, so it must be declared after form: it then
    // goes first and form does not try to free it.
    TMainMenu menu(&form);
    auto* top = new TMenuItem(&form);
    menu.Items()->Add(top);
    TAction* action = NewAction(&form, "Quoted", log);
    auto* item = new TMenuItem(action);
    item->SetAction(action);
    top->Add(item);

    // Set after linking, so the shortcut reaches the item over the link, and the menu has to
    // search below its top entry to find it.
    action->SetShortCut(scCtrl | 'Q');
    EXPECT_TRUE(menu.IsShortCut(scCtrl | 'Q'));
    action->SetVisible(false);  // a switched-off expert
    EXPECT_FALSE(menu.IsShortCut(scCtrl | 'Q'));
    // IsShortCut also executes what it finds: the first call left this one entry, and the second,
    // with the action hidden, added none.
    EXPECT_EQ(log.Calls, std::vector<std::string>{"execute Quoted"});
}

TEST(ActionHint, OnHintMayChangeOrRefuseTheHint) {
    struct THint {
        // The mark is added before the length is tested: "Go" becomes "Go!" with 3 characters and
        // is shown, "Long" becomes "Long!" with 5 and is refused.
        void Hint(std::string& hint, bool& canShow) {
            hint += "!";
            canShow = hint.size() < 5;
        }
    } handler;
    TAction action(nullptr);
    std::string hint = "Go";
    EXPECT_TRUE(action.DoHint(hint));
    EXPECT_EQ(hint, "Go");
    action.OnHint = THintEvent::Bind<&THint::Hint>(&handler);
    EXPECT_TRUE(action.DoHint(hint));
    EXPECT_EQ(hint, "Go!");
    EXPECT_FALSE(action.DoHint(hint = "Long"));
}

}  // namespace
