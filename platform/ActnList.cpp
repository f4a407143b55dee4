/*
 * Actions hold the state and handlers of a command and pass changes of that state to the links
 * attached to them, while action lists keep actions in order and get the first chance to handle
 * them. A call goes from a link to its action, then to the handler of the action's list, and
 * reaches the action's own handler only if the list did not handle it. Links and actions, like
 * actions and lists, hold plain pointers to each other, so both sides must change together, and
 * either may be destroyed first. A registry of live actions lets one pass update them all.
 */
#include "ActnList.h"
#include "TypInfo.h"

#include <algorithm>
#include <map>

#include "ImgList.h"

namespace vcl {

namespace {

// Every live action by its creation number. Never freed: actions may outlive the static
// objects of this library.
struct TActionRegistry {
    // The key order is the creation order, and a key still marks a place in the map after its
    // action is gone, which an iterator would not.
    std::map<uint64_t, TBasicAction*> Actions;
    // It only rises and no number is given out twice, so a new action sorts after every older one.
    uint64_t NextSerial = 1;
};

TActionRegistry& Registry() {
    // Created on first use, so an action constructed during static initialisation elsewhere
    // already finds it.
    static auto* registry = new TActionRegistry();
    return *registry;
}

}  // namespace

// Updates the actions that exist at the start, oldest first. With actions 1, 2 and 3, `end` is 4;
// if the handler of 1 frees 2 and creates 4, the search after 1 finds 3, and the loop then stops
// at 4. Without that bound, a handler that creates an action each time could keep the pass going
// forever.
void UpdateActions() {
    TActionRegistry& registry = Registry();
    const uint64_t end = registry.NextSerial;  // actions created meanwhile wait
    auto it = registry.Actions.begin();
    while (it != registry.Actions.end() && it->first < end) {
        uint64_t serial = it->first;
        it->second->Update();
        // The handler may have freed any action, this one included: look up afresh.
        it = registry.Actions.upper_bound(serial);
    }
}

// ---- TActionLink -------------------------------------------------------------------------

TActionLink::~TActionLink() { SetAction(nullptr); }

// Moves the link from one action's client list to another's; nil only detaches it. The early
// return for the same action keeps a link from being listed twice.
void TActionLink::SetAction(TBasicAction* action) {
    if (action == action_) return;
    if (action_) {
        auto& clients = action_->clients_;
        clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
    }
    action_ = action;
    if (action_) action_->clients_.push_back(this);
}

// False for a link without an action, as well as when the action reports that nothing handled the
// call.
bool TActionLink::Execute() { return action_ && action_->Execute(); }

bool TActionLink::Update() { return action_ && action_->Update(); }

// ---- TBasicAction ------------------------------------------------------------------------

TBasicAction::TBasicAction(rtl::TComponent* owner) : rtl::TComponent(owner) {
    TActionRegistry& registry = Registry();
    serial_ = registry.NextSerial++;
    registry.Actions.emplace(serial_, this);
}

TBasicAction::~TBasicAction() {
    // Leaving the registry first means that an update pass can no longer reach an action that is
    // being destroyed.
    Registry().Actions.erase(serial_);
    BeginDestruction();
    // The field is cleared directly because SetAction would erase from `clients_` while this loop
    // walks it. The links live on without an action.
    for (TActionLink* link : clients_) link->action_ = nullptr;
    clients_.clear();
}

// True means that a handler was assigned and called, and says nothing about what it achieved.
bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

TActionLink* TBasicAction::Clients(int index) const {
    if (index < 0 || index >= ClientCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return clients_[static_cast<size_t>(index)];
}

// ---- TContainedAction --------------------------------------------------------------------

TContainedAction::~TContainedAction() {
    BeginDestruction();
    SetActionList(nullptr);
}

// Takes the action out of its old list before appending it to the new one, so it is in one list at
// most and always joins at the end.
void TContainedAction::SetActionList(TCustomActionList* list) {
    if (list == actionList_) return;
    if (actionList_) {
        auto& actions = actionList_->actions_;
        actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
    }
    actionList_ = list;
    if (actionList_) actionList_->actions_.push_back(this);
}

int TContainedAction::Index() const {
    if (!actionList_) return -1;
    auto& actions = actionList_->actions_;
    return static_cast<int>(std::find(actions.begin(), actions.end(), this) - actions.begin());
}

// Out-of-range positions are clamped, and the index is the final position, counted after the
// removal. In A, B, C, moving A to 2 first leaves B, C and then inserts at 2, giving B, C, A; an
// index of 9 gives the same.
void TContainedAction::SetIndex(int index) {
    if (!actionList_) return;
    auto& actions = actionList_->actions_;
    int current = Index();
    index = std::clamp(index, 0, static_cast<int>(actions.size()) - 1);
    if (index == current) return;
    actions.erase(actions.begin() + current);
    actions.insert(actions.begin() + index, this);
}

// The list's handler can take over the action completely: when it reports the call as handled, the
// action's own OnExecute does not run.
bool TContainedAction::Execute() {
    if (actionList_ && actionList_->ExecuteAction(this)) return true;
    return TBasicAction::Execute();
}

bool TContainedAction::Update() {
    if (actionList_ && actionList_->UpdateAction(this)) return true;
    return TBasicAction::Update();
}

// ---- TCustomAction -----------------------------------------------------------------------

namespace {

// Each link sees the new value while the action still has the old one. The loop reads
// the list afresh, as a client's reaction may detach links.
template <class T, class Setter>
void Propagate(const TBasicAction& action, T& field, const T& value, Setter setter) {
    // An unchanged value reaches no link. When Checked goes from False to True with two links,
    // both are called while `checked_` is still False, and the field changes last.
    if (value == field) return;
    for (int i = 0; i < action.ClientCount(); ++i) (action.Clients(i)->*setter)(value);
    field = value;
}

}  // namespace

void TCustomAction::SetCaption(const std::string& value) {
    Propagate(*this, caption_, value, &TActionLink::SetCaption);
}
void TCustomAction::SetChecked(bool value) { Propagate(*this, checked_, value, &TActionLink::SetChecked); }
void TCustomAction::SetEnabled(bool value) { Propagate(*this, enabled_, value, &TActionLink::SetEnabled); }
void TCustomAction::SetHelpContext(int value) { Propagate(*this, helpContext_, value, &TActionLink::SetHelpContext); }
void TCustomAction::SetHint(const std::string& value) { Propagate(*this, hint_, value, &TActionLink::SetHint); }
void TCustomAction::SetImageIndex(int value) { Propagate(*this, imageIndex_, value, &TActionLink::SetImageIndex); }
void TCustomAction::SetShortCut(TShortCut value) { Propagate(*this, shortCut_, value, &TActionLink::SetShortCut); }
void TCustomAction::SetVisible(bool value) { Propagate(*this, visible_, value, &TActionLink::SetVisible); }

bool TCustomAction::Execute() {
    // The update handler may change Enabled or Visible, so it runs before they are tested; its
    // result does not matter here.
    Update();
    // A hidden action is as good as gone for the user: whichever client asks (a
    // shortcut, a tool button, a script), it does not run.
    return enabled_ && visible_ && TContainedAction::Execute();
}

// Without a handler the hint is shown unchanged; a handler may rewrite the text in place or veto
// it through `canShow`.
bool TCustomAction::DoHint(std::string& hint) {
    bool canShow = true;
    if (OnHint) OnHint(hint, canShow);
    return canShow;
}

// ---- TCustomActionList -------------------------------------------------------------------

TCustomActionList::TCustomActionList(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TCustomActionList::~TCustomActionList() {
    BeginDestruction();
    // The actions are not freed, only left without a list. Calling SetActionList here would erase
    // from `actions_` during the loop.
    for (TContainedAction* action : actions_) action->actionList_ = nullptr;
    actions_.clear();
}

TContainedAction* TCustomActionList::Actions(int index) const {
    if (index < 0 || index >= ActionCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return actions_[static_cast<size_t>(index)];
}

// An action that belongs to another list is moved here, since SetActionList removes it there
// first.
void TCustomActionList::AddAction(TContainedAction* action) {
    if (action) action->SetActionList(this);
}

void TCustomActionList::RemoveAction(TContainedAction* action) {
    // An action of another list is left where it is.
    if (action && action->actionList_ == this) action->SetActionList(nullptr);
}

void TCustomActionList::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    // The free notification is what brings opRemove to Notification when the images are destroyed,
    // so it has to follow `images_` at each change.
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images_) FreeNotification(images_);
}

bool TCustomActionList::ExecuteAction(TBasicAction* action) {
    // Starts as False so that, without a list handler, the call falls through to the action's own
    // handler.
    bool handled = false;
    if (OnExecute) OnExecute(action, handled);
    return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* action) {
    bool handled = false;
    if (OnUpdate) OnUpdate(action, handled);
    return handled;
}

void TCustomActionList::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    rtl::TComponent::Notification(component, operation);
    // Forgets the image list when it goes away, so that `images_` does not dangle.
    if (operation == rtl::TOperation::opRemove && images_ && component == static_cast<rtl::TComponent*>(images_))
        images_ = nullptr;
}

TAction::~TAction() = default;

TActionList::~TActionList() = default;

// ---- published properties ----------------------------------------------------------------

const rtl::TTypeData* TBasicAction::PublishedData(const rtl::TClassInfo& cls) {
    // Built once, on the first call and from the class passed then; later calls return the same
    // table. The other PublishedData functions work the same way.
    static const rtl::TTypeData data = rtl::TPublisher<TBasicAction>(cls)
                                           .DeclareEvent("OnExecute", &TBasicAction::OnExecute, "TNotifyEvent")
                                           .DeclareEvent("OnUpdate", &TBasicAction::OnUpdate, "TNotifyEvent")
                                           .Build();
    return &data;
}

const rtl::TTypeData* TContainedAction::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        rtl::TPublisher<TContainedAction>(cls)
            .Declare("Category", rtl::StringTypeInfo(), &TContainedAction::Category, &TContainedAction::SetCategory)
            .Build();
    return &data;
}

const rtl::TTypeData* TCustomAction::PublishedData(const rtl::TClassInfo& cls) {
    using C = TCustomAction;
    // Writing goes through the ordinary setters, so a property set by name also reaches the links.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("Caption", rtl::StringTypeInfo(), &C::Caption, &C::SetCaption)
            .Declare("Checked", rtl::BooleanTypeInfo(), &C::Checked, &C::SetChecked, 0)
            .Declare("Enabled", rtl::BooleanTypeInfo(), &C::Enabled, &C::SetEnabled, 1)
            .Declare("HelpContext", rtl::IntegerTypeInfo(), &C::HelpContext, &C::SetHelpContext, 0)
            .Declare("Hint", rtl::StringTypeInfo(), &C::Hint, &C::SetHint)
            .Declare("ImageIndex", rtl::IntegerTypeInfo(), &C::ImageIndex, &C::SetImageIndex, -1)
            .Declare("ShortCut", rtl::IntegerTypeInfo(), &C::ShortCut, &C::SetShortCut, 0)
            .Declare("Visible", rtl::BooleanTypeInfo(), &C::Visible, &C::SetVisible, 1)
            .Build();
    return &data;
}

const rtl::TTypeData* TAction::PublishedData(const rtl::TClassInfo& cls) {
    // Declares nothing new: it republishes names declared by the three ancestors, such as
    // OnExecute from TBasicAction and Category from TContainedAction. A property added to an
    // ancestor has to be listed here as well to be republished.
    static const rtl::TTypeData data =
        rtl::TPublisher<TAction>(cls)
            .Republish({"Caption", "Category", "Checked", "Enabled", "HelpContext", "Hint", "ImageIndex", "ShortCut",
                        "Visible", "OnExecute", "OnUpdate"})
            .Creatable()
            .Build();
    return &data;
}

const rtl::TTypeData* TCustomActionList::PublishedData(const rtl::TClassInfo& cls) {
    using C = TCustomActionList;
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .DeclareObject("Images", TCustomImageList::StaticClass(), &C::Images, &C::SetImages)
            .DeclareEvent("OnExecute", &C::OnExecute, "TActionEvent")
            .DeclareEvent("OnUpdate", &C::OnUpdate, "TActionEvent")
            .Build();
    return &data;
}

const rtl::TTypeData* TActionList::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        rtl::TPublisher<TActionList>(cls).Republish({"Images", "OnExecute", "OnUpdate"}).Creatable().Build();
    return &data;
}

}  // namespace vcl
