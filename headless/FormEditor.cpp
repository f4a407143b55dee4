/*
 * Keeps an open form in two parallel shapes: the parsed design, which is what gets written to
 * disk, and a live tree of components under a plain TForm, which the add-in interfaces work on.
 * Loading parses the file, makes the design's classes known, builds the components and last
 * connects references between them. Dropping, deleting, renaming and setting properties act on
 * both shapes, and the first three also edit the field list of the form class in the unit's
 * source. Notifiers are told once these parts have been brought up to date, except that a deletion
 * is announced just before the component is freed.
 */
#include "headless/FormEditor.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "headless/Catalogue.h"
#include "headless/Modules.h"
#include "headless/PascalScanner.h"
#include "headless/ProjectFiles.h"
#include "headless/SourceEditor.h"
#include "platform/BinaryForms.h"
#include "platform/ActnList.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "platform/TypInfo.h"

namespace headless {

// ---- the designer and the component interfaces ---------------------------------------------

class TFormDesigner : public rtl::TInterfacedObject, public virtual ota::IFormDesigner {
    FH_CLASSINFO(TFormDesigner, rtl::TInterfacedObject)
public:
    // The pointer is not counted, so the designer does not keep the editor alive; the editor must
    // call Detach before it goes.
    explicit TFormDesigner(TFormEditor& editor) : editor_(&editor) {}
    // From here on the methods answer without an editor: Modified does nothing, the selection is
    // empty and UniqueName just appends "1".
    void Detach() { editor_ = nullptr; }
    void Modified() override {
        if (editor_) editor_->DesignModified();
    }
    std::string UniqueName(const std::string& baseName) override { return editor_ ? editor_->UniqueName(baseName) : baseName + "1"; }
    int GetSelectionCount() override { return editor_ ? static_cast<int>(editor_->Selection().size()) : 0; }
    rtl::TComponent* GetSelection(int index) override {
        // After Detach the count is 0, so this check throws before editor_ could be used as null.
        if (index < 0 || index >= GetSelectionCount()) throw rtl::EListError::IndexOutOfBounds(index);
        return editor_->Selection()[static_cast<size_t>(index)];
    }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IFormDesigner>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    TFormEditor* editor_;
};

namespace {

// The add-in's handle on one component. It passes changes to the editor, so that the design and
// the source follow, instead of touching the component itself.
class TFormComponent : public rtl::TInterfacedObject, public virtual ota::IOTAComponent {
    FH_CLASSINFO(TFormComponent, rtl::TInterfacedObject)
public:
    TFormComponent(TFormEditor& editor, rtl::TComponent* component) : editor_(&editor), component_(component) {}
    // Asked of the editor because the live root is a plain TForm while the design names its real
    // class.
    std::string GetComponentType() override { return editor_->TypeName(component_); }
    ota::TOTAHandle GetComponentHandle() override { return component_; }
    int GetComponentCount() override { return component_->ComponentCount(); }
    rtl::IPtr<ota::IOTAComponent> GetComponent(int index) override {
        // A new wrapper is made on each call, so two wrappers of one component are different
        // objects; compare their component handles instead.
        return rtl::IPtr<ota::IOTAComponent>(new TFormComponent(*editor_, component_->Components(index)));
    }
    bool SetPropByName(const std::string& name, const std::string& value) override {
        return editor_->SetProperty(component_, name, value);
    }
    bool Select(bool addToSelection) override {
        editor_->Select(component_, addToSelection);
        return true;
    }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAComponent>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    // Counted: the editor, and with it the component tree, lives at least as long as a wrapper
    // does.
    rtl::IPtr<TFormEditor> editor_;
    // Not counted: once DeleteComponent has freed the component, a wrapper still held points at
    // nothing and must not be used.
    rtl::TComponent* component_;
};

// The property a path names (its last part) and the object holding it, or nulls.
std::pair<rtl::TObject*, const rtl::TPropInfo*> Resolve(rtl::TObject* obj, std::string_view path) {
    // Walks one object per dot. For "Font.Size" the head "Font" must be an object property; its
    // object becomes the holder and "Size" is looked up there.
    for (size_t dot; (dot = path.find('.')) != std::string_view::npos;) {
        const rtl::TPropInfo* head = rtl::GetPropInfo(obj, path.substr(0, dot));
        if (!head || head->Kind() != rtl::tkClass) return {nullptr, nullptr};
        obj = rtl::GetObjectProp(obj, *head);
        // An object property that is currently nil ends the walk, since there is nothing to hold
        // the rest of the path.
        if (!obj) return {nullptr, nullptr};
        path.remove_prefix(dot + 1);
    }
    // The holder can be set while the property is null, so callers have to test the property.
    return {obj, rtl::GetPropInfo(obj, path)};
}

// Searches depth first, ignoring case, and returns a pointer into the tree. Adding to or erasing
// from the Children list that holds the object can make that pointer stale.
rtl::TDfmObject* FindDesign(rtl::TDfmObject& obj, const std::string& name) {
    if (rtl::SameText(obj.Name, name)) return &obj;
    for (auto& c : obj.Children)
        if (auto* f = FindDesign(c, name)) return f;
    return nullptr;
}

// The design value of a property as its text gives it.
rtl::TDfmValue DesignValue(rtl::TObject* obj, const rtl::TPropInfo& p) {
    switch (p.Kind()) {
        case rtl::tkInteger:
        case rtl::tkChar: {
            std::string ident;
            int64_t v = rtl::GetOrdProp(obj, p);
            // An integer is stored by name where its type has a name for the value, otherwise as a
            // number. Characters are stored by their ordinal.
            if (p.Kind() == rtl::tkInteger && rtl::IntToIdent(p.PropType(), v, ident)) return rtl::TDfmValue::Ident(ident);
            return rtl::TDfmValue::Int(v);
        }
        case rtl::tkEnumeration: return rtl::TDfmValue::Ident(rtl::GetPropText(obj, p));
        case rtl::tkSet: {
            rtl::TDfmValue v;
            v.Kind = rtl::TDfmValue::vkSet;
            std::string text = rtl::SetToString(p.PropType(), rtl::GetOrdProp(obj, p));
            // Splits at the commas: "akLeft,akTop" gives "akLeft" from 0 to 6, then "akTop" from
            // 7, and start becomes 13, past the size of 12. The test for empty text keeps an empty
            // set from getting one blank element.
            for (size_t start = 0; !text.empty() && start <= text.size();) {
                size_t comma = text.find(',', start);
                if (comma == std::string::npos) comma = text.size();
                v.Elements.push_back(text.substr(start, comma - start));
                start = comma + 1;
            }
            return v;
        }
        case rtl::tkFloat: return rtl::TDfmValue::FloatValue(rtl::GetFloatProp(obj, p));
        case rtl::tkString: return rtl::TDfmValue::Str(rtl::GetStrProp(obj, p));
        default: return rtl::TDfmValue::Ident(rtl::GetPropText(obj, p));
    }
}

}  // namespace

// ---- the form editor ---------------------------------------------------------------------------

TFormEditor::TFormEditor(TModule& module, std::string fileName) : module_(&module), fileName_(std::move(fileName)) {
    // A file that cannot be read, parsed or built does not make the constructor fail: the message
    // is kept in loadError_ and root_ stays null, which the other methods test for. TextToSave
    // raises that message later.
    try {
        std::string bytes = ReadFileBytes(fileName_);
        // The version of the bytes as read goes to SaveFiles with the next save.
        diskVersion_ = rtl::FileVersionOf(bytes);
        // Saved back in the form it was read: text, or binary with or without the resource
        // header the IDE writes.
        binary_ = rtl::IsBinaryForm(bytes);
        // The signature right at the start means there is no resource header in front of the
        // stream. WriteForm uses both flags to choose the layout.
        bareStream_ = binary_ && bytes.rfind("TPF0", 0) == 0;
        design_ = rtl::ParseFormFile(bytes, fileName_);
        // Must come before Build, which looks classes up by name and skips those that are not
        // registered.
        TComponentCatalogue::Standard().PrepareDesign(design_);
        // The live root is a TForm whatever class the design names; TypeName supplies the design's
        // name for it.
        root_ = new vcl::TForm(nullptr);
        root_->SetDesigning(true);
        std::vector<TFixup> fixups;
        // A missing or malformed name is left off the live root instead of being forced on it.
        if (rtl::IsValidIdent(design_.Name)) root_->SetName(design_.Name);
        Apply(*root_, design_, fixups);
        for (const auto& child : design_.Children) Build(child, root_, fixups);
        // References are set only now because a property may name a component that stands later in
        // the file. The root is compared separately since it is not one of its own components.
        for (const TFixup& f : fixups) {
            rtl::TComponent* target =
                rtl::SameText(f.Target, root_->Name()) ? root_ : root_->FindComponent(f.Target);
            auto [holder, prop] = Resolve(f.Component, f.Property);
            // A reference with no target, or one the property refuses, is dropped from the live
            // form only; the design keeps its text.
            if (target && prop) try {
                    rtl::SetObjectProp(holder, *prop, target);
                } catch (const rtl::Exception&) {
                }
        }
        // Made last, so a designer exists only for a form that loaded.
        designer_ = rtl::IPtr<TFormDesigner>(new TFormDesigner(*this));
    } catch (const rtl::Exception& e) {
        loadError_ = e.Message();
        delete root_;
        root_ = nullptr;
    }
}

TFormEditor::~TFormEditor() {
    // Others may still hold the designer, so it has to forget this editor before the editor is
    // gone.
    if (designer_) designer_->Detach();
    delete root_;
}

bool TFormEditor::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAEditor, ota::IOTAFormEditor, ota::INTAFormEditor>(this, iid, obj) ||
           rtl::TInterfacedObject::GetInterface(iid, obj);
}

// Makes the object's component, then recurses into its children. An owner of null stands for the
// root; it is passed by value, so a frame's ownership reaches its own subtree and not its
// siblings.
void TFormEditor::Build(const rtl::TDfmObject& obj, rtl::TComponent* parent, std::vector<TFixup>& fixups,
                        rtl::TComponent* owner) {
    // A component an ancestor form introduces is made too: the add-in sees it and the
    // designer's names avoid its name, but it can be neither renamed nor deleted here.
    const rtl::TClassInfo* cls = rtl::GetClass(obj.ClassName);
    rtl::TComponent* component = nullptr;
    // A class that is not registered, or one descending from TCustomForm, gets no live component.
    if (cls && !cls->InheritsFrom(&vcl::TCustomForm::StaticClass())) {
        // The owner decides who frees the component and whose FindComponent finds it, which may
        // differ from the visual parent that Attach sets.
        rtl::TObject* made = rtl::CreateInstance(*cls, owner ? owner : root_);
        component = dynamic_cast<rtl::TComponent*>(made);
        if (!component) {
            delete made;
        } else {
            // A refused name ends the whole load, reported with the file and line of the object.
            // Name lookup ties the live components to their design objects, so a component without
            // its name could not be matched.
            try {
                component->SetName(obj.Name);
            } catch (const rtl::Exception& e) {
                delete component;
                throw rtl::Exception(fileName_ + "(" + std::to_string(obj.Line) + "): " + e.Message());
            }
            // The component is put in its place before its properties are applied, so they act on
            // one that already has its parent.
            Attach(component, parent);
            Apply(*component, obj, fixups);
        }
    }
    // An object the designer cannot make stays in the design; its children go on the form.
    // The components of a frame placed on the form ("inline") are the frame's: it owns
    // them, so they are not the form's components (the frame's own form file has them).
    if (component && obj.Kind == rtl::okInline) owner = component;
    for (const auto& child : obj.Children) Build(child, component ? component : parent, fixups, owner);
}

// Loads the properties one at a time, so a value the live class refuses costs that property alone
// and not the ones after it.
void TFormEditor::Apply(rtl::TComponent& component, const rtl::TDfmObject& obj, std::vector<TFixup>& fixups) {
    for (const rtl::TDfmProperty& p : obj.Properties) {
        auto [holder, prop] = Resolve(&component, p.Name);
        if (prop && prop->Kind() == rtl::tkMethod) continue;  // handler names stay in the design
        // An identifier given to an object property names another component, which may not exist
        // yet; the constructor resolves it after the whole tree is built.
        if (prop && prop->Kind() == rtl::tkClass && p.Val().Kind == rtl::TDfmValue::vkIdent) {
            fixups.push_back({&component, p.Name, p.Val().Text});
            continue;
        }
        // A design object holding this single property and no children, so LoadDesign has nothing
        // else to set or create.
        rtl::TDfmObject one;
        one.Name = component.Name();
        one.ClassName = obj.ClassName;
        one.Properties.push_back(p);
        try {
            rtl::LoadDesign(one, component, fileName_);
        } catch (const rtl::Exception&) {
            // A value the live class does not take: the design keeps it.
        }
    }
}

// Links a component to its parent by kind: a control to a windowed parent, a menu item to its menu
// or parent item, an action to its list. A component matching none of these is tied to the form by
// its owner alone.
void TFormEditor::Attach(rtl::TComponent* component, rtl::TComponent* parent) {
    auto* control = dynamic_cast<vcl::TControl*>(component);
    if (auto* container = dynamic_cast<vcl::TWinControl*>(parent); control && container) {
        control->SetParent(container);
    } else if (auto* item = dynamic_cast<vcl::TMenuItem*>(component)) {
        // Top-level items go under the menu's own root item, nested ones directly under their
        // parent item.
        if (auto* menu = dynamic_cast<vcl::TMenu*>(parent))
            menu->Items()->Add(item);
        else if (auto* parentItem = dynamic_cast<vcl::TMenuItem*>(parent))
            parentItem->Add(item);
    } else if (auto* action = dynamic_cast<vcl::TContainedAction*>(component)) {
        if (auto* list = dynamic_cast<vcl::TCustomActionList*>(parent)) action->SetActionList(list);
    }
}

rtl::IPtr<ota::IOTAModule> TFormEditor::GetModule() { return rtl::IPtr<ota::IOTAModule>(module_.get()); }

void TFormEditor::Show() {
    if (module_ && module_->IsOpen()) module_->Services().ShowModule(*module_, true);
}

rtl::IPtr<ota::IOTAComponent> TFormEditor::Wrap(rtl::TComponent* component) {
    // Null in gives null out, so a lookup that finds nothing becomes an empty interface.
    return component ? rtl::IPtr<ota::IOTAComponent>(new TFormComponent(*this, component)) : nullptr;
}

rtl::IPtr<ota::IOTAComponent> TFormEditor::GetRootComponent() { return Wrap(root_); }

rtl::IPtr<ota::IOTAComponent> TFormEditor::FindComponent(const std::string& name) {
    if (!root_) return nullptr;
    if (rtl::SameText(name, root_->Name())) return Wrap(root_);
    return Wrap(root_->FindComponent(name));
}

rtl::IPtr<ota::IFormDesigner> TFormEditor::GetFormDesigner() { return rtl::IPtr<ota::IFormDesigner>(designer_.get()); }

// The root and the components it owns directly count. Those inside a placed frame belong to the
// frame, so they cannot be selected or edited here. The pointer must still be alive, since its
// owner is read.
bool TFormEditor::OnForm(rtl::TComponent* component) const {
    return root_ && component && (component == root_ || component->Owner() == root_);
}

std::string TFormEditor::TypeName(rtl::TComponent* component) const {
    if (component == root_) return design_.ClassName;
    return component ? component->ClassName() : std::string();
}

rtl::TDfmObject* TFormEditor::DesignOf(const std::string& name) { return FindDesign(design_, name); }

// Takes the first free number from 1: with Button1 and Button3 on the form, "Button" gives
// Button2. The root's own name counts as taken, and case is ignored there.
std::string TFormEditor::UniqueName(const std::string& baseName) const {
    for (int n = 1;; ++n) {
        std::string name = baseName + std::to_string(n);
        if (!root_ || (!rtl::SameText(name, root_->Name()) && !root_->FindComponent(name))) return name;
    }
}

// The flag is set before the notifiers run, so they already see the form as modified. The form's
// own notifiers hear of it before the module's.
void TFormEditor::DesignModified() {
    modified_ = true;
    notifiers_.ForEach([](ota::IOTAFormNotifier& n) { n.Modified(); });
    if (module_) module_->Notifiers().ForEach([](ota::IOTAModuleNotifier& n) { n.Modified(); });
}

// Also reports creation, with an empty old name, and deletion, with an empty new one.
void TFormEditor::Renamed(rtl::TComponent* component, const std::string& oldName, const std::string& newName) {
    notifiers_.ForEach([&](ota::IOTAFormNotifier& n) { n.ComponentRenamed(component, oldName, newName); });
}

// A component that is not on the form leaves the selection as it was. Adding one already selected
// changes neither the list nor its order.
void TFormEditor::Select(rtl::TComponent* component, bool addToSelection) {
    if (!OnForm(component)) return;
    if (!addToSelection) selection_.clear();
    if (std::find(selection_.begin(), selection_.end(), component) == selection_.end()) selection_.push_back(component);
}

// Creates a component of the class on the form and gives it a design object, a field in the source
// and the selection. The class and the parent are checked before anything is made, so those
// refusals leave the form unchanged.
rtl::TComponent* TFormEditor::DropComponent(const std::string& className, rtl::TComponent* parent) {
    if (!root_) throw rtl::Exception("The form " + fileName_ + " is not open in the designer");
    const rtl::TClassInfo* cls = TComponentCatalogue::Standard().Find(className);
    // Being in the catalogue is not enough: the class must also be registered by name, be a
    // component and not be a form.
    if (!cls || !rtl::GetClass(cls->Name) || !cls->InheritsFrom(&rtl::TComponent::StaticClass()) ||
        cls->InheritsFrom(&vcl::TCustomForm::StaticClass()))
        throw rtl::Exception("Class " + className + " not found");
    if (parent && !OnForm(parent)) throw rtl::Exception("The parent is not on the form");
    rtl::TComponent* target = parent ? parent : root_;
    // The new design object is nested in the parent's, so a live parent with no design object is
    // refused.
    rtl::TDfmObject* targetDesign = DesignOf(target->Name());
    if (!targetDesign) throw rtl::Exception("The parent is not on the form");
    // Drops the leading T, so TButton gives the base "Button" and the name Button1. A class named
    // by one letter keeps it.
    std::string base = cls->Name.size() > 1 && (cls->Name[0] == 'T' || cls->Name[0] == 't') ? cls->Name.substr(1) : cls->Name;
    auto* component = dynamic_cast<rtl::TComponent*>(rtl::CreateInstance(*cls, root_));
    if (!component) throw rtl::Exception("Class " + className + " is not a component");
    component->SetName(UniqueName(base));
    Attach(component, dynamic_cast<vcl::TControl*>(component) && !dynamic_cast<vcl::TWinControl*>(target) ? root_ : target);
    rtl::TDfmObject obj;
    // Should the defaults not be capturable, the design object is entered with just its name and
    // class.
    try {
        obj = rtl::CaptureDesign(*component);
    } catch (const rtl::Exception&) {
        obj.Name = component->Name();
    }
    obj.ClassName = cls->Name;
    // Only the dropped component itself is entered; nothing captured beneath it goes into the
    // design.
    obj.Children.clear();
    // Growing this list can move its elements, so pointers to the parent's other children obtained
    // earlier must not be used afterwards.
    targetDesign->Children.push_back(std::move(obj));
    AddField(component->Name(), cls->Name);
    selection_.assign(1, component);
    // Told only after the design, the source and the selection include the component, so a
    // notifier that looks finds it everywhere.
    Renamed(component, "", component->Name());
    DesignModified();
    return component;
}

// Such a component belongs to an ancestor form's file, so delete and rename refuse it. The root
// itself is never treated as inherited here.
bool TFormEditor::FromAncestor(rtl::TComponent* component) {
    const rtl::TDfmObject* obj = component == root_ ? nullptr : DesignOf(component->Name());
    return obj && obj->Kind == rtl::okInherited;
}

// Deletes a component with everything nested in it in the design. The refusals come first, before
// the design, the source or the live tree is touched.
void TFormEditor::DeleteComponent(rtl::TComponent* component) {
    if (!OnForm(component) || component == root_) throw rtl::Exception("The component is not on the form");
    if (FromAncestor(component))
        throw rtl::EComponentError("Cannot delete " + component->Name() + ": it is introduced by an ancestor form");
    // The design object and everything nested in it go, innermost first.
    std::vector<std::string> names;
    // Children are collected before their parent: Panel1 holding Button1 gives Button1, Panel1.
    // The containers are therefore freed after their contents.
    std::function<void(const rtl::TDfmObject&)> collect = [&](const rtl::TDfmObject& o) {
        for (const auto& c : o.Children) collect(c);
        names.push_back(o.Name);
    };
    // Finds the object at any depth and erases it. The names are collected first because they are
    // read from the object, and the search returns at once because erasing invalidates the
    // iterator.
    std::function<bool(rtl::TDfmObject&)> cut = [&](rtl::TDfmObject& parent) {
        for (auto it = parent.Children.begin(); it != parent.Children.end(); ++it) {
            if (rtl::SameText(it->Name, component->Name())) {
                collect(*it);
                parent.Children.erase(it);
                return true;
            }
            if (cut(*it)) return true;
        }
        return false;
    };
    // A component with no design object is still deleted, under its own name alone.
    if (!cut(design_)) names.push_back(component->Name());
    RemoveFields(names);
    // Goes by name and looks each one up afresh, so an entry that never got a live component, or
    // is already gone, is simply passed over.
    for (const std::string& name : names) {
        rtl::TComponent* c = root_->FindComponent(name);
        if (!c) continue;
        // The selection must let go of the component before it is freed, or the designer would
        // hand out a dead pointer.
        selection_.erase(std::remove(selection_.begin(), selection_.end(), c), selection_.end());
        // Told while the component still exists, because notifiers receive the pointer itself.
        Renamed(c, c->Name(), "");
        delete c;
    }
    DesignModified();
}

void TFormEditor::RenameComponent(rtl::TComponent* component, const std::string& newName) {
    if (!OnForm(component)) throw rtl::Exception("The component is not on the form");
    const std::string oldName = component->Name();
    // Compared with case, so changing button1 to Button1 is a real rename.
    if (newName == oldName) return;
    if (FromAncestor(component))
        throw rtl::EComponentError("Cannot rename " + oldName + ": it is introduced by an ancestor form");
    if (!rtl::IsValidIdent(newName)) throw rtl::EComponentError("'" + newName + "' is not a valid component name");
    // The lookup ignores case and may find the component itself when only the case changes; only a
    // different component is a clash.
    rtl::TComponent* other = rtl::SameText(newName, root_->Name()) ? root_ : root_->FindComponent(newName);
    if (other && other != component) throw rtl::EComponentError("A component named " + newName + " already exists");
    // The live component is renamed first: if it refuses the name, the design and the source still
    // hold the old one.
    component->SetName(newName);
    if (rtl::TDfmObject* obj = DesignOf(oldName)) obj->Name = newName;
    // References to the component in the design follow its name.
    std::function<void(rtl::TDfmObject&)> follow = [&](rtl::TDfmObject& o) {
        // An identifier value may just as well be an enumeration value spelled like the component.
        // The live property's kind decides, and only object references are rewritten.
        for (rtl::TDfmProperty& p : o.Properties) {
            if (p.Val().Kind != rtl::TDfmValue::vkIdent || !rtl::SameText(p.Val().Text, oldName)) continue;
            rtl::TComponent* holder = rtl::SameText(o.Name, root_->Name()) ? root_ : root_->FindComponent(o.Name);
            // Without a live component the kind of the property cannot be told, so this object's
            // references stay as they are.
            if (!holder) continue;
            auto [h, prop] = Resolve(holder, p.Name);
            if (prop && prop->Kind() == rtl::tkClass) p.Value.Text = newName;
        }
        for (auto& c : o.Children) follow(c);
    };
    // Must run after both the component and its design object have the new name: each holder is
    // looked up by its design name, and the renamed one would not be found otherwise.
    follow(design_);
    // The root is the form class itself and has no field in it.
    if (component != root_) RenameField(oldName, newName);
    Renamed(component, oldName, newName);
    DesignModified();
}

// ---- the form class in the unit's source -----------------------------------------------------

namespace {

// One declaration of the form class's first section: "Button1: TButton;" or a list
// "Button1, Button2: TButton;".
struct TFieldDecl {
    std::vector<size_t> Names;  // token indexes of its names
    size_t Semicolon = 0;       // token index of its closing ';'
};

// The form class as the designer edits it: the class declaration in the unit's interface
// named like the root's type ("TMainForm = class(TForm)") and the fields of its first
// (published, unlabelled) section, which ends at the first routine, property, section
// keyword or the class's end (the token Stop).
struct TFormClass {
    // Head, Stop and the indexes in Fields point into this list, so they hold only for the text it
    // was scanned from.
    std::vector<TPasToken> Tokens;
    size_t Head = 0;  // the class's name
    std::vector<TFieldDecl> Fields;
    // New fields go before this token when the section has none yet.
    size_t Stop = 0;
};

// Any token that is not a word also ends the section, since a field declaration starts with a
// name.
bool EndsFields(const TPasToken& t) {
    static const char* const words[] = {"end",       "private",   "protected",   "public",     "published",
                                        "automated", "strict",    "procedure",   "function",   "constructor",
                                        "destructor", "property", "class",       "var",        "const",
                                        "type"};
    if (t.Type != TPasTokenType::ptWord) return true;
    for (const char* w : words)
        if (t.IsWord(w)) return true;
    return false;
}

// The fields from token `j` on (right after the class's heritage); false when the
// declarations do not read as fields up to a member or the end.
bool ReadFields(TFormClass& cls, size_t j) {
    // Reads declarations until a token that cannot start a field, which becomes Stop. There are no
    // bounds checks: the loops rely on the ptEnd token that closes the list.
    const std::vector<TPasToken>& t = cls.Tokens;
    for (;;) {
        // Tested ahead of EndsFields, which would take the end of the text for a proper end of the
        // section.
        if (t[j].Type == TPasTokenType::ptEnd) return false;
        if (EndsFields(t[j])) {
            cls.Stop = j;
            return true;
        }
        TFieldDecl decl;
        // Collects the names up to the colon: "Button1, Button2:" gives the tokens at j and j + 2.
        // Anything but a comma between names makes the class unreadable.
        for (;;) {
            if (t[j].Type != TPasTokenType::ptWord) return false;
            decl.Names.push_back(j++);
            if (t[j].IsSymbol(":")) break;
            if (!t[j].IsSymbol(",")) return false;
            ++j;
        }
        int depth = 0;  // the type up to its ';' ("array[0..1] of TButton", "procedure(X: T) of object")
        // Only a semicolon outside brackets closes the declaration, so the one in "procedure(A: T;
        // B: T) of object" is passed over.
        for (++j;; ++j) {
            if (t[j].Type == TPasTokenType::ptEnd) return false;
            if (t[j].IsSymbol("(") || t[j].IsSymbol("[")) ++depth;
            if (t[j].IsSymbol(")") || t[j].IsSymbol("]")) --depth;
            if (depth <= 0 && t[j].IsSymbol(";")) break;
        }
        decl.Semicolon = j++;
        cls.Fields.push_back(std::move(decl));
    }
}

// The form class of `text`; nothing when the unit declares none (or the scanner cannot
// read the text).
std::optional<TFormClass> FindFormClass(const std::string& text, const std::string& className,
                                        const std::string& fileName) {
    TFormClass cls;
    try {
        cls.Tokens = ScanPascal(text, fileName, "implementation");  // the form class is in the interface
    } catch (const rtl::Exception&) {
        return std::nullopt;
    }
    const std::vector<TPasToken>& t = cls.Tokens;
    size_t from = 0;
    // In a unit the search starts at its interface; any other text is searched from its first
    // token.
    if (t[0].IsWord("unit"))
        while (t[from].Type != TPasTokenType::ptEnd && !t[from].IsWord("interface")) ++from;
    // The bound leaves room to look three tokens ahead of the class's name.
    for (size_t i = from; i + 3 < t.size() && !t[i].IsWord("implementation"); ++i) {
        if (!t[i].IsWord(className) || !t[i + 1].IsSymbol("=") || !t[i + 2].IsWord("class")) continue;
        size_t j = i + 3;
        // Skips the ancestor and any interfaces listed with it.
        if (t[j].IsSymbol("(")) {
            while (t[j].Type != TPasTokenType::ptEnd && !t[j].IsSymbol(")")) ++j;
            if (t[j].Type == TPasTokenType::ptEnd) return std::nullopt;
            ++j;
        }
        // The search goes on, so the full declaration after "TMainForm = class;" is still found.
        if (t[j].IsSymbol(";") || t[j].IsWord("of")) continue;  // a forward declaration, a class reference
        cls.Head = i;
        // The first full declaration decides; if its fields cannot be read, no later one is tried.
        if (!ReadFields(cls, j)) return std::nullopt;
        return cls;
    }
    return std::nullopt;
}

// The blanks before `offset` from the start of its line; nothing when something else
// stands before it on the line.
std::optional<std::string> IndentBefore(const std::string& text, int32_t offset) {
    size_t start = offset;
    while (start > 0 && text[start - 1] != '\n') --start;
    std::string indent = text.substr(start, static_cast<size_t>(offset) - start);
    // An empty indent means the line starts at the offset, which differs from nothing, meaning
    // that other text comes first.
    if (indent.find_first_not_of(" \t") != std::string::npos) return std::nullopt;
    return indent;
}

// Searching back from the byte before the offset keeps a break at the offset itself from counting.
// In "a\nbc" offsets 2 and 3 both give 2.
size_t LineStartOf(const std::string& text, int32_t offset) {
    size_t at = text.rfind('\n', offset > 0 ? static_cast<size_t>(offset) - 1 : 0);
    return at == std::string::npos || offset == 0 ? 0 : at + 1;
}

// The offset of the line break (its CR of a CR LF) ending the line of `offset`.
size_t LineEndOf(const std::string& text, int32_t offset) {
    // For "ab\r\n" and offset 0 the LF is at 3 and the result is 2, before the CR. The last line
    // of a text without a closing break ends at its size.
    size_t at = text.find('\n', offset);
    if (at == std::string::npos) return text.size();
    return at > static_cast<size_t>(offset) && text[at - 1] == '\r' ? at - 1 : at;
}

// The first break speaks for the whole text; a text with none gets LF.
std::string LineBreakOf(const std::string& text) {
    size_t at = text.find('\n');
    return at != std::string::npos && at > 0 && text[at - 1] == '\r' ? "\r\n" : "\n";
}

// Blanks and comments only, no comment left open: what may go with a declaration's line.
bool OnlyClosedComments(std::string_view rest) {
    // Expects the rest of a single line, as a "//" comment is taken to run to the end of what is
    // given.
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest.substr(i, 2) == "//") return true;
        if (rest[i] == '{') {
            // Lands on the closing brace, or on npos for a comment that runs on to the next line.
            // The check at the loop's end must catch npos before ++i wraps it to 0.
            i = rest.find('}', i);
        } else if (rest.substr(i, 2) == "(*") {
            // Starts behind the opening pair, so "(*)" does not count as closed.
            i = rest.find("*)", i + 2);
            if (i != std::string_view::npos) ++i;
        } else if (rest[i] != ' ' && rest[i] != '\t' && rest[i] != '\r') {
            return false;
        }
        if (i == std::string_view::npos) return false;
    }
    return true;
}

// The source edits below leave the unit as it is when it declares no form class (or a
// class the scanner cannot read, or no field of the component): the form changes all the
// same, as the IDE's designer does with a unit it cannot follow.
void EditFormClass(TSourceEditor* source, const std::string& className,
                   const std::function<std::vector<TTextChange>(const std::string&, const TFormClass&)>& edit) {
    if (!source || source->Closed()) return;
    const std::string text = source->Text();
    std::optional<TFormClass> cls = FindFormClass(text, className, source->GetFileName());
    if (!cls) return;
    // The edits are worked out against this unchanged text, so their offsets all refer to the
    // source before the step.
    std::vector<TTextChange> changes = edit(text, *cls);
    if (changes.empty()) return;
    // TEditBuffer::Apply demands ascending offsets; sorting here lets the edit functions return
    // changes in any order.
    std::sort(changes.begin(), changes.end(), [](const TTextChange& a, const TTextChange& b) { return a.Offset < b.Offset; });
    source->ApplyStep(changes);  // one undo step
}

}  // namespace

TSourceEditor* TFormEditor::Source() const { return module_ ? module_->SourceEditor() : nullptr; }

// Declares the component in the form class: after the last field if there is one, otherwise just
// before the token that ends the section.
void TFormEditor::AddField(const std::string& name, const std::string& typeName) {
    EditFormClass(Source(), design_.ClassName, [&](const std::string& text, const TFormClass& cls) -> std::vector<TTextChange> {
        const std::vector<TPasToken>& t = cls.Tokens;
        for (const TFieldDecl& d : cls.Fields)
            for (size_t n : d.Names)
                if (rtl::SameText(t[n].Text, name)) return {};  // declared already: never twice
        const std::string eol = LineBreakOf(text);
        const std::string decl = name + ": " + typeName + ";";
        const TPasToken& stop = t[cls.Stop];
        if (!cls.Fields.empty()) {
            // A line of its own after the last field's line (its comment stays with it).
            const TFieldDecl& last = cls.Fields.back();
            const TPasToken& semi = t[last.Semicolon];
            // Copies the last field's indentation, or uses four blanks when something else stands
            // before that field on its line.
            std::string indent = IndentBefore(text, t[last.Names.front()].Offset).value_or("    ");
            int32_t at = semi.Offset + 1;
            size_t lineEnd = LineEndOf(text, at);
            // Behind the last field's line only if nothing but closed comments follows on it;
            // otherwise right after the semicolon, so that code or an open comment is not cut off
            // from the new field.
            if (stop.Line != semi.Line && OnlyClosedComments(std::string_view(text).substr(at, lineEnd - at)))
                at = static_cast<int32_t>(lineEnd);
            return {{at, 0, eol + indent + decl}};
        }
        // With no fields yet and Stop first on its line, the declaration becomes a line of its own
        // above it.
        if (IndentBefore(text, stop.Offset))
            return {{static_cast<int32_t>(LineStartOf(text, stop.Offset)), 0, "    " + decl + eol}};
        // "TAboutBox = class(TForm) end;": the field breaks the line, the end keeps the
        // class's indentation.
        std::string classIndent = IndentBefore(text, t[cls.Head].Offset).value_or("");
        return {{stop.Offset, 0, eol + "    " + decl + eol + classIndent}};
    });
}

// Removes the named components from the field list, taking whole declarations where no name is
// left and single names where some remain.
void TFormEditor::RemoveFields(const std::vector<std::string>& names) {
    auto gone = [&](const TPasToken& tok) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return rtl::SameText(n, tok.Text); });
    };
    EditFormClass(Source(), design_.ClassName, [&](const std::string& text, const TFormClass& cls) {
        const std::vector<TPasToken>& t = cls.Tokens;
        std::vector<TTextChange> changes;
        for (const TFieldDecl& d : cls.Fields) {
            const size_t count = d.Names.size();
            size_t removed = 0;
            for (size_t n : d.Names) removed += gone(t[n]) ? 1 : 0;
            if (removed == 0) continue;
            if (removed == count) {
                // The whole declaration: its line when nothing else stands on it.
                const TPasToken& first = t[d.Names.front()];
                const TPasToken& semi = t[d.Semicolon];
                int32_t from = first.Offset, to = semi.Offset + 1;
                size_t lineEnd = LineEndOf(text, to);
                // The whole line goes only if the declaration starts it, the next token is on a
                // later line and just closed comments follow. Those comments go with the field.
                if (IndentBefore(text, first.Offset) && t[d.Semicolon + 1].Line > semi.Line &&
                    OnlyClosedComments(std::string_view(text).substr(to, lineEnd - to))) {
                    from = static_cast<int32_t>(LineStartOf(text, first.Offset));
                    // lineEnd stands before the CR of a CR LF, so the LF is looked up again to
                    // take the complete break and leave no blank line.
                    size_t next = text.find('\n', lineEnd);
                    to = static_cast<int32_t>(next == std::string::npos ? text.size() : next + 1);
                } else {
                    while (to < static_cast<int32_t>(text.size()) && (text[to] == ' ' || text[to] == '\t')) ++to;
                }
                changes.push_back({from, to - from, {}});
                continue;
            }
            // Names of a list: each run of removed names goes with the comma after it, or
            // with the comma before it at the end of the list.
            for (size_t i = 0; i < count;) {
                if (!gone(t[d.Names[i]])) {
                    ++i;
                    continue;
                }
                // Stretches the run over neighbouring removed names, so that one change covers
                // them and no two changes overlap.
                size_t j = i;
                while (j + 1 < count && gone(t[d.Names[j + 1]])) ++j;
                int32_t from, to;
                // A name remains after the run, so the cut reaches up to it: taking A out of "A,
                // B, C: T" removes bytes 0 to 3 and leaves "B, C: T".
                if (j + 1 < count) {
                    from = t[d.Names[i]].Offset;
                    to = t[d.Names[j + 1]].Offset;
                } else {
                    // The run ends the list. As some name remains, i is above 0 and the name
                    // before it stays: removing B and C from "A, B, C: T" cuts from 1 to 7 and
                    // leaves "A: T".
                    const TPasToken& before = t[d.Names[i - 1]];
                    from = before.Offset + before.Length;
                    to = t[d.Names[j]].Offset + t[d.Names[j]].Length;
                }
                changes.push_back({from, to - from, {}});
                i = j + 1;
            }
        }
        return changes;
    });
}

// The field of the form class ("Button1: TButton;") follows the component's name.
void TFormEditor::RenameField(const std::string& oldName, const std::string& newName) {
    // Replaces just the name's token, so the type, the other names of the list and the layout stay
    // as written.
    EditFormClass(Source(), design_.ClassName, [&](const std::string&, const TFormClass& cls) {
        std::vector<TTextChange> changes;
        for (const TFieldDecl& d : cls.Fields)
            for (size_t n : d.Names)
                if (rtl::SameText(cls.Tokens[n].Text, oldName))
                    changes.push_back({cls.Tokens[n].Offset, cls.Tokens[n].Length, newName});
        return changes;
    });
}

// False means the component is not on the form or has no such property. A value or name that is
// refused raises instead.
bool TFormEditor::SetProperty(rtl::TComponent* component, const std::string& name, const std::string& value) {
    if (!OnForm(component)) return false;
    // A name is more than a property: references, the source field and the notifiers have to
    // follow it.
    if (rtl::SameText(name, "Name")) {
        RenameComponent(component, value);
        return true;
    }
    auto [holder, prop] = Resolve(component, name);
    if (!prop) return false;
    // Set on the live component first, so a refused value raises before the design is changed.
    rtl::SetPropText(holder, *prop, value);
    if (rtl::TDfmObject* obj = DesignOf(component->Name())) {
        // Read back from the component rather than taken from the text, so the design records what
        // the component actually holds.
        rtl::TDfmValue v = DesignValue(holder, *prop);
        // Compares the full path, as the design lists a nested property such as "Font.Size" under
        // that one name.
        auto it = std::find_if(obj->Properties.begin(), obj->Properties.end(),
                               [&](const rtl::TDfmProperty& p) { return rtl::SameText(p.Name, name); });
        if (it != obj->Properties.end())
            it->Value = v;
        else
            obj->Properties.push_back({name, {v}, 0});
    }
    DesignModified();
    return true;
}

// Written from the design and not from the live components, so handler names and values the live
// classes refused are kept.
std::string TFormEditor::WriteForm() const {
    if (!binary_) return rtl::WriteTextForm(design_);
    return bareStream_ ? rtl::WriteBinaryStream(design_) : rtl::WriteBinaryForm(design_);
}

// Notifiers run before the text is made, so a change they make while the form is saving still gets
// into it. Nothing is marked as saved yet; the caller does that through Saved once the bytes are
// written.
std::string TFormEditor::TextToSave() {
    if (!root_) throw rtl::Exception(loadError_.empty() ? fileName_ + " is not open" : loadError_);
    notifiers_.ForEach([](ota::IOTAFormNotifier& n) { n.FormSaving(); });
    return WriteForm();
}

// Takes the written bytes as the new known version on disk, which the next save is then given.
void TFormEditor::Saved(std::string_view bytes) {
    diskVersion_ = rtl::FileVersionOf(bytes);
    modified_ = false;
}

// If SaveFiles raises, Saved is not reached, and the form stays modified with its old disk
// version.
void TFormEditor::Save() {
    std::string bytes = TextToSave();
    SaveFiles({{fileName_, bytes, diskVersion_}});
    Saved(bytes);
}

// Leaves the live components alone, because wrappers may still point at them; they are freed with
// the editor.
void TFormEditor::Close() {
    notifiers_.DestroyAll();
    if (designer_) designer_->Detach();
    selection_.clear();
}

}  // namespace headless
