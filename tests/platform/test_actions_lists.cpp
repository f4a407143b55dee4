// Action lists (membership, order of execution and update) and the idle update cycle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ActnList.h"
#include "platform/ImgList.h"

using namespace vcl;

namespace {

// Runs actions without menu items and checks the order in which an action list and the action's
// own handlers are called, how actions join and leave lists, and which actions UpdateActions
// reaches. The handlers write each call into one log, and the tests compare the whole sequence.
// ListHandles decides whether the list's handlers claim a call, and OnUpdateDo lets a test
// disable, free or create actions in the middle of an update. The log has to outlive the actions
// bound to it.
struct TLog {
    std::vector<std::string> Calls;
    bool ListHandles = false;
    std::function<void(TBasicAction*)> OnUpdateDo;

    void Execute(rtl::TObject* sender) { Calls.push_back("execute " + Name(sender)); }
    // The name is logged before OnUpdateDo runs, because that function may delete the sender.
    // Nothing may touch sender after it.
    void Update(rtl::TObject* sender) {
        Calls.push_back("update " + Name(sender));
        if (OnUpdateDo) OnUpdateDo(static_cast<TBasicAction*>(sender));
    }
    void ListExecute(TBasicAction* action, bool& handled) {
        Calls.push_back("list execute " + action->Name());
        handled = ListHandles;
    }
    // Reports handled from the same flag as ListExecute, so setting ListHandles claims updates and
    // executions alike.
    void ListUpdate(TBasicAction* action, bool& handled) {
        Calls.push_back("list update " + action->Name());
        handled = ListHandles;
    }
    static std::string Name(rtl::TObject* o) { return static_cast<rtl::TComponent*>(o)->Name(); }
};

// Both handlers log, and Execute runs an update first, so one execution of A outside a list leaves
// "update A" and then "execute A".
TAction* NewAction(rtl::TComponent* owner, const std::string& name, TLog& log) {
    auto* action = new TAction(owner);
    action->SetName(name);
    action->OnExecute = rtl::TNotifyEvent::Bind<&TLog::Execute>(&log);
    action->OnUpdate = rtl::TNotifyEvent::Bind<&TLog::Update>(&log);
    return action;
}

// Reads by index, so the result shows the order within the list as well as the membership.
std::vector<std::string> Names(const TCustomActionList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.ActionCount(); ++i) out.push_back(list.Actions(i)->Name());
    return out;
}

// ---- execution and update ----------------------------------------------------------------

TEST(ActionExecute, TheListComesFirstAndMayHandleIt) {
    // Execute lists the update calls too, as these come before the execution. A list that claims a
    // call cuts off the action's own handler for that call, so the third row has neither "update
    // A" nor "execute A".
    struct TCase {
        bool InList;
        bool ListHandles;
        std::vector<std::string> Execute;
    } cases[] = {
        {false, false, {"update A", "execute A"}},
        {true, false, {"list update A", "update A", "list execute A", "execute A"}},
        {true, true, {"list update A", "list execute A"}},
    };
    for (const auto& c : cases) {
        TLog log;
        log.ListHandles = c.ListHandles;
        TActionList list(nullptr);
        list.OnExecute = TActionEvent::Bind<&TLog::ListExecute>(&log);
        list.OnUpdate = TActionEvent::Bind<&TLog::ListUpdate>(&log);
        TAction* action = NewAction(nullptr, "A", log);
        // The list has its handlers in each case, but they are asked just for actions that belong
        // to it, so the first row shows no list calls.
        if (c.InList) action->SetActionList(&list);

        // True means that someone handled the call, be it the list or the action itself.
        EXPECT_TRUE(action->Execute());
        EXPECT_EQ(log.Calls, c.Execute);
        delete action;
    }
}

TEST(ActionExecute, WithoutHandlersNothingHandlesIt) {
    // It has neither a list nor a handler, so nobody can take the call and the answer is false.
    TAction action(nullptr);
    EXPECT_FALSE(action.Update());
    EXPECT_FALSE(action.Execute());
    TBasicAction basic(nullptr);
    EXPECT_FALSE(basic.Execute());
}

// The update just before executing may disable the action, which then does not run.
TEST(ActionExecute, AnActionDisabledByItsUpdateDoesNotExecute) {
    TLog log;
    TAction* action = NewAction(nullptr, "A", log);
    log.OnUpdateDo = [](TBasicAction* a) { static_cast<TAction*>(a)->SetEnabled(false); };
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(log.Calls, std::vector<std::string>{"update A"});
    delete action;
}

// ---- membership --------------------------------------------------------------------------

TEST(ActionListMembership, ActionsMoveBetweenListsAndKeepTheirOrder) {
    TLog log;
    rtl::TComponent owner(nullptr);
    TActionList first(nullptr), second(nullptr);
    TAction* a = NewAction(&owner, "A", log);
    TAction* b = NewAction(&owner, "B", log);
    TAction* c = NewAction(&owner, "C", log);
    // Joining through SetActionList and through AddAction has the same effect; the order of
    // joining is the order in the list.
    a->SetActionList(&first);
    first.AddAction(b);
    c->SetActionList(&first);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(b->Index(), 1);

    c->SetIndex(0);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"C", "A", "B"}));
    // An index past the end is cut to the last place, so C goes from 0 to 2.
    c->SetIndex(99);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"A", "B", "C"}));

    // Adding to second takes B out of first without a separate removal, as an action belongs to at
    // most one list.
    second.AddAction(b);
    EXPECT_EQ(b->ActionList(), &second);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"A", "C"}));
    first.RemoveAction(b);  // not first's: nothing happens
    EXPECT_EQ(b->ActionList(), &second);
    second.RemoveAction(b);
    EXPECT_EQ(b->ActionList(), nullptr);
    EXPECT_EQ(b->Index(), -1);
    EXPECT_EQ(owner.ComponentCount(), 3);  // lists never own their actions
    // A and C are left, so 2 is the first index past the end.
    EXPECT_THROW(first.Actions(2), rtl::EListError);
}

TEST(ActionListMembership, AFreedActionLeavesItsList) {
    TLog log;
    TActionList list(nullptr);
    TAction* a = NewAction(nullptr, "A", log);
    TAction* b = NewAction(nullptr, "B", log);
    a->SetActionList(&list);
    b->SetActionList(&list);
    // The action must take itself out of the list; otherwise Names would read a freed object.
    delete a;
    EXPECT_EQ(Names(list), std::vector<std::string>{"B"});
    delete b;
    EXPECT_EQ(list.ActionCount(), 0);
}

TEST(ActionListMembership, AFreedListLeavesItsActionsAliveWithoutAList) {
    TLog log;
    rtl::TComponent owner(nullptr);
    auto* list = new TActionList(&owner);
    list->OnExecute = TActionEvent::Bind<&TLog::ListExecute>(&log);
    TAction* a = NewAction(&owner, "A", log);
    a->SetActionList(list);

    // The list's handler was bound, so a link that survived the list would show as "list execute
    // A" below or reach freed memory.
    delete list;
    EXPECT_EQ(a->ActionList(), nullptr);
    EXPECT_EQ(a->Index(), -1);
    EXPECT_TRUE(a->Execute());
    EXPECT_EQ(log.Calls, (std::vector<std::string>{"update A", "execute A"}));
}

TEST(ActionListMembership, ImagesAreForgottenWhenFreed) {
    TActionList list(nullptr);
    auto* images = new TImageList(nullptr);
    list.SetImages(images);
    EXPECT_EQ(list.Images(), images);
    // The image list is freed from outside, and the action list must drop its pointer rather than
    // keep a dangling one.
    delete images;
    EXPECT_EQ(list.Images(), nullptr);
}

// ---- the idle update cycle ---------------------------------------------------------------

// Only the actions of one test take part: others that exist would log nothing.
class UpdateCycle : public ::testing::Test {
protected:
    TAction* Make(const std::string& name) { return NewAction(&owner, name, log); }
    // Clears the log first, so the result holds the calls of this one cycle.
    std::vector<std::string> Updates() {
        log.Calls.clear();
        UpdateActions();
        return log.Calls;
    }
    TLog log;
    // Declared after log, so it is destroyed first and its actions go while the log they are bound
    // to still exists.
    rtl::TComponent owner{nullptr};
};

TEST_F(UpdateCycle, EveryActionIsUpdatedOnceInCreationOrder) {
    Make("A");
    TAction* b = Make("B");
    Make("C");
    TActionList list(nullptr);
    list.OnUpdate = TActionEvent::Bind<&TLog::ListUpdate>(&log);
    b->SetActionList(&list);
    EXPECT_EQ(Updates(), (std::vector<std::string>{"update A", "list update B", "update B", "update C"}));
    // The list now claims the update of B, so "update B" drops out. A and C are in no list and are
    // not affected.
    log.ListHandles = true;
    EXPECT_EQ(Updates(), (std::vector<std::string>{"update A", "list update B", "update C"}));
}

TEST_F(UpdateCycle, AnActionFreedByAnotherOnesHandlerIsSkipped) {
    Make("A");
    TAction* b = Make("B");
    TAction* c = Make("C");
    Make("D");
    // Frees C from A's handler, before its turn has come, and B from inside its own handler; the
    // cycle must get past both and reach D. The check for "B" stands last because sender is gone
    // after that delete.
    log.OnUpdateDo = [&](TBasicAction* sender) {
        if (sender->Name() == "A") {
            delete c;
            c = nullptr;
        }
        if (sender->Name() == "B") delete b;  // itself
    };
    EXPECT_EQ(Updates(), (std::vector<std::string>{"update A", "update B", "update D"}));
    log.OnUpdateDo = nullptr;
    EXPECT_EQ(Updates(), (std::vector<std::string>{"update A", "update D"}));
}

TEST_F(UpdateCycle, AnActionCreatedDuringTheCycleWaitsForTheNext) {
    Make("A");
    bool made = false;
    // The new action's update runs this function as well, so without the flag each later update
    // would create one more action.
    log.OnUpdateDo = [&](TBasicAction* sender) {
        if (!made) Make("New");
        made = true;
    };
    EXPECT_EQ(Updates(), std::vector<std::string>{"update A"});
    EXPECT_EQ(Updates(), (std::vector<std::string>{"update A", "update New"}));
}

}  // namespace
