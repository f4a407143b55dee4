// The user's acts on the IDE's menus in the headless IDE: an item found by its caption
// path and clicked as a user clicks it, a control asked for its context menu as a right
// click asks it, and the pop-up menus shown, the last one remembered.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Graphics.h"
#include "platform/Menus.h"

namespace vcl {
class TControl;
}

namespace headless {

// The item at `path` below `root`: its captions (letter case and "&" ignored) or item
// names from the top down, joined by "/" ("Fernhold/Configuration...", and "View/Toggle
// Form/Unit", whose caption holds a "/"); nil for none.
vcl::TMenuItem* FindMenuPath(vcl::TMenuItem* root, std::string_view path);
// The item's captions from the top down, "&" removed, joined by "/".
std::string MenuPath(const vcl::TMenuItem* item);
// Clicks the item as a user does: each menu above it opens first, from the top (its
// action brought up to date, its click run), then the item's action is brought up to date
// and the item is clicked. Raises vcl::EInvalidOperation naming the item when it, or a
// menu above it, is hidden or disabled.
void ClickMenuItem(vcl::TMenuItem* item);
// Asks the control for its context menu as a right click at `at` does (the menu key for
// (-1, -1)): WM_CONTEXTMENU to its window procedure. True when it was handled (a menu
// popped up).
bool RequestContextMenu(vcl::TControl& control, vcl::TPoint at = {-1, -1});

// The IDE's pop-up menu handler while it exists: each menu that pops up is handed to
// `shown` and is the last one shown until another pops up or it is freed.
class TMenuDriver {
public:
    using TShown = std::function<void(vcl::TPopupMenu& menu)>;
    explicit TMenuDriver(TShown shown);
    ~TMenuDriver();
    TMenuDriver(const TMenuDriver&) = delete;
    TMenuDriver& operator=(const TMenuDriver&) = delete;

    vcl::TPopupMenu* LastShown() const;

private:
    class TWatch;
    std::unique_ptr<TWatch> watch_;
    TShown shown_;
    vcl::TPopupMenuHandler previous_;
};

}  // namespace headless
