// FHUILib: the small routines of the add-in's user interface: a form shown inside a tab
// page, forms, menu items and actions found by class, name or tag, and a reference to a
// component that forgets it when it is freed.
#pragma once

#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Controls.h"

namespace vcl {
class TCustomForm;
class TTabSheet;
class TMenu;
class TMenuItem;
class TCustomActionList;
class TContainedAction;
}  // namespace vcl

namespace fh {

// Turns a free-standing form into a child of the tab page: hidden, borderless and without
// title-bar icons, parented by the page, aligned as `align` says (alNone: moved by the
// page's client origin, its size kept); its automatic scrolling is kept and its visibility
// becomes `visible`, also when a step fails.
void EmbedFormInSheet(vcl::TTabSheet* sheet, vcl::TCustomForm* form, vcl::TAlign align, bool visible);
// The first form of the screen's list, in its order, of the class or derived from it.
vcl::TCustomForm* FindFormByClass(const rtl::TClassInfo& cls);
// The first top-level item of the menu whose name is `name` (exact, with case) or whose
// tag is `tag`; nil for none and for no menu.
vcl::TMenuItem* FindMenuItemByName(vcl::TMenu* menu, const std::string& name);
vcl::TMenuItem* FindMenuItemByTag(vcl::TMenu* menu, intptr_t tag);
// The first action of the list whose name is `name` (exact, with case); nil for none.
vcl::TContainedAction* FindActionByName(vcl::TCustomActionList* list, const std::string& name);

// Told when the component it watches is freed.
class TComponentWatch : public rtl::TComponent {
public:
    TComponentWatch() : rtl::TComponent(nullptr) {}
    ~TComponentWatch() override;
    rtl::TComponent* Target() const { return target_; }
    void SetTarget(rtl::TComponent* target);

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    rtl::TComponent* target_ = nullptr;
};

// A reference to a component the add-in does not own (a settings form its dialog frees,
// a control of the IDE): nil once the component is freed.
template <class T>
class TComponentRef {
public:
    TComponentRef() : watch_(std::make_unique<TComponentWatch>()) {}
    T* Get() const { return static_cast<T*>(watch_->Target()); }
    void Set(T* component) { watch_->SetTarget(component); }

private:
    std::unique_ptr<TComponentWatch> watch_;
};

}  // namespace fh
