#include "headless/designer/FormEditor.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "headless/HeadlessIDE.h"
#include "headless/designer/Catalogue.h"
#include "headless/designer/FormClass.h"
#include "headless/modules/Modules.h"
#include "headless/modules/SourceEditor.h"
#include "headless/projects/PascalScanner.h"
#include "headless/projects/ProjectFiles.h"
#include "platform/ActnList.h"
#include "platform/BinaryForms.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "platform/TypInfo.h"

namespace headless {

// ---- the designer and the component interfaces ---------------------------------------------

class TFormDesigner : public rtl::TInterfacedObject, public virtual ota::IFormDesigner, public vcl::TDesignerHook {
    FH_CLASSINFO(TFormDesigner, rtl::TInterfacedObject)
public:
    explicit TFormDesigner(TFormEditor& editor) : editor_(&editor) {}
    void Detach() { editor_ = nullptr; }
    // The designer keeps the context-menu requests of the form's controls.
    bool IsDesignMsg(vcl::TControl* sender, vcl::TMessage& message) override {
        if (!editor_ || message.Msg != vcl::WM_CONTEXTMENU) return false;
        editor_->ContextMenu(sender, vcl::LParamToPoint(message.LParam));
        message.Result = 1;
        return true;
    }
    void Modified() override {
        if (editor_) editor_->DesignModified();
    }
    std::string UniqueName(const std::string& baseName) override {
        return editor_ ? editor_->UniqueName(baseName) : baseName + "1";
    }
    int GetSelectionCount() override { return editor_ ? static_cast<int>(editor_->Selection().size()) : 0; }
    rtl::TComponent* GetSelection(int index) override {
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

class TFormComponent : public rtl::TInterfacedObject, public virtual ota::IOTAComponent {
    FH_CLASSINFO(TFormComponent, rtl::TInterfacedObject)
public:
    TFormComponent(TFormEditor& editor, rtl::TComponent* component) : editor_(&editor), component_(component) {}
    std::string GetComponentType() override { return editor_->TypeName(component_); }
    ota::TOTAHandle GetComponentHandle() override { return component_; }
    int GetComponentCount() override { return component_->ComponentCount(); }
    rtl::IPtr<ota::IOTAComponent> GetComponent(int index) override {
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
    rtl::IPtr<TFormEditor> editor_;
    rtl::TComponent* component_;
};

// The property a path names (its last part) and the object holding it, or nulls.
std::pair<rtl::TObject*, const rtl::TPropInfo*> Resolve(rtl::TObject* obj, std::string_view path) {
    for (size_t dot; (dot = path.find('.')) != std::string_view::npos;) {
        const rtl::TPropInfo* head = rtl::GetPropInfo(obj, path.substr(0, dot));
        if (!head || head->Kind() != rtl::tkClass) return {nullptr, nullptr};
        obj = rtl::GetObjectProp(obj, *head);
        if (!obj) return {nullptr, nullptr};
        path.remove_prefix(dot + 1);
    }
    return {obj, rtl::GetPropInfo(obj, path)};
}

// Whether the object owns the components nested in it, as a frame does: a frame placed
// on the form ("inline"), or one that came with an ancestor (a frame placed on an
// ancestor form, or nested in a frame's own design): written "inherited", of a class
// neither the catalogue nor the platform declares (the user's frame class), holding only
// objects of its ancestor (a frame's contents all come from the frame's own design).
bool OwnsNested(const rtl::TDfmObject& o) {
    if (o.Kind == rtl::okInline) return true;
    if (o.Kind != rtl::okInherited || o.Children.empty() || TComponentCatalogue::Standard().Find(o.ClassName))
        return false;
    return std::all_of(o.Children.begin(), o.Children.end(),
                       [](const rtl::TDfmObject& c) { return c.Kind == rtl::okInherited; });
}

// The object of that name (letter case ignored) that `owner` (the root, or an object
// that owns what is nested in it) owns: nested in it at any depth, but not inside
// another owner nested in it. Names are unique per owner only. `parent` gets the object
// it is nested in.
rtl::TDfmObject* FindOwned(rtl::TDfmObject& owner, std::string_view name, rtl::TDfmObject** parent = nullptr) {
    for (rtl::TDfmObject& c : owner.Children) {
        if (rtl::SameText(c.Name, name)) {
            if (parent) *parent = &owner;
            return &c;
        }
        if (!OwnsNested(c))
            if (rtl::TDfmObject* found = FindOwned(c, name, parent)) return found;
    }
    return nullptr;
}

// The objects `owner` owns, in file order (what is nested in each, too, but not what
// another owner nested in it owns).
void CollectOwned(rtl::TDfmObject& owner, std::vector<rtl::TDfmObject*>& out) {
    for (rtl::TDfmObject& c : owner.Children) {
        out.push_back(&c);
        if (!OwnsNested(c)) CollectOwned(c, out);
    }
}

// ---- references between components in the design -------------------------------------------
//
// A form file names the component a property refers to from the form's root, as the
// class library's writer does: "Edit1" (a component of the form), "Frame11.Edit1" (a
// component of a frame on the form, whose own components' references are written from
// the form's root as well), "Form2.Edit1" (a component of another form), "Owner" (the
// form). A value is taken for a reference by its form, whatever the live class
// publishes: an identifier whose first part names a component of the form or a form. A
// handler's name cannot be one (it is a method of the form class, whose members' names
// are unique, and the components' names are its fields), so only an enumeration value
// spelled like a component could be mistaken for one.

using TFormLookup = std::function<rtl::TDfmObject*(std::string_view name)>;
enum class TRefAction { Keep, Changed, Remove };
// Gets the parts of a reference and, for each, the design object it names (null from
// the first that names none); may change the parts (Changed) or drop the property.
using TRefVisitor =
    std::function<TRefAction(std::vector<std::string>& parts, const std::vector<rtl::TDfmObject*>& named)>;

// Whether a dot-separated part of `text` is one of `names` (most values are not
// references to them: nothing is allocated for those).
bool MentionsAny(std::string_view text, const std::vector<std::string>& names) {
    for (size_t start = 0; start <= text.size();) {
        size_t dot = std::min(text.find('.', start), text.size());
        std::string_view part = text.substr(start, dot - start);
        for (const std::string& n : names)
            if (rtl::SameText(part, n)) return true;
        start = dot + 1;
    }
    return false;
}

std::vector<std::string> SplitPath(std::string_view text) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= text.size();) {
        size_t dot = std::min(text.find('.', start), text.size());
        parts.emplace_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

std::string JoinPath(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ".") + p;
    return text;
}

// Why the unit's form class (`cls`, as read from the source) has no field `name` (no
// class: why there is none); empty when it has.
std::string NoField(const std::optional<TFormClass>& cls, TSourceEditor& source, const std::string& className,
                    const std::string& name) {
    const std::string unit = rtl::ExtractFileName(source.GetFileName());
    if (!cls) return unit + " declares no form class " + className + " that can be read";
    if (!cls->FindField(name)) return unit + " declares no field " + name + " in " + className;
    return {};
}

// What each part of a reference of the form `root` names.
std::vector<rtl::TDfmObject*> ResolveReference(rtl::TDfmObject& root, const std::vector<std::string>& parts,
                                               const TFormLookup& form) {
    std::vector<rtl::TDfmObject*> named(parts.size(), nullptr);
    rtl::TDfmObject* at = FindOwned(root, parts[0]);
    bool owner = at && OwnsNested(*at);
    if (!at) {
        at = rtl::SameText(parts[0], "Owner") ? &root : form(parts[0]);
        owner = true;
    }
    for (size_t k = 0; at; ++k) {
        named[k] = at;
        if (k + 1 == parts.size() || !owner) break;
        rtl::TDfmObject* next = FindOwned(*at, parts[k + 1]);
        if (next) {
            owner = OwnsNested(*next);
            at = next;
        } else if (!rtl::SameText(parts[k + 1], "Owner")) {
            at = nullptr;
        }
    }
    return named;
}

// Visits the references among `props` (collection items' properties too) that mention
// one of `names`; true when any changed or went.
bool FollowIn(std::vector<rtl::TDfmProperty>& props, rtl::TDfmObject& root, const std::vector<std::string>& names,
              const TFormLookup& form, const TRefVisitor& visit) {
    bool changed = false;
    for (size_t i = 0; i < props.size();) {
        rtl::TDfmValue& v = props[i].Value;
        if (v.Kind == rtl::TDfmValue::vkIdent && MentionsAny(v.Text, names)) {
            std::vector<std::string> parts = SplitPath(v.Text);
            switch (visit(parts, ResolveReference(root, parts, form))) {
                case TRefAction::Remove:
                    props.erase(props.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                    continue;
                case TRefAction::Changed:
                    v.Text = JoinPath(parts);
                    v.Spelling.clear();  // written anew, not as it was read
                    changed = true;
                    break;
                case TRefAction::Keep: break;
            }
        } else if (v.Kind == rtl::TDfmValue::vkCollection) {
            bool inner = false;
            for (rtl::TDfmItem& item : v.Collection)
                inner = FollowIn(item.Properties, root, names, form, visit) || inner;
            if (inner) {
                v.Spelling.clear();  // the collection's spelling holds the old items
                changed = true;
            }
        }
        ++i;
    }
    return changed;
}

bool FollowInObject(rtl::TDfmObject& obj, rtl::TDfmObject& root, const std::vector<std::string>& names,
                    const TFormLookup& form, const TRefVisitor& visit) {
    bool changed = FollowIn(obj.Properties, root, names, form, visit);
    for (rtl::TDfmObject& c : obj.Children) changed = FollowInObject(c, root, names, form, visit) || changed;
    return changed;
}

// The design value of a property as its text gives it.
rtl::TDfmValue DesignValue(rtl::TObject* obj, const rtl::TPropInfo& p) {
    switch (p.Kind()) {
        case rtl::tkInteger:
        case rtl::tkChar: {
            std::string ident;
            int64_t v = rtl::GetOrdProp(obj, p);
            if (p.Kind() == rtl::tkInteger && rtl::IntToIdent(p.PropType(), v, ident))
                return rtl::TDfmValue::Ident(ident);
            return rtl::TDfmValue::Int(v);
        }
        case rtl::tkEnumeration: return rtl::TDfmValue::Ident(rtl::GetPropText(obj, p));
        case rtl::tkSet: {
            rtl::TDfmValue v;
            v.Kind = rtl::TDfmValue::vkSet;
            std::string text = rtl::SetToString(p.PropType(), rtl::GetOrdProp(obj, p));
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
    try {
        std::string bytes = ReadFileBytes(fileName_);
        diskVersion_ = rtl::FileVersionOf(bytes);
        // Saved back in the form it was read: text, or binary with or without the resource
        // header the IDE writes.
        binary_ = rtl::IsBinaryForm(bytes);
        bareStream_ = binary_ && bytes.rfind("TPF0", 0) == 0;
        design_ = rtl::ParseFormFile(bytes, fileName_);
        designClasses_ = TComponentCatalogue::Standard().PrepareDesign(design_);
        root_ = new vcl::TForm(nullptr);
        root_->SetDesigning(true);
        std::vector<TFixup> fixups;
        if (rtl::IsValidIdent(design_.Name)) root_->SetName(design_.Name);
        Apply(*root_, design_, fixups);
        for (const auto& child : design_.Children) Build(child, root_, fixups);
        for (const TFixup& f : fixups) {
            // Named from the root, part by part ("Edit1", "Frame11.Edit1", "Owner").
            rtl::TComponent* target = root_;
            for (const std::string& part : SplitPath(f.Target)) {
                rtl::TComponent* next = target->FindComponent(part);
                if (!next && !rtl::SameText(part, "Owner") && !(target == root_ && rtl::SameText(part, root_->Name())))
                    target = nullptr;
                else if (next)
                    target = next;
                if (!target) break;
            }
            auto [holder, prop] = Resolve(f.Component, f.Property);
            if (target && prop) try {
                    rtl::SetObjectProp(holder, *prop, target);
                } catch (const rtl::Exception&) {}
        }
        designClasses_.ForgetObjects();
        designer_ = rtl::IPtr<TFormDesigner>(new TFormDesigner(*this));
        root_->SetDesigner(designer_.get());
    } catch (const rtl::Exception& e) {
        loadError_ = e.Message();
        delete root_;
        root_ = nullptr;
    }
}

TFormEditor::~TFormEditor() {
    if (designer_) designer_->Detach();
    delete root_;
}

bool TFormEditor::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAEditor, ota::IOTAFormEditor, ota::INTAFormEditor>(this, iid, obj) ||
           rtl::TInterfacedObject::GetInterface(iid, obj);
}

void TFormEditor::Build(const rtl::TDfmObject& obj, rtl::TComponent* parent, std::vector<TFixup>& fixups,
                        rtl::TComponent* owner) {
    // A component an ancestor form introduces is made too: the add-in sees it and the
    // designer's names avoid its name, but it can be neither renamed nor deleted here.
    const rtl::TClassInfo* cls = designClasses_.Find(obj);
    if (!cls) cls = rtl::GetClass(obj.ClassName);
    rtl::TComponent* component = nullptr;
    if (cls && !cls->InheritsFrom(&vcl::TCustomForm::StaticClass())) {
        rtl::TObject* made = rtl::CreateInstance(*cls, owner ? owner : root_);
        component = dynamic_cast<rtl::TComponent*>(made);
        if (!component) {
            delete made;
        } else {
            try {
                component->SetName(obj.Name);
            } catch (const rtl::Exception& e) {
                delete component;
                throw rtl::Exception(fileName_ + "(" + std::to_string(obj.Line) + "): " + e.Message());
            }
            Attach(component, parent);
            Apply(*component, obj, fixups);
        }
    }
    // An object the designer cannot make stays in the design; its children go on the form.
    // The components of a frame on the form are the frame's: it owns them, so they are
    // not the form's components (the frame's own form file has them); those of a frame
    // the designer cannot make stay in the design only.
    if (OwnsNested(obj)) {
        if (!component) return;
        owner = component;
    }
    for (const auto& child : obj.Children) Build(child, component ? component : parent, fixups, owner);
}

void TFormEditor::Apply(rtl::TComponent& component, const rtl::TDfmObject& obj, std::vector<TFixup>& fixups) {
    for (const rtl::TDfmProperty& p : obj.Properties) {
        auto [holder, prop] = Resolve(&component, p.Name);
        if (prop && prop->Kind() == rtl::tkMethod) continue;  // handler names stay in the design
        if (prop && prop->Kind() == rtl::tkClass && p.Val().Kind == rtl::TDfmValue::vkIdent) {
            fixups.push_back({&component, p.Name, p.Val().Text});
            continue;
        }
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

void TFormEditor::Attach(rtl::TComponent* component, rtl::TComponent* parent) {
    auto* control = dynamic_cast<vcl::TControl*>(component);
    if (auto* container = dynamic_cast<vcl::TWinControl*>(parent); control && container) {
        control->SetParent(container);
    } else if (auto* item = dynamic_cast<vcl::TMenuItem*>(component)) {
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
    return component ? rtl::IPtr<ota::IOTAComponent>(new TFormComponent(*this, component)) : nullptr;
}

rtl::IPtr<ota::IOTAComponent> TFormEditor::GetRootComponent() { return Wrap(root_); }

rtl::IPtr<ota::IOTAComponent> TFormEditor::FindComponent(const std::string& name) {
    if (!root_) return nullptr;
    if (rtl::SameText(name, root_->Name())) return Wrap(root_);
    return Wrap(root_->FindComponent(name));
}

rtl::IPtr<ota::IFormDesigner> TFormEditor::GetFormDesigner() { return rtl::IPtr<ota::IFormDesigner>(designer_.get()); }

bool TFormEditor::OnForm(rtl::TComponent* component) const {
    return root_ && component && (component == root_ || component->Owner() == root_);
}

std::string TFormEditor::TypeName(rtl::TComponent* component) const {
    if (component == root_) return design_.ClassName;
    return component ? component->ClassName() : std::string();
}

rtl::TDfmObject* TFormEditor::DesignOf(rtl::TComponent* component) {
    if (component == root_) return &design_;
    return component && component->Owner() == root_ ? FindOwned(design_, component->Name()) : nullptr;
}

std::string TFormEditor::UniqueName(const std::string& baseName) const {
    for (int n = 1;; ++n) {
        std::string name = baseName + std::to_string(n);
        if (!root_ || (!rtl::SameText(name, root_->Name()) && !root_->FindComponent(name))) return name;
    }
}

void TFormEditor::DesignModified() {
    modified_ = true;
    leadingParts_.reset();
    notifiers_.ForEach([](ota::IOTAFormNotifier& n) { n.Modified(); });
    if (module_) module_->Notifiers().ForEach([](ota::IOTAModuleNotifier& n) { n.Modified(); });
}

void TFormEditor::Renamed(rtl::TComponent* component, const std::string& oldName, const std::string& newName) {
    notifiers_.ForEach([&](ota::IOTAFormNotifier& n) { n.ComponentRenamed(component, oldName, newName); });
}

void TFormEditor::ContextMenu(vcl::TControl* control, vcl::TPoint at) {
    if (!OnForm(control)) return;
    if (std::find(selection_.begin(), selection_.end(), control) == selection_.end()) Select(control, false);
    if (at.X == -1 && at.Y == -1) at = vcl::TPoint{control->Left(), control->Top()};  // from the keyboard
    vcl::TPopupMenu& menu = module_->Services().IDE().DesignerMenu();
    menu.SetPopupComponent(control);
    menu.Popup(at.X, at.Y);
}

void TFormEditor::Select(rtl::TComponent* component, bool addToSelection) {
    if (!OnForm(component)) return;
    if (!addToSelection) selection_.clear();
    if (std::find(selection_.begin(), selection_.end(), component) == selection_.end()) selection_.push_back(component);
}

rtl::TComponent* TFormEditor::DropComponent(const std::string& className, rtl::TComponent* parent) {
    if (!root_) throw rtl::Exception("The form " + fileName_ + " is not open in the designer");
    const rtl::TClassInfo* cls = TComponentCatalogue::Standard().Find(className);
    if (!cls || !rtl::GetClass(cls->Name) || !cls->InheritsFrom(&rtl::TComponent::StaticClass()) ||
        cls->InheritsFrom(&vcl::TCustomForm::StaticClass()))
        throw rtl::Exception("Class " + className + " not found");
    if (parent && !OnForm(parent)) throw rtl::Exception("The parent is not on the form");
    rtl::TComponent* target = parent ? parent : root_;
    rtl::TDfmObject* targetDesign = DesignOf(target);
    if (!targetDesign) throw rtl::Exception("The parent is not on the form");
    if (target != root_ && OwnsNested(*targetDesign))
        throw rtl::Exception("Cannot drop a component on " + target->Name() + ": what a frame holds is the frame's");
    std::string base =
        cls->Name.size() > 1 && (cls->Name[0] == 'T' || cls->Name[0] == 't') ? cls->Name.substr(1) : cls->Name;
    auto* component = dynamic_cast<rtl::TComponent*>(rtl::CreateInstance(*cls, root_));
    if (!component) throw rtl::Exception("Class " + className + " is not a component");
    component->SetName(UniqueName(base));
    Attach(component,
           dynamic_cast<vcl::TControl*>(component) && !dynamic_cast<vcl::TWinControl*>(target) ? root_ : target);
    rtl::TDfmObject obj;
    try {
        obj = rtl::CaptureDesign(*component);
    } catch (const rtl::Exception&) {
        obj.Name = component->Name();
    }
    obj.ClassName = cls->Name;
    obj.Children.clear();
    targetDesign->Children.push_back(std::move(obj));
    AddField(component->Name(), cls->Name);
    selection_.assign(1, component);
    Renamed(component, "", component->Name());
    DesignModified();
    return component;
}

bool TFormEditor::FromAncestor(rtl::TComponent* component) {
    const rtl::TDfmObject* obj = component == root_ ? nullptr : DesignOf(component);
    return obj && obj->Kind == rtl::okInherited;
}

void TFormEditor::DeleteComponent(rtl::TComponent* component) {
    if (!OnForm(component) || component == root_) throw rtl::Exception("The component is not on the form");
    if (FromAncestor(component))
        throw rtl::EComponentError("Cannot delete " + component->Name() + ": it is introduced by an ancestor form");
    // The design object goes with everything nested in it; what refers to any of them is
    // cleared, in every open form, as the IDE's designer clears the references to a
    // component that goes (a cleared reference is not written: the property goes).
    rtl::TDfmObject* parent = nullptr;
    rtl::TDfmObject* obj = FindOwned(design_, component->Name(), &parent);
    std::vector<const rtl::TDfmObject*> gone;
    std::vector<std::string> names;  // the form's own components among them, innermost first
    std::function<void(const rtl::TDfmObject&, bool)> collect = [&](const rtl::TDfmObject& o, bool own) {
        for (const auto& c : o.Children) collect(c, own && !OwnsNested(o));
        gone.push_back(&o);
        if (own) names.push_back(o.Name);
    };
    std::vector<TFormEditor*> others;
    if (obj) {
        collect(*obj, true);
        others = FollowReferences(gone, {});
        parent->Children.erase(parent->Children.begin() + (obj - parent->Children.data()));
    } else {
        names.push_back(component->Name());
    }
    RemoveFields(names);
    for (const std::string& name : names) {
        rtl::TComponent* c = root_->FindComponent(name);
        if (!c) continue;
        selection_.erase(std::remove(selection_.begin(), selection_.end(), c), selection_.end());
        Renamed(c, c->Name(), "");
        delete c;
    }
    DesignModified();
    for (TFormEditor* f : others) f->DesignModified();
}

void TFormEditor::RenameComponent(rtl::TComponent* component, const std::string& newName) {
    if (!OnForm(component)) throw rtl::Exception("The component is not on the form");
    const std::string oldName = component->Name();
    if (newName == oldName) return;
    if (FromAncestor(component))
        throw rtl::EComponentError("Cannot rename " + oldName + ": it is introduced by an ancestor form");
    if (!rtl::IsValidIdent(newName)) throw rtl::EComponentError("'" + newName + "' is not a valid component name");
    rtl::TComponent* other = rtl::SameText(newName, root_->Name()) ? root_ : root_->FindComponent(newName);
    if (other && other != component) throw rtl::EComponentError("A component named " + newName + " already exists");
    if (component == root_)
        for (TFormEditor* f : OpenForms())
            if (f != this && rtl::SameText(f->design_.Name, newName))
                throw rtl::EComponentError("A form named " + newName + " already exists");
    // The unit's field follows the name; where the field cannot be found, neither the
    // form nor the unit changes (they would no longer agree).
    TSourceEditor* source = component == root_ ? nullptr : Source();
    std::optional<TFormClass> cls;
    if (source && !source->Closed()) {
        cls = FindFormClass(source->Text(), design_.ClassName, source->GetFileName());
        if (std::string why = NoField(cls, *source, design_.ClassName, oldName); !why.empty())
            throw rtl::EComponentError("Cannot rename " + oldName + ": " + why);
    }
    rtl::TDfmObject* obj = DesignOf(component);
    component->SetName(newName);
    std::vector<TFormEditor*> others;
    if (obj) {
        others = FollowReferences({obj}, newName);
        obj->Name = newName;
    }
    if (cls) {  // one undo step
        const TPasToken& field = cls->Tokens[*cls->FindField(oldName)];
        source->ApplyStep({{field.Offset, field.Length, newName}});
    }
    Renamed(component, oldName, newName);
    DesignModified();
    for (TFormEditor* f : others) f->DesignModified();
}

std::vector<TFormEditor*> TFormEditor::OpenForms() {
    std::vector<TFormEditor*> forms{this};
    if (module_)
        for (const auto& m : module_->Services().Modules())
            if (auto* f = dynamic_cast<TFormEditor*>(m->FormEditor().get()); f && f != this && f->root_)
                forms.push_back(f);
    return forms;
}

std::vector<TFormEditor*> TFormEditor::FollowReferences(const std::vector<const rtl::TDfmObject*>& targets,
                                                        const std::string& newName) {
    std::vector<std::string> names;
    for (const rtl::TDfmObject* t : targets) names.push_back(t->Name);
    const std::vector<TFormEditor*> forms = OpenForms();
    TFormLookup form = [&](std::string_view name) -> rtl::TDfmObject* {
        for (TFormEditor* f : forms)
            if (rtl::SameText(f->design_.Name, name)) return &f->design_;
        return nullptr;
    };
    TRefVisitor visit = [&](std::vector<std::string>& parts, const std::vector<rtl::TDfmObject*>& named) {
        for (size_t k = 0; k < parts.size(); ++k) {
            if (!named[k] || std::find(targets.begin(), targets.end(), named[k]) == targets.end() ||
                !rtl::SameText(parts[k], named[k]->Name))
                continue;  // not a target, or one named "Owner"
            if (newName.empty()) return TRefAction::Remove;
            parts[k] = newName;
            return TRefAction::Changed;
        }
        return TRefAction::Keep;
    };
    std::vector<TFormEditor*> changed;
    for (TFormEditor* f : forms) {
        // Another form can name this one's components only through this form's name.
        if (f != this && !f->LeadingParts().count(rtl::UpperCase(design_.Name))) continue;
        if (FollowInObject(f->design_, f->design_, names, form, visit) && f != this) changed.push_back(f);
    }
    return changed;
}

const std::set<std::string>& TFormEditor::LeadingParts() {
    if (!leadingParts_) {
        leadingParts_.emplace();
        std::function<void(const std::vector<rtl::TDfmProperty>&)> add =
            [&](const std::vector<rtl::TDfmProperty>& props) {
                for (const rtl::TDfmProperty& p : props) {
                    const rtl::TDfmValue& v = p.Val();
                    if (v.Kind == rtl::TDfmValue::vkIdent)
                        leadingParts_->insert(rtl::UpperCase(v.Text.substr(0, v.Text.find('.'))));
                    else if (v.Kind == rtl::TDfmValue::vkCollection)
                        for (const rtl::TDfmItem& item : v.Collection) add(item.Properties);
                }
            };
        std::function<void(const rtl::TDfmObject&)> walk = [&](const rtl::TDfmObject& o) {
            add(o.Properties);
            for (const rtl::TDfmObject& c : o.Children) walk(c);
        };
        walk(design_);
    }
    return *leadingParts_;
}

std::vector<std::string> TFormEditor::UnitDisagreements() {
    TSourceEditor* source = Source();
    if (!root_ || !source || source->Closed()) return {};
    const std::string unit = rtl::ExtractFileName(source->GetFileName());
    std::optional<TFormClass> cls = FindFormClass(source->Text(), design_.ClassName, source->GetFileName());
    if (!cls) return {NoField(cls, *source, design_.ClassName, {})};
    std::vector<rtl::TDfmObject*> owned;
    CollectOwned(design_, owned);
    std::vector<std::string> found;
    for (const rtl::TDfmObject* o : owned)
        if (o->Kind != rtl::okInherited && !o->Name.empty() && !cls->FindField(o->Name))
            found.push_back(o->Name + " has no field in " + design_.ClassName + " (" + unit + ")");
    return found;
}

// ---- the form class in the unit's source -----------------------------------------------------

namespace {

// The blanks before `offset` from the start of its line; nothing when something else
// stands before it on the line.
std::optional<std::string> IndentBefore(const std::string& text, int32_t offset) {
    size_t start = offset;
    while (start > 0 && text[start - 1] != '\n') --start;
    std::string indent = text.substr(start, static_cast<size_t>(offset) - start);
    if (indent.find_first_not_of(" \t") != std::string::npos) return std::nullopt;
    return indent;
}

size_t LineStartOf(const std::string& text, int32_t offset) {
    size_t at = text.rfind('\n', offset > 0 ? static_cast<size_t>(offset) - 1 : 0);
    return at == std::string::npos || offset == 0 ? 0 : at + 1;
}

// The offset of the line break (its CR of a CR LF) ending the line of `offset`.
size_t LineEndOf(const std::string& text, int32_t offset) {
    size_t at = text.find('\n', offset);
    if (at == std::string::npos) return text.size();
    return at > static_cast<size_t>(offset) && text[at - 1] == '\r' ? at - 1 : at;
}

std::string LineBreakOf(const std::string& text) {
    size_t at = text.find('\n');
    return at != std::string::npos && at > 0 && text[at - 1] == '\r' ? "\r\n" : "\n";
}

// Blanks and comments only, no comment left open: what may go with a declaration's line.
bool OnlyClosedComments(std::string_view rest) {
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest.substr(i, 2) == "//") return true;
        if (rest[i] == '{') {
            i = rest.find('}', i);
        } else if (rest.substr(i, 2) == "(*") {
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
    std::vector<TTextChange> changes = edit(text, *cls);
    if (changes.empty()) return;
    std::sort(changes.begin(), changes.end(),
              [](const TTextChange& a, const TTextChange& b) { return a.Offset < b.Offset; });
    source->ApplyStep(changes);  // one undo step
}

}  // namespace

TSourceEditor* TFormEditor::Source() const { return module_ ? module_->SourceEditor() : nullptr; }

void TFormEditor::AddField(const std::string& name, const std::string& typeName) {
    EditFormClass(
        Source(), design_.ClassName, [&](const std::string& text, const TFormClass& cls) -> std::vector<TTextChange> {
            const std::vector<TPasToken>& t = cls.Tokens;
            if (cls.FindField(name)) return {};  // declared already: never twice
            const std::string eol = LineBreakOf(text);
            const std::string decl = name + ": " + typeName + ";";
            const TPasToken& stop = t[cls.Stop];
            if (cls.FirstSection > 0) {
                // A line of its own after the last field's line (its comment stays with it).
                const TFieldDecl& last = cls.Fields[cls.FirstSection - 1];
                const TPasToken& semi = t[last.Semicolon];
                std::string indent = IndentBefore(text, t[last.Names.front()].Offset).value_or("    ");
                int32_t at = semi.Offset + 1;
                size_t lineEnd = LineEndOf(text, at);
                if (stop.Line != semi.Line && OnlyClosedComments(std::string_view(text).substr(at, lineEnd - at)))
                    at = static_cast<int32_t>(lineEnd);
                return {{at, 0, eol + indent + decl}};
            }
            if (IndentBefore(text, stop.Offset))
                return {{static_cast<int32_t>(LineStartOf(text, stop.Offset)), 0, "    " + decl + eol}};
            // "TAboutBox = class(TForm) end;": the field breaks the line, the end keeps the
            // class's indentation.
            std::string classIndent = IndentBefore(text, t[cls.Head].Offset).value_or("");
            return {{stop.Offset, 0, eol + "    " + decl + eol + classIndent}};
        });
}

void TFormEditor::RemoveFields(const std::vector<std::string>& names) {
    auto gone = [&](const TPasToken& tok) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return rtl::SameText(n, tok.Text); });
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
                if (IndentBefore(text, first.Offset) && t[d.Semicolon + 1].Line > semi.Line &&
                    OnlyClosedComments(std::string_view(text).substr(to, lineEnd - to))) {
                    from = static_cast<int32_t>(LineStartOf(text, first.Offset));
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
                size_t j = i;
                while (j + 1 < count && gone(t[d.Names[j + 1]])) ++j;
                int32_t from, to;
                if (j + 1 < count) {
                    from = t[d.Names[i]].Offset;
                    to = t[d.Names[j + 1]].Offset;
                } else {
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

bool TFormEditor::SetProperty(rtl::TComponent* component, const std::string& name, const std::string& value) {
    if (!OnForm(component)) return false;
    if (rtl::SameText(name, "Name")) {
        RenameComponent(component, value);
        return true;
    }
    auto [holder, prop] = Resolve(component, name);
    if (!prop) return false;
    rtl::SetPropText(holder, *prop, value);
    if (rtl::TDfmObject* obj = DesignOf(component)) {
        rtl::TDfmValue v = DesignValue(holder, *prop);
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

std::string TFormEditor::WriteForm() const {
    if (!binary_) return rtl::WriteTextForm(design_);
    return bareStream_ ? rtl::WriteBinaryStream(design_) : rtl::WriteBinaryForm(design_);
}

std::string TFormEditor::TextToSave() {
    if (!root_) throw rtl::Exception(loadError_.empty() ? fileName_ + " is not open" : loadError_);
    notifiers_.ForEach([](ota::IOTAFormNotifier& n) { n.FormSaving(); });
    return WriteForm();
}

void TFormEditor::Saved(std::string_view bytes) {
    diskVersion_ = rtl::FileVersionOf(bytes);
    modified_ = false;
}

void TFormEditor::Save() {
    std::string bytes = TextToSave();
    SaveFiles({{fileName_, bytes, diskVersion_}});
    Saved(bytes);
}

void TFormEditor::Close() {
    notifiers_.DestroyAll();
    if (designer_) designer_->Detach();
    selection_.clear();
}

}  // namespace headless
