// The form side of the IDE: the form editor of a module's form file, the components on
// the form, and the form designer behind it.
#pragma once

#include <string>

#include "ide/host/Editors.h"

namespace ota {

// A component on a form as the IDE shows it to the add-in. GetComponentType is its class
// name as the IDE reports it ("TButton"); GetComponentHandle its live object (nil only for
// a component that is being destroyed). GetComponentCount and GetComponent are the
// components it owns, in their order (for the form's root: every component of the form).
// SetPropByName sets a published property from its text through the designer, as the
// object inspector does: setting "Name" renames the component and its field in the
// form's unit, and the form notifiers hear ComponentRenamed and then Modified before the
// call returns. It returns False when the class has no such property, and raises
// rtl::Exception for a text that does not convert (a name that is not an identifier or
// that the form already has included). Select selects the component in the designer,
// in addition to the selection when `addToSelection` is set, in place of it otherwise.
struct IOTAComponent : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{3BF560C6-DC7E-4EDB-B941-111CCE45CDF7}");
    virtual std::string GetComponentType() = 0;
    virtual TOTAHandle GetComponentHandle() = 0;
    virtual int GetComponentCount() = 0;
    virtual IPtr<IOTAComponent> GetComponent(int index) = 0;
    virtual bool SetPropByName(const std::string& name, const std::string& value) = 0;
    virtual bool Select(bool addToSelection) = 0;
};

// The designer of one form. Modified tells the IDE that the form changed: the module
// becomes modified and the form notifiers hear Modified. UniqueName gives a name that no
// component of the form has: the base followed by the lowest number from 1 that is free
// ("btnButton" gives "btnButton1" on a form without one). The selection is the selected
// components in the order they were selected; the objects belong to the form.
struct IFormDesigner : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{34573510-3F70-4668-960E-46461E299C3E}");
    virtual void Modified() = 0;
    virtual std::string UniqueName(const std::string& baseName) = 0;
    virtual int GetSelectionCount() = 0;
    virtual rtl::TComponent* GetSelection(int index) = 0;
};

// The form file of a module (its file name is the ".dfm" path). GetRootComponent is the
// form or data module itself. FindComponent finds the root or a component it owns by
// name, letter case ignored; nil when there is none. AddNotifier returns the index that
// RemoveNotifier takes, or -1 when the notifier is refused.
struct IOTAFormEditor : virtual IOTAEditor {
    static constexpr TGUID IID = TGUID::Parse("{62508192-39EE-4880-A9C7-F79A9ECD8770}");
    virtual IPtr<IOTAComponent> GetRootComponent() = 0;
    virtual IPtr<IOTAComponent> FindComponent(const std::string& name) = 0;
    virtual int AddNotifier(const IPtr<IOTAFormNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
};

// The native side of a form editor, offered by the form editor object (ask it with
// rtl::Supports). GetFormDesigner is nil while the form is not open in the designer.
struct INTAFormEditor : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{9E7C7955-17B3-4FB8-9664-D74667452319}");
    virtual IPtr<IFormDesigner> GetFormDesigner() = 0;
};

}  // namespace ota
