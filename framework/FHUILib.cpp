/*
 * Helpers for placing forms in tab pages and for finding forms, menu items and actions by a linear
 * search in which the first match wins. TComponentWatch registers with its target for free
 * notification and clears its pointer when the target goes, so holders can test for null.
 */
#include "framework/FHUILib.h"

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

namespace fh {

void EmbedFormInSheet(vcl::TTabSheet* sheet, vcl::TCustomForm* form, vcl::TAlign align, bool visible) {
    // Read before anything changes, so that both the normal and the failing path can put it back.
    const bool autoScroll = form->AutoScroll();
    // There are no window handles to destroy here: hiding the form is what stays of it.
    form->SetVisible(false);
    try {
        form->SetBorderStyle(vcl::bsNone);
        form->SetBorderIcons(0);
        form->SetParent(sheet);
        // Nothing lays controls out here, so the page's alignment needs no suspending.
        if (align != vcl::alNone) {
            form->SetAlign(align);
        } else {
            // With the form at (10, 10) and a client origin of (4, 24), it moves to (14, 34).
            vcl::TRect client = sheet->ClientRect();
            form->SetBounds(form->Left() + client.Left, form->Top() + client.Top, form->Width(), form->Height());
        }
    } catch (...) {
        form->SetAutoScroll(autoScroll);
        form->SetVisible(visible);
        throw;
    }
    form->SetAutoScroll(autoScroll);
    form->SetVisible(visible);
}

vcl::TCustomForm* FindFormByClass(const rtl::TClassInfo& cls) {
    for (int i = 0; i < vcl::Screen->FormCount(); ++i)
        if (vcl::TCustomForm* form = vcl::Screen->Forms(i); form->ClassType().InheritsFrom(&cls)) return form;
    return nullptr;
}

vcl::TMenuItem* FindMenuItemByName(vcl::TMenu* menu, const std::string& name) {
    if (!menu) return nullptr;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        if (vcl::TMenuItem* item = menu->Items()->Items(i); item->Name() == name) return item;
    return nullptr;
}

vcl::TMenuItem* FindMenuItemByTag(vcl::TMenu* menu, intptr_t tag) {
    if (!menu) return nullptr;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        if (vcl::TMenuItem* item = menu->Items()->Items(i); item->Tag() == tag) return item;
    return nullptr;
}

vcl::TContainedAction* FindActionByName(vcl::TCustomActionList* list, const std::string& name) {
    if (!list) return nullptr;
    for (int i = 0; i < list->ActionCount(); ++i)
        if (vcl::TContainedAction* action = list->Actions(i); action->Name() == name) return action;
    return nullptr;
}

// Unregisters from a target that is still alive, which would otherwise notify a destroyed watch.
TComponentWatch::~TComponentWatch() { SetTarget(nullptr); }

void TComponentWatch::SetTarget(rtl::TComponent* target) {
    // Setting the same target again changes nothing and keeps the existing registration.
    if (target == target_) return;
    if (target_) target_->RemoveFreeNotification(this);
    target_ = target;
    if (target_) target_->FreeNotification(this);
}

void TComponentWatch::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    rtl::TComponent::Notification(component, operation);
    // Notifications can concern other components, hence the comparison. The pointer is simply
    // cleared, since the target is already being removed.
    if (operation == rtl::TOperation::opRemove && component == target_) target_ = nullptr;
}

}  // namespace fh
