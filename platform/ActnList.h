// ActnList: actions, their client links and action lists.
//
// An action is a command with a caption, a shortcut, an image and states. Clients (menu
// items, controls) reach it through an action link: the action tells each link of every
// property change, and the link's client follows. An action may belong to an action
// list, which can handle its execution and update first; the list does not own it (its
// owner component does). Every live action takes part in the idle update cycle,
// UpdateActions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes.h"
#include "Events.h"
#include "Menus.h"

namespace vcl {

class TBasicAction;
class TCustomAction;
class TCustomActionList;
class TCustomImageList;

// The link of one client to one action. The base ignores property changes; a client's
// link overrides the setters to copy what the client shows. The setters are called
// before the action takes the new value, so a link can still compare its client with
// the action's old value.
class TActionLink : public rtl::TObject {
    FH_CLASSINFO(TActionLink, rtl::TObject)
public:
    TActionLink() = default;
    ~TActionLink() override;  // leaves its action

    TBasicAction* Action() const { return action_; }
    // Registers the link with the action (nullptr lets go). The action's destruction
    // sets it back to nullptr.
    void SetAction(TBasicAction* action);

    // The action's Execute / Update; false without an action.
    virtual bool Execute();
    virtual bool Update();

    virtual void SetCaption(const std::string& value) {}
    virtual void SetChecked(bool value) {}
    virtual void SetEnabled(bool value) {}
    virtual void SetHelpContext(int value) {}
    virtual void SetHint(const std::string& value) {}
    virtual void SetImageIndex(int value) {}
    virtual void SetShortCut(TShortCut value) {}
    virtual void SetVisible(bool value) {}

private:
    friend class TBasicAction;
    TBasicAction* action_ = nullptr;
};

class TBasicAction : public rtl::TComponent {
    FH_PUBLISHED(TBasicAction, rtl::TComponent)
public:
    explicit TBasicAction(rtl::TComponent* owner);
    // Leaves the update cycle and detaches every link (their clients keep their values).
    ~TBasicAction() override;

    // OnExecute when it is set; answers whether something handled the action.
    virtual bool Execute();
    // OnUpdate when it is set; answers whether something handled the update.
    virtual bool Update();

    int ClientCount() const { return static_cast<int>(clients_.size()); }
    TActionLink* Clients(int index) const;  // EListError outside the list

    rtl::TNotifyEvent OnExecute;
    rtl::TNotifyEvent OnUpdate;

private:
    friend class TActionLink;
    std::vector<TActionLink*> clients_;
    uint64_t serial_ = 0;  // creation order for the update cycle
};

// An action that can belong to an action list.
class TContainedAction : public TBasicAction {
    FH_PUBLISHED(TContainedAction, TBasicAction)
public:
    using TBasicAction::TBasicAction;
    ~TContainedAction() override;  // leaves its list

    TCustomActionList* ActionList() const { return actionList_; }
    // Moves the action into `list` (appended) or, with nullptr, out of its list.
    void SetActionList(TCustomActionList* list);
    const std::string& Category() const { return category_; }
    void SetCategory(const std::string& category) { category_ = category; }
    // Position in the list, -1 without one. Setting it moves the action; an index past
    // either end puts it first or last.
    int Index() const;
    void SetIndex(int index);

    // The list's OnExecute first; when that does not handle it, the action's own.
    bool Execute() override;
    // The list's OnUpdate first; when that does not handle it, the action's own.
    bool Update() override;

private:
    friend class TCustomActionList;
    TCustomActionList* actionList_ = nullptr;
    std::string category_;
};

// (var Hint: string; var CanShow: Boolean)
using THintEvent = rtl::Event<void(std::string& hint, bool& canShow)>;

// An action with the properties that clients show. Every setter passes the new value
// to each link before it takes it.
class TCustomAction : public TContainedAction {
    FH_PUBLISHED(TCustomAction, TContainedAction)
public:
    using TContainedAction::TContainedAction;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);

    // Brings the state up to date (Update); a disabled or hidden action then does not
    // execute.
    bool Execute() override;
    // Runs OnHint on the hint about to be shown; answers whether it may be shown.
    bool DoHint(std::string& hint);

    THintEvent OnHint;

private:
    std::string caption_;
    std::string hint_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int helpContext_ = 0;
    int imageIndex_ = -1;
    TShortCut shortCut_ = 0;
};

class TAction : public TCustomAction {
    FH_PUBLISHED(TAction, TCustomAction)
public:
    using TCustomAction::TCustomAction;
    ~TAction() override;
};

// (Action: TBasicAction; var Handled: Boolean)
using TActionEvent = rtl::Event<void(TBasicAction* action, bool& handled)>;

class TCustomActionList : public rtl::TComponent {
    FH_PUBLISHED(TCustomActionList, rtl::TComponent)
public:
    explicit TCustomActionList(rtl::TComponent* owner);
    // The actions stay alive, without a list.
    ~TCustomActionList() override;

    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TContainedAction* Actions(int index) const;  // EListError outside the list
    // The same as the action's SetActionList(this) / SetActionList(nullptr); removing
    // an action of another list does nothing.
    void AddAction(TContainedAction* action);
    void RemoveAction(TContainedAction* action);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);  // forgotten when the list is freed

    // OnExecute / OnUpdate (handled starts false); answer whether they handled it.
    virtual bool ExecuteAction(TBasicAction* action);
    virtual bool UpdateAction(TBasicAction* action);

    TActionEvent OnExecute;
    TActionEvent OnUpdate;

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> actions_;
    TCustomImageList* images_ = nullptr;
};

class TActionList : public TCustomActionList {
    FH_PUBLISHED(TActionList, TCustomActionList)
public:
    using TCustomActionList::TCustomActionList;
    ~TActionList() override;
};

// The idle update cycle: Update of every action that exists when it starts, in creation
// order. An action freed meanwhile is skipped; one created meanwhile waits for the next
// cycle. Exceptions of a handler end the cycle and reach the caller.
void UpdateActions();

}  // namespace vcl
