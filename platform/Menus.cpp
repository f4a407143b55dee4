/*
 * Keeps menus as trees of items, converts shortcut codes to and from text, and turns a pressed
 * shortcut into clicks. Each menu creates a root item that points back to it; an item that changes
 * climbs its parents to that root and reports through the menu's OnChange. An item can take its
 * values from an action through a link. Shortcut dispatch finds the path to a visible item, then
 * clicks it from the root down, checking between clicks whether handlers freed or changed part of
 * it. Pop-up menus also enter a global list and leave showing themselves to one installed handler.
 */
#include "Menus.h"
#include "TypInfo.h"

#include <algorithm>
#include <array>

#include "ActnList.h"
#include "ImgList.h"

namespace vcl {

// ---- shortcut codes ----------------------------------------------------------------------

namespace {

constexpr const char* SMenuReinserted = "Menu inserted twice";
constexpr const char* SMenuIndexError = "Menu index out of range";
constexpr const char* SMenuNotFound = "Sub-menu is not in menu";

// ShortCutToText writes these in the fixed order Shift, Ctrl, Alt; TextToShortCut accepts them in
// any order.
constexpr std::string_view kShift = "Shift+";
constexpr std::string_view kCtrl = "Ctrl+";
constexpr std::string_view kAlt = "Alt+";

// The name of each virtual key that a shortcut text can show; empty for the others.
const std::array<std::string, 256>& KeyNames() {
    // The table is filled once, on first use. Entries not set here stay empty, which the
    // conversions below read as a key without a name.
    static const std::array<std::string, 256> names = [] {
        std::array<std::string, 256> n;
        n[VK_BACK] = "BkSp";
        n[VK_TAB] = "Tab";
        n[VK_RETURN] = "Enter";
        n[VK_ESCAPE] = "Esc";
        // The names must stay in this order, because the nine virtual-key codes from VK_SPACE to
        // VK_DOWN are consecutive: offset 0 is Space, offset 8 is Down.
        const char* block[] = {"Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down"};
        for (int i = 0; i < 9; ++i) n[VK_SPACE + i] = block[i];
        n[VK_INSERT] = "Ins";
        n[VK_DELETE] = "Del";
        // The virtual-key codes of digits and capital letters equal their ASCII codes, so the
        // character serves as the index.
        for (char c = '0'; c <= '9'; ++c) n[static_cast<unsigned char>(c)] = std::string(1, c);
        for (char c = 'A'; c <= 'Z'; ++c) n[static_cast<unsigned char>(c)] = std::string(1, c);
        // The number is the distance from VK_F1 plus one, so VK_F1 gives "F1" and VK_F24 gives
        // "F24".
        for (int i = VK_F1; i <= VK_F24; ++i) {
            n[i] = 'F';
            n[i] += std::to_string(i - VK_F1 + 1);
        }
        n[VK_OEM_1] = ";";
        n[VK_OEM_PLUS] = "=";
        n[VK_OEM_COMMA] = ",";
        n[VK_OEM_MINUS] = "-";
        n[VK_OEM_PERIOD] = ".";
        n[VK_OEM_2] = "/";
        n[VK_OEM_3] = "`";
        n[VK_OEM_4] = "[";
        n[VK_OEM_5] = "\\";
        n[VK_OEM_6] = "]";
        n[VK_OEM_7] = "'";
        return n;
    }();
    return names;
}

// Takes `front` off the start of `text` when it is there, letter case ignored.
bool TakeFront(std::string_view& text, std::string_view front) {
    // The length test comes first so that equally long pieces are compared. On failure the text is
    // untouched and the caller can try the next prefix.
    if (text.size() < front.size() || !rtl::SameText(text.substr(0, front.size()), front)) return false;
    text.remove_prefix(front.size());
    return true;
}

}  // namespace

// Packs the key into the low byte and adds a flag for each modifier. A key above 0xFF does not fit
// in that byte and gives 0, which the menus treat as no shortcut.
TShortCut ShortCut(uint16_t key, TShiftState shift) {
    if (key > 0xFF) return 0;
    TShortCut code = key;
    if (shift & ssShift) code |= scShift;
    if (shift & ssCtrl) code |= scCtrl;
    if (shift & ssAlt) code |= scAlt;
    return code;
}

// Undoes ShortCut. Both outputs are overwritten, and shift holds no bits other than the three
// modifiers.
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift) {
    key = shortCut & 0xFF;
    shift = 0;
    if (shortCut & scShift) shift |= ssShift;
    if (shortCut & scCtrl) shift |= ssCtrl;
    if (shortCut & scAlt) shift |= ssAlt;
}

// A key without a name gives an empty text, even when modifiers are set. S with Ctrl and Shift
// gives "Shift+Ctrl+S".
std::string ShortCutToText(TShortCut shortCut) {
    const std::string& name = KeyNames()[shortCut & 0xFF];
    if (name.empty()) return {};
    std::string text;
    if (shortCut & scShift) text += kShift;
    if (shortCut & scCtrl) text += kCtrl;
    if (shortCut & scAlt) text += kAlt;
    return text + name;
}

// Strips modifiers from the front until none matches, then looks the rest up as a key name.
// "ctrl+shift+s" loses two prefixes, and "s" matches the entry "S"; "^S" means the same as
// "Ctrl+S". A repeated modifier changes nothing, since its flag is only set again. An unknown key
// name gives 0.
TShortCut TextToShortCut(std::string_view text) {
    TShortCut shift = 0;
    for (;;) {
        if (TakeFront(text, kShift))
            shift |= scShift;
        else if (TakeFront(text, "^") || TakeFront(text, kCtrl))
            shift |= scCtrl;
        else if (TakeFront(text, kAlt))
            shift |= scAlt;
        else
            break;
    }
    // Modifiers alone, as in "Ctrl+", make no shortcut.
    if (text.empty()) return 0;
    const auto& names = KeyNames();
    for (size_t key = 0; key < names.size(); ++key)
        if (!names[key].empty() && rtl::SameText(text, names[key])) return static_cast<TShortCut>(key | shift);
    return 0;
}

// Drops each "&" and keeps the character after it unexamined, so "&File" becomes "File" and "A&&B"
// becomes "A&B".
std::string StripHotkey(std::string_view caption) {
    std::string result;
    result.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (++i == caption.size()) break;  // a closing "&" marks nothing
        }
        result += caption[i];
    }
    return result;
}

// ---- the menu item's action link -----------------------------------------------------------

// The item follows a property of the action while it shows the action's value of it.
class TMenuActionLink : public TActionLink {
public:
    // The item owns this link and destroys it in its own destructor, so the plain pointer back to
    // the item stays valid.
    explicit TMenuActionLink(TMenuItem* client) : client_(client) {}

    // The comparison reads the action's present caption, so the action has to call this before it
    // stores the new one. With both at "Open", a change to "Load" reaches the item; an item whose
    // caption was set to "Open file" keeps it. The other setters work the same way.
    void SetCaption(const std::string& v) override {
        if (auto* a = Custom(); a && client_->caption_ == a->Caption()) client_->SetCaption(v);
    }
    void SetChecked(bool v) override {
        if (auto* a = Custom(); a && client_->checked_ == a->Checked()) client_->SetChecked(v);
    }
    void SetEnabled(bool v) override {
        if (auto* a = Custom(); a && client_->enabled_ == a->Enabled()) client_->SetEnabled(v);
    }
    void SetHelpContext(int v) override {
        if (auto* a = Custom(); a && client_->helpContext_ == a->HelpContext()) client_->SetHelpContext(v);
    }
    void SetHint(const std::string& v) override {
        if (auto* a = Custom(); a && client_->hint_ == a->Hint()) client_->SetHint(v);
    }
    void SetImageIndex(int v) override {
        if (auto* a = Custom(); a && client_->imageIndex_ == a->ImageIndex()) client_->SetImageIndex(v);
    }
    void SetShortCut(TShortCut v) override {
        if (auto* a = Custom(); a && client_->shortCut_ == a->ShortCut()) client_->SetShortCut(v);
    }
    void SetVisible(bool v) override {
        if (auto* a = Custom(); a && client_->visible_ == a->Visible()) client_->SetVisible(v);
    }

private:
    // Null when there is no action or when it is not a TCustomAction and so has no such
    // properties; the setters then do nothing.
    TCustomAction* Custom() const { return dynamic_cast<TCustomAction*>(Action()); }
    TMenuItem* client_;
};

// ---- TMenuItem ---------------------------------------------------------------------------

TMenuItem::TMenuItem(rtl::TComponent* owner) : rtl::TComponent(owner) {}

// The item leaves its parent while its own list is still intact, then frees its sub-items. Each
// sub-item's destructor calls Remove on this item, which shortens items_ and ends the loop. By
// then this item has no parent, so those removals no longer reach the menu above it.
TMenuItem::~TMenuItem() {
    BeginDestruction();
    actionLink_.reset();
    if (parent_) parent_->Remove(this);
    // Sub-items go with their parent, whoever owns them; each takes itself out.
    while (!items_.empty()) delete items_.front();
}

// Tells the menu at the top of the tree which item changed. `rebuild` is true for insertion,
// removal and visibility, and false for the other properties. An item outside any menu reports
// nothing.
void TMenuItem::MenuChanged(bool rebuild) {
    TMenu* menu = GetParentMenu();
    if (menu && menu->OnChange) menu->OnChange(menu, this, rebuild);
}

// An equal value returns before the event, so OnChange fires for real changes only. The setters
// below follow the same pattern.
void TMenuItem::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
    if (shortCut == shortCut_) return;
    shortCut_ = shortCut;
    MenuChanged(false);
}

// Writes checked_ directly, not through SetChecked: the siblings raise no OnChange of their own,
// and the caller's single event covers the whole group. Only radio items with the same group index
// under the same parent are affected.
void TMenuItem::TurnSiblingsOff() {
    if (!parent_) return;
    for (TMenuItem* sibling : parent_->items_)
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
}

// Checking a radio item clears the rest of its group. Unchecking one leaves the others alone, so a
// group may have no checked item.
void TMenuItem::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    if (checked && radioItem_) TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    MenuChanged(false);
}

void TMenuItem::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(int imageIndex) {
    if (imageIndex == imageIndex_) return;
    imageIndex_ = imageIndex;
    MenuChanged(false);
}

// The hint and the help context are stored without an OnChange event.
void TMenuItem::SetHint(const std::string& hint) { hint_ = hint; }

void TMenuItem::SetHelpContext(int helpContext) { helpContext_ = helpContext; }

// A checked radio item that moves to another group becomes the checked one there, so the new
// group's siblings are turned off after the index is stored.
void TMenuItem::SetGroupIndex(uint8_t groupIndex) {
    if (groupIndex == groupIndex_) return;
    groupIndex_ = groupIndex;
    if (checked_ && radioItem_) TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetRadioItem(bool radioItem) {
    if (radioItem == radioItem_) return;
    radioItem_ = radioItem;
    if (checked_ && radioItem_) TurnSiblingsOff();
    MenuChanged(false);
}

// Setting the mark takes it from the siblings, which raise no event for losing it. An item without
// a parent has no siblings to clear.
void TMenuItem::SetDefault(bool value) {
    if (value == default_) return;
    if (value && parent_)
        for (TMenuItem* sibling : parent_->items_) sibling->default_ = false;
    default_ = value;
    MenuChanged(false);
}

// The image list belongs to someone else. Registering for its free notification lets Notification
// clear the pointer when the list goes; the old list must be unregistered, or its end would still
// be reported here.
void TMenuItem::SetSubMenuImages(TCustomImageList* images) {
    if (images == subMenuImages_) return;
    if (subMenuImages_) RemoveFreeNotification(subMenuImages_);
    subMenuImages_ = images;
    if (subMenuImages_) FreeNotification(subMenuImages_);
    MenuChanged(false);
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EListError::IndexOutOfBounds(index);
    return items_[static_cast<size_t>(index)];
}

// An index equal to Count() appends. The parent test keeps an item in one list at a time, so an
// item has to be removed before it is inserted elsewhere. `item` must not be null.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (item->parent_) throw EMenuError(SMenuReinserted);
    if (index < 0 || index > Count()) throw rtl::EListError::IndexOutOfBounds(index);
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    MenuChanged(true);
}

// Takes the item out without freeing it, and clears its parent so that it can be inserted again.
// Clear, by contrast, destroys the items.
void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) throw EMenuError(SMenuIndexError);
    TMenuItem* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
    MenuChanged(true);
}

// Looks among direct sub-items only; an item deeper in the tree counts as not found.
void TMenuItem::Remove(TMenuItem* item) {
    int index = IndexOf(item);
    if (index < 0) throw EMenuError(SMenuNotFound);
    Delete(index);
}

// The loop ends because each deleted item removes itself from items_ in its destructor.
void TMenuItem::Clear() {
    while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Compares captions without their "&" marks and without regard to letter case, so "open" finds
// "&Open". Only direct sub-items are searched, and the first match wins.
TMenuItem* TMenuItem::Find(std::string_view caption) const {
    std::string wanted = StripHotkey(caption);
    for (TMenuItem* item : items_)
        if (rtl::SameText(StripHotkey(item->caption_), wanted)) return item;
    return nullptr;
}

// Only a root item carries menu_, so the climb has to reach the top. A tree that hangs under no
// menu gives null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    return root->menu_;
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

// The index is clamped, so 9 among three items means 2. The parent is kept in a local because
// Remove clears parent_, and removal must come first because Insert refuses an item that has a
// parent. A real move therefore raises two rebuild events.
void TMenuItem::SetMenuIndex(int index) {
    if (!parent_) return;
    TMenuItem* parent = parent_;
    index = std::clamp(index, 0, parent->Count() - 1);
    if (index == MenuIndex()) return;
    parent->Remove(this);
    parent->Insert(index, this);
}

TBasicAction* TMenuItem::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

// Assigning an action discards the item's own click handler and copies the action's values.
// Removing it hands the action's execute handler to an item without one, so the item still does
// the same when clicked; the copied caption and other values stay.
void TMenuItem::SetAction(TBasicAction* action) {
    TBasicAction* old = Action();
    if (action == old) return;
    if (!action) {
        if (!OnClick) OnClick = old->OnExecute;
        actionLink_.reset();
        return;
    }
    if (!actionLink_) actionLink_ = std::make_unique<TMenuActionLink>(this);
    actionLink_->SetAction(action);
    // An empty click handler stands for the action's execute handler.
    OnClick = nullptr;
    ActionChange();
}

// Copies the values whatever the item held before, unlike the link, which skips values that
// differ. An action that is not a TCustomAction has none to copy.
void TMenuItem::ActionChange() {
    auto* action = dynamic_cast<TCustomAction*>(Action());
    if (!action) return;
    SetCaption(action->Caption());
    SetChecked(action->Checked());
    SetEnabled(action->Enabled());
    SetHelpContext(action->HelpContext());
    SetHint(action->Hint());
    SetImageIndex(action->ImageIndex());
    SetShortCut(action->ShortCut());
    SetVisible(action->Visible());
}

// Gives the action a chance to refresh its state; ClickChain calls this before it reads whether
// the item is visible and enabled.
void TMenuItem::InitiateAction() {
    if (actionLink_) actionLink_->Update();
}

// A click handler that differs from the action's execute handler takes precedence. If they are
// equal or the item has none, the action runs through the link instead. A disabled item ignores
// the click.
void TMenuItem::Click() {
    if (!enabled_) return;
    TBasicAction* action = Action();
    if (OnClick && (!action || OnClick != action->OnExecute))
        OnClick(this);
    else if (action)
        actionLink_->Execute();
}

// Without this, subMenuImages_ would point at a freed image list.
void TMenuItem::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    rtl::TComponent::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && subMenuImages_ &&
        component == static_cast<rtl::TComponent*>(subMenuImages_))
        subMenuImages_ = nullptr;
}

// ---- TMenu -------------------------------------------------------------------------------

namespace {

// Tells which of the watched components were freed.
class TFreeWatch : public rtl::TComponent {
public:
    TFreeWatch() : rtl::TComponent(nullptr) {}
    void Watch(rtl::TComponent* component) { FreeNotification(component); }
    bool Freed() const { return !freed_.empty(); }
    bool Freed(const rtl::TComponent* component) const {
        return std::find(freed_.begin(), freed_.end(), component) != freed_.end();
    }

protected:
    // Only the address is recorded. It serves for comparison and must not be dereferenced, since
    // the component is going away.
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override {
        rtl::TComponent::Notification(component, operation);
        if (operation == rtl::TOperation::opRemove) freed_.push_back(component);
    }

private:
    std::vector<const rtl::TComponent*> freed_;
};

// The first visible item below `item` (depth first) with the shortcut; `chain` ends
// with the path from the root to it.
TMenuItem* FindVisible(TMenuItem* item, TShortCut shortCut, std::vector<TMenuItem*>& chain) {
    // A hidden item hides everything below it. Disabled items are still found, because ClickChain
    // decides about them.
    if (!item->Visible()) return nullptr;
    // The item is pushed before its children are searched and popped when they yield nothing, so
    // dead branches leave no trace in the path.
    chain.push_back(item);
    if (item->ShortCut() == shortCut) return item;
    for (int i = 0; i < item->Count(); ++i)
        if (TMenuItem* found = FindVisible(item->Items(i), shortCut, chain)) return found;
    chain.pop_back();
    return nullptr;
}

// IsShortCut repeats the search only for crShortCutMoved. The other two both count as having used
// up the key.
enum class TClickResult { crDisabled, crClicked, crShortCutMoved };

// Clicks the path from the root to the item, the item last. A parent's click that frees
// anything on the path or changes the item's shortcut sends the key back to the search;
// one that frees the root (the menu goes) ends the dispatch.
TClickResult ClickChain(const std::vector<TMenuItem*>& chain, TShortCut shortCut) {
    // All items on the path are watched before the first handler runs, since any handler may free
    // any of them.
    TFreeWatch watch;
    for (TMenuItem* item : chain) watch.Watch(item);
    TMenuItem* target = chain.back();
    // The order of the tests matters. A freed root ends the dispatch, and any other freed item
    // must be noticed before target->ShortCut() is read, because the target may be the one that is
    // gone.
    auto moved = [&] {
        if (watch.Freed(chain.front())) return TClickResult::crDisabled;
        if (watch.Freed() || target->ShortCut() != shortCut) return TClickResult::crShortCutMoved;
        return TClickResult::crClicked;
    };
    // There is no loop condition: the return after the last item's click ends it. For a path of
    // root, File and Open, the clicks come in that order.
    for (size_t i = 0;; ++i) {
        TMenuItem* item = chain[i];
        // Updating the action may run code that frees items, so the path is checked again before
        // the item is read. Visibility is tested anew because the update may have changed it.
        item->InitiateAction();
        if (TClickResult r = moved(); r != TClickResult::crClicked) return r;
        if (!item->Visible() || !item->Enabled()) return TClickResult::crDisabled;
        item->Click();  // the item's own click may free it: nothing of it is read after
        if (i + 1 == chain.size()) return TClickResult::crClicked;
        if (TClickResult r = moved(); r != TClickResult::crClicked) return r;
    }
}

// Parents' click handlers that keep moving the shortcut do not hold the key forever.
constexpr int kMaxShortCutSearches = 16;

}  // namespace

// The root is an ordinary item that never shows up as anyone's sub-item. Setting menu_ on it is
// what lets GetParentMenu find this menu from any depth.
TMenu::TMenu(rtl::TComponent* owner) : rtl::TComponent(owner) {
    items_ = new TMenuItem(this);
    items_->menu_ = this;
}

// Both links between menu and root are cut before the root is deleted. The items then find no menu
// while they are destroyed and raise no OnChange, and a search during that time sees a null items_
// and gives up.
TMenu::~TMenu() {
    BeginDestruction();
    TMenuItem* root = items_;
    items_ = nullptr;
    root->menu_ = nullptr;
    delete root;
}

void TMenu::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images_) FreeNotification(images_);
}

// Searches hidden items too, unlike the search that IsShortCut uses. Zero is refused at once,
// since it would match the first item without a shortcut.
TMenuItem* TMenu::FindItem(TShortCut shortCut) const {
    if (shortCut == 0 || !items_) return nullptr;
    std::vector<TMenuItem*> stack{items_};
    while (!stack.empty()) {
        TMenuItem* item = stack.back();
        stack.pop_back();
        if (item->ShortCut() == shortCut) return item;
        // Children are pushed last to first so that the first one is popped next. With A (holding
        // A1) and B under the root, the order is A, A1, B.
        for (int i = item->Count(); i-- > 0;) stack.push_back(item->Items(i));
    }
    return nullptr;
}

// True means that the key was used, even if the item or a parent of it turned out to be disabled.
// False means that no visible item has the shortcut, including when a parent's click took it away.
// After 16 searches that each found it moved, the key counts as used.
bool TMenu::IsShortCut(TShortCut shortCut) {
    if (shortCut == 0) return false;
    for (int search = 0; search < kMaxShortCutSearches; ++search) {
        if (!items_) return false;
        std::vector<TMenuItem*> chain;
        if (!FindVisible(items_, shortCut, chain)) return false;
        // Nothing of this menu is read once the result is true, because a click may have freed the
        // menu itself.
        if (ClickChain(chain, shortCut) != TClickResult::crShortCutMoved) return true;
    }
    return true;
}

TMainMenu::~TMainMenu() = default;

// Forgets the image list when it is freed, so that images_ does not dangle.
void TMenu::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    rtl::TComponent::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && images_ && component == static_cast<rtl::TComponent*>(images_))
        images_ = nullptr;
}

// ---- pop-up menus --------------------------------------------------------------------------

namespace {

// Neither is ever freed: pop-up menus may outlive the static objects of this library.
std::vector<TPopupMenu*>& Popups() {
    static auto* list = new std::vector<TPopupMenu*>();
    return *list;
}

TPopupMenuHandler& PopupHandler() {
    static auto* handler = new TPopupMenuHandler();
    return *handler;
}

}  // namespace

// Returns the former handler so that the caller can put it back later. Installing an empty handler
// leaves Popup with only its OnPopup event.
TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler) {
    TPopupMenuHandler previous = std::move(PopupHandler());
    PopupHandler() = std::move(handler);
    return previous;
}

// A reference to the live list, in order of creation. Creating or destroying a pop-up menu changes
// it, so it must not be iterated across such calls.
const std::vector<TPopupMenu*>& PopupList() { return Popups(); }

TPopupMenu::TPopupMenu(rtl::TComponent* owner) : TMenu(owner) { Popups().push_back(this); }

TPopupMenu::~TPopupMenu() {
    auto& list = Popups();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The point is stored first so that OnPopup can read it, and OnPopup runs before the menu is shown
// so that it can still adjust the items. The menu has to survive OnPopup, since it is passed to
// the handler afterwards.
void TPopupMenu::Popup(int x, int y) {
    popupPoint_ = TPoint{x, y};
    if (OnPopup) OnPopup(this);
    // A copy: the handler may install another while it shows the menu.
    TPopupMenuHandler handler = PopupHandler();
    if (handler) handler(this, x, y);
}

// Keeps a reference without owning the component; the free notification clears it when the
// component goes.
void TPopupMenu::SetPopupComponent(rtl::TComponent* component) {
    if (component == popupComponent_) return;
    if (popupComponent_) RemoveFreeNotification(popupComponent_);
    popupComponent_ = component;
    if (popupComponent_) FreeNotification(popupComponent_);
}

// The call to TMenu comes first and takes care of the image list, which may be freed the same way.
void TPopupMenu::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TMenu::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == popupComponent_) popupComponent_ = nullptr;
}

// ---- published properties ----------------------------------------------------------------

namespace {
// Shared by AutoHotkeys and AutoLineReduction of the items, whose default 2 is maParent, counting
// from zero.
const rtl::TTypeInfo& AutoFlagTypeInfo() {
    static const rtl::TTypeInfo t = rtl::MakeEnumType("TMenuItemAutoFlag", {"maAutomatic", "maManual", "maParent"});
    return t;
}
}  // namespace

const rtl::TTypeData* TMenuItem::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo breakType = rtl::MakeEnumType("TMenuBreak", {"mbNone", "mbBreak", "mbBarBreak"});
    using DrawEvent = rtl::Event<void(rtl::TObject * sender, TCanvas * canvas, TRect rect, bool selected)>;
    using AdvancedDrawEvent = rtl::Event<void(rtl::TObject * sender, TCanvas * canvas, TRect rect, unsigned state)>;
    using MeasureEvent = rtl::Event<void(rtl::TObject * sender, TCanvas * canvas, int& width, int& height)>;
    using C = TMenuItem;
    // Entries with a getter and a setter work on the live item, while Value entries give only a
    // type and a default. The defaults must match the item's initial state. StoredIf names the
    // same eight properties that ActionChange copies, so a property added to one belongs in the
    // other as well.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Object("Action", TBasicAction::StaticClass(), &C::Action, &C::SetAction)
            .Value("AutoHotkeys", AutoFlagTypeInfo(), 2)
            .Value("AutoLineReduction", AutoFlagTypeInfo(), 2)
            .ValueObject("Bitmap", TBitmap::StaticClass())
            .Value("Break", breakType, 0)
            .Property("Caption", rtl::StringTypeInfo(), &C::Caption, &C::SetCaption)
            .Property("Checked", rtl::BooleanTypeInfo(), &C::Checked, &C::SetChecked, 0)
            .Property("Default", rtl::BooleanTypeInfo(), &C::Default, &C::SetDefault, 0)
            .Property("Enabled", rtl::BooleanTypeInfo(), &C::Enabled, &C::SetEnabled, 1)
            .Property("GroupIndex", rtl::IntegerTypeInfo(), &C::GroupIndex, &C::SetGroupIndex, 0)
            .Property("HelpContext", rtl::IntegerTypeInfo(), &C::HelpContext, &C::SetHelpContext, 0)
            .Property("Hint", rtl::StringTypeInfo(), &C::Hint, &C::SetHint)
            .Property("ImageIndex", rtl::IntegerTypeInfo(), &C::ImageIndex, &C::SetImageIndex, -1)
            .Property("RadioItem", rtl::BooleanTypeInfo(), &C::RadioItem, &C::SetRadioItem, 0)
            .Property("ShortCut", rtl::IntegerTypeInfo(), &C::ShortCut, &C::SetShortCut, 0)
            .Object("SubMenuImages", TCustomImageList::StaticClass(), &C::SubMenuImages, &C::SetSubMenuImages)
            .Property("Visible", rtl::BooleanTypeInfo(), &C::Visible, &C::SetVisible, 1)
            .Event("OnClick", &C::OnClick, "TNotifyEvent")
            .ValueEvent<AdvancedDrawEvent>("OnAdvancedDrawItem", "TAdvancedMenuDrawItemEvent")
            .ValueEvent<DrawEvent>("OnDrawItem", "TMenuDrawItemEvent")
            .ValueEvent<MeasureEvent>("OnMeasureItem", "TMenuMeasureItemEvent")
            .StoredIf({"Caption", "Checked", "Enabled", "HelpContext", "Hint", "ImageIndex", "ShortCut", "Visible"},
                      [](C& c) { return !c.Action(); })  // an action's values are its own
            .Creatable()
            .Build();
    return &data;
}

const rtl::TTypeData* TMenu::PublishedData(const rtl::TClassInfo& cls) {
    // A menu's flags have no maParent, so they need a type apart from the items' one; the default
    // 0 is maAutomatic.
    static const rtl::TTypeInfo menuAutoFlag = rtl::MakeEnumType("TMenuAutoFlag", {"maAutomatic", "maManual"});
    // Taken from the control's published property by name, so TControl must go on publishing
    // BiDiMode.
    static const rtl::TTypeInfo biDiModeType = rtl::FindDeclaredProp(TControl::StaticClass(), "BiDiMode").PropType();
    using ChangeEvent = rtl::Event<void(rtl::TObject * sender, TMenuItem * source, bool rebuild)>;
    static const rtl::TTypeData data =
        rtl::TPublisher<TMenu>(cls)
            .Value("AutoHotkeys", menuAutoFlag, 0)
            .Value("AutoLineReduction", menuAutoFlag, 0)
            .Value("BiDiMode", biDiModeType, 0)
            .Object("Images", TCustomImageList::StaticClass(), &TMenu::Images, &TMenu::SetImages)
            .Value("OwnerDraw", rtl::BooleanTypeInfo(), 0)
            .Value("ParentBiDiMode", rtl::BooleanTypeInfo(), 1)
            .ValueEvent<ChangeEvent>("OnChange", "TMenuChangeEvent")
            .Build();
    return &data;
}

const rtl::TTypeData* TMainMenu::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        rtl::TPublisher<TMainMenu>(cls).Value("AutoMerge", rtl::BooleanTypeInfo(), 0).Creatable().Build();
    return &data;
}

const rtl::TTypeData* TPopupMenu::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeInfo alignmentType = rtl::MakeEnumType("TPopupAlignment", {"paLeft", "paRight", "paCenter"});
    static const rtl::TTypeInfo animation = rtl::MakeEnumType(
        "TMenuAnimations", {"maLeftToRight", "maRightToLeft", "maTopToBottom", "maBottomToTop", "maNone"});
    // A set type over the enumeration above, so the default 0 below is the empty set and not
    // maLeftToRight.
    static const rtl::TTypeInfo animationsType = rtl::MakeSetType("TMenuAnimation", animation);
    static const rtl::TTypeInfo trackButtonType = rtl::MakeEnumType("TTrackButton", {"tbRightButton", "tbLeftButton"});
    static const rtl::TTypeData data =
        rtl::TPublisher<TPopupMenu>(cls)
            .Value("Alignment", alignmentType, 0)
            .Property("AutoPopup", rtl::BooleanTypeInfo(), &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, 1)
            .Value("HelpContext", rtl::IntegerTypeInfo(), 0)
            .Value("MenuAnimation", animationsType, 0)
            .Value("TrackButton", trackButtonType, 0)
            .Event("OnPopup", &TPopupMenu::OnPopup, "TNotifyEvent")
            .Creatable()
            .Build();
    return &data;
}

// Out of line, so their virtual tables live in this library (see TObject).
EMenuError::~EMenuError() = default;

}  // namespace vcl
