/*
 * Acts on menus as a user's hand would: finds an item by path, clicks it, sends a right click and
 * records pop-up menus. FindMenuPath gives the item that ClickMenuItem takes, and MenuPath names
 * the item in its errors. TMenuDriver's handler keeps the menu that popped up in a TWatch, which
 * forgets it when the menu is freed.
 */
#include "headless/ui/MenuDriver.h"

#include <vector>

#include "platform/Controls.h"
#include "platform/SysUtils.h"

namespace headless {

namespace {

bool StartsWithText(std::string_view text, const std::string& start) {
    return text.size() >= start.size() && rtl::SameText(std::string(text.substr(0, start.size())), start);
}

}  // namespace

vcl::TMenuItem* FindMenuPath(vcl::TMenuItem* root, std::string_view path) {
    if (!root || path.empty()) return nullptr;
    for (int i = 0; i < root->Count(); ++i) {
        vcl::TMenuItem* item = root->Items(i);
        if (item->IsLine()) continue;
        // Caption and name are both tried, and a descent that finds nothing goes on to the next
        // candidate. For "View/Toggle Form/Unit", "View/" matches first and the rest, "Toggle
        // Form/Unit", equals one caption whole, so the slash inside it needs no escape.
        for (const std::string& word : {vcl::StripHotkey(item->Caption()), item->Name()}) {
            if (word.empty()) continue;
            if (rtl::SameText(std::string(path), word)) return item;
            if (StartsWithText(path, word + "/"))
                if (vcl::TMenuItem* found = FindMenuPath(item, path.substr(word.size() + 1))) return found;
        }
    }
    return nullptr;
}

std::string MenuPath(const vcl::TMenuItem* item) {
    std::string path;
    for (const vcl::TMenuItem* i = item; i && i->Parent(); i = i->Parent())
        path = vcl::StripHotkey(i->Caption()) + (path.empty() ? "" : "/" + path);
    return path;
}

void ClickMenuItem(vcl::TMenuItem* item) {
    std::vector<vcl::TMenuItem*> chain;  // the item and the menus above it, up to the bar
    for (vcl::TMenuItem* i = item; i && i->Parent(); i = i->Parent()) chain.insert(chain.begin(), i);
    for (vcl::TMenuItem* i : chain) {
        // The update comes before the two checks because an action may change whether its item is
        // shown or enabled.
        i->InitiateAction();
        if (!i->Visible()) throw vcl::EInvalidOperation("The menu item " + MenuPath(i) + " is hidden");
        if (!i->Enabled()) throw vcl::EInvalidOperation("The menu item " + MenuPath(i) + " is disabled");
        // A menu that opens runs its click; the item's click is the command.
        i->Click();
    }
}

bool RequestContextMenu(vcl::TControl& control, vcl::TPoint at) {
    return control.Perform(vcl::WM_CONTEXTMENU, static_cast<intptr_t>(control.Handle()), vcl::PointToLParam(at)) != 0;
}

class TMenuDriver::TWatch : public rtl::TComponent {
public:
    TWatch() : rtl::TComponent(nullptr) {}
    ~TWatch() override { Set(nullptr); }
    vcl::TPopupMenu* Menu() const { return menu_; }
    void Set(vcl::TPopupMenu* menu) {
        if (menu == menu_) return;
        // The registration moves along with the pointer, so the watch hears of the freeing of the
        // menu it holds now.
        if (menu_) menu_->RemoveFreeNotification(this);
        menu_ = menu;
        if (menu_) menu_->FreeNotification(this);
    }

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override {
        rtl::TComponent::Notification(component, operation);
        if (operation == rtl::TOperation::opRemove && component == menu_) menu_ = nullptr;
    }

private:
    vcl::TPopupMenu* menu_ = nullptr;
};

TMenuDriver::TMenuDriver(TShown shown) : watch_(std::make_unique<TWatch>()), shown_(std::move(shown)) {
    previous_ = vcl::SetPopupMenuHandler([this](vcl::TPopupMenu* menu, int, int) {
        // Stored before shown_ runs, so LastShown already answers with this menu inside the
        // callback.
        watch_->Set(menu);
        if (shown_) shown_(*menu);
    });
}

TMenuDriver::~TMenuDriver() { vcl::SetPopupMenuHandler(std::move(previous_)); }

vcl::TPopupMenu* TMenuDriver::LastShown() const { return watch_->Menu(); }

}  // namespace headless
