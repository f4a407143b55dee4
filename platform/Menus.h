// Menus: shortcut codes and their text form, menu items, main menus and pop-up menus.
//
// A menu item has an owner (who frees it) and a parent (the item whose sub-menu lists
// it); the two are independent. Freeing an item frees its sub-items, whoever owns them,
// and takes it out of its parent; freeing the owner frees the item the same way. An
// item may show an action (SetAction): its caption, shortcut, image, hint and states
// follow the action, and clicking it executes the action (see ActnList.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Events.h"
#include "Graphics.h"

namespace vcl {

class TBasicAction;
class TActionLink;
class TCustomImageList;
class TMenu;

// ---- shortcut codes ----------------------------------------------------------------------

// The host's menu-shortcut code: the virtual-key code in the low byte plus the modifier
// flags. 0 is no shortcut.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// Virtual-key codes. Letters and digits are their upper-case characters ('A', '7').
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;  // Alt
constexpr uint16_t VK_PAUSE = 0x13;
constexpr uint16_t VK_CAPITAL = 0x14;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;  // PgUp
constexpr uint16_t VK_NEXT = 0x22;   // PgDn
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_NUMPAD0 = 0x60;
constexpr uint16_t VK_NUMPAD9 = 0x69;
constexpr uint16_t VK_F1 = 0x70;
constexpr uint16_t VK_F2 = 0x71;
constexpr uint16_t VK_F3 = 0x72;
constexpr uint16_t VK_F4 = 0x73;
constexpr uint16_t VK_F5 = 0x74;
constexpr uint16_t VK_F6 = 0x75;
constexpr uint16_t VK_F7 = 0x76;
constexpr uint16_t VK_F8 = 0x77;
constexpr uint16_t VK_F9 = 0x78;
constexpr uint16_t VK_F10 = 0x79;
constexpr uint16_t VK_F11 = 0x7A;
constexpr uint16_t VK_F12 = 0x7B;
constexpr uint16_t VK_F24 = 0x87;
constexpr uint16_t VK_OEM_1 = 0xBA;       // ;
constexpr uint16_t VK_OEM_PLUS = 0xBB;    // =
constexpr uint16_t VK_OEM_COMMA = 0xBC;   // ,
constexpr uint16_t VK_OEM_MINUS = 0xBD;   // -
constexpr uint16_t VK_OEM_PERIOD = 0xBE;  // .
constexpr uint16_t VK_OEM_2 = 0xBF;       // /
constexpr uint16_t VK_OEM_3 = 0xC0;       // `
constexpr uint16_t VK_OEM_4 = 0xDB;       // [
constexpr uint16_t VK_OEM_5 = 0xDC;       // backslash
constexpr uint16_t VK_OEM_6 = 0xDD;       // ]
constexpr uint16_t VK_OEM_7 = 0xDE;       // '

// The code of a key with modifiers; 0 for a key above 255. Mouse flags are ignored.
TShortCut ShortCut(uint16_t key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift);
// "Shift+", "Ctrl+", "Alt+" (in this order) before the key name: "Shift+Ctrl+F12".
// Key names: "BkSp", "Tab", "Enter", "Esc", "Space", "PgUp", "PgDn", "End", "Home",
// "Left", "Up", "Right", "Down", "Ins", "Del", letters and digits as themselves,
// "F1" .. "F24", and the punctuation keys ; = , - . / ` [ \ ] '. A key without a name
// (and so 0) gives the empty text.
std::string ShortCutToText(TShortCut shortCut);
// The inverse, letter case ignored; the modifiers may come in any order, "^" stands for
// "Ctrl+". A text that names no key ("", "None", "Ctrl+") gives 0.
TShortCut TextToShortCut(std::string_view text);

// The caption without its hot-key marks: every "&" goes, "&&" leaves one "&".
std::string StripHotkey(std::string_view caption);

// ---- menus -------------------------------------------------------------------------------

// "Menu inserted twice", "Menu index out of range", "Sub-menu is not in menu".
class EMenuError : public rtl::Exception {
public:
    ~EMenuError() override;
    using rtl::Exception::Exception;
};

constexpr const char* cLineCaption = "-";

class TMenuItem : public rtl::TComponent {
    FH_PUBLISHED(TMenuItem, rtl::TComponent)
public:
    explicit TMenuItem(rtl::TComponent* owner);
    // Frees the sub-items and takes the item out of its parent.
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool IsLine() const { return caption_ == cLineCaption; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);
    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the radio items of its group among its siblings.
    void SetChecked(bool checked);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int imageIndex);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int helpContext);
    uint8_t GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(uint8_t groupIndex);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool radioItem);
    // One default item per sub-menu: making one the default clears it on its siblings.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    // The images of the sub-menu; forgotten when the image list is freed.
    TCustomImageList* SubMenuImages() const { return subMenuImages_; }
    void SetSubMenuImages(TCustomImageList* images);

    // ---- sub-items
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;  // EListError outside the list
    // Raises EMenuError "Menu inserted twice" for an item that has a parent, EListError
    // for an index outside 0..Count().
    void Insert(int index, TMenuItem* item);
    void Add(TMenuItem* item) { Insert(Count(), item); }
    // Takes the sub-item out of the list without freeing it; EMenuError
    // "Menu index out of range".
    void Delete(int index);
    // EMenuError "Sub-menu is not in menu" when the item is not a sub-item.
    void Remove(TMenuItem* item);
    void Clear();                              // frees every sub-item
    int IndexOf(const TMenuItem* item) const;  // -1 when absent
    // The sub-item with that caption, letter case and "&" ignored; nullptr if none.
    TMenuItem* Find(std::string_view caption) const;
    TMenuItem* Parent() const { return parent_; }
    // The menu whose item tree holds this item, or nullptr.
    TMenu* GetParentMenu() const;
    // Position in the parent, -1 without one. Setting it moves the item; an index past
    // either end puts it first or last.
    int MenuIndex() const;
    void SetMenuIndex(int index);

    // ---- the action
    TBasicAction* Action() const;
    // Links the item to an action (nullptr unlinks). The item takes the action's
    // caption, shortcut, image index, hint, help context, checked, enabled and visible
    // state and follows every later change of a property that it still shows as the
    // action has it. While linked, a click with no handler of its own executes the
    // action. Unlinking keeps the values and makes the action's execute handler the
    // item's click handler unless it has one of its own; when the action is freed, the
    // item keeps its values and no longer executes anything of it.
    void SetAction(TBasicAction* action);
    // Lets the action bring its state up to date (its Update).
    void InitiateAction();
    // Runs OnClick, or executes the action when the item has no handler of its own (or
    // the action's execute handler as its handler). Nothing happens when disabled.
    virtual void Click();

    rtl::TNotifyEvent OnClick;

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TMenu;
    friend class TMenuActionLink;
    void MenuChanged(bool rebuild);
    void TurnSiblingsOff();
    void ActionChange();

    std::string caption_;
    std::string hint_;
    TShortCut shortCut_ = 0;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool radioItem_ = false;
    bool default_ = false;
    uint8_t groupIndex_ = 0;
    int imageIndex_ = -1;
    int helpContext_ = 0;
    TCustomImageList* subMenuImages_ = nullptr;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on the root item of a menu
    std::vector<TMenuItem*> items_;
    std::unique_ptr<TActionLink> actionLink_;
};

// A change of the items: `source` is the item whose properties changed (rebuild false),
// or whose sub-item list or visibility changed (rebuild true).
using TMenuChangeEvent = rtl::Event<void(rtl::TObject* sender, TMenuItem* source, bool rebuild)>;

class TMenu : public rtl::TComponent {
    FH_PUBLISHED(TMenu, rtl::TComponent)
public:
    explicit TMenu(rtl::TComponent* owner);
    ~TMenu() override;  // frees the item tree

    // The root item; the menu's top-level items are its sub-items.
    TMenuItem* Items() const { return items_; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);  // forgotten when the list is freed

    // The first item of the tree (depth first, in order) with that shortcut; nullptr
    // for none and for 0.
    TMenuItem* FindItem(TShortCut shortCut) const;
    // Dispatches a pressed shortcut: the first item with it that is visible, with every
    // parent visible, is clicked after its parents (root first), each of which must be
    // enabled; each brings its action up to date first. When a parent's click changes
    // the item's shortcut or frees it, the search starts again. Answers whether a
    // visible item has the shortcut (a disabled one takes the key without running).
    bool IsShortCut(TShortCut shortCut);

    TMenuChangeEvent OnChange;

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TMenuItem;
    TMenuItem* items_ = nullptr;
    TCustomImageList* images_ = nullptr;
};

class TMainMenu : public TMenu {
    FH_PUBLISHED(TMainMenu, TMenu)
public:
    using TMenu::TMenu;
    ~TMainMenu() override;
};

class TPopupMenu;
// Shows a pop-up menu at a screen position; the host's menu driver installs one.
using TPopupMenuHandler = std::function<void(TPopupMenu* menu, int x, int y)>;
// Installs the handler (an empty one shows nothing); answers the previous one.
TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler);

class TPopupMenu : public TMenu {
    FH_PUBLISHED(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(rtl::TComponent* owner);  // joins PopupList()
    ~TPopupMenu() override;

    // Runs OnPopup, then lets the installed handler show the menu.
    virtual void Popup(int x, int y);
    TPoint PopupPoint() const { return popupPoint_; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool autoPopup) { autoPopup_ = autoPopup; }
    // The component the menu was last shown for; forgotten when it is freed.
    rtl::TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(rtl::TComponent* component);

    rtl::TNotifyEvent OnPopup;

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    TPoint popupPoint_{};
    bool autoPopup_ = true;
    rtl::TComponent* popupComponent_ = nullptr;
};

// Every pop-up menu that exists, in creation order. Copy it before running code that
// may create or free pop-up menus.
const std::vector<TPopupMenu*>& PopupList();

}  // namespace vcl
