// The headless IDE's form designer: the form editor of a unit's form file.
//
// The form file is read when the unit opens: its design (rtl::TDfmObject) is the document
// and is what Save writes back, so that values the live components cannot hold (handler
// names, properties a class does not publish) survive; the live components are built
// from it for the add-in to see: the root is a form (its type name is the design's class,
// "TMainForm"), every other object a component of the catalogue's class (classes neither
// the catalogue nor the platform knows are made from the design, headless/designer/Catalogue.h)
// owned by the root. Property values are applied where the live class has the property;
// handlers are not bound (the designer has no code to run).
//
// Every change of the form goes through the designer and is reported as the IDE does:
// first ComponentRenamed on the form notifiers (a new component from "" to its name, a
// deleted one from its name to "", a renamed one from old to new), then Modified on the
// form notifiers and on the module's notifiers.
//
// The unit's source follows, each change one undo step of its buffer: the form class is
// the class declaration in the unit's interface named like the root's type
// ("TMainForm = class(TForm)"), its fields those it declares in any section
// (headless/designer/FormClass.h). A dropped component's field ("    Button1: TButton;",
// indented as the class's fields are, or by 4 spaces) goes on a line of its own after
// the last field of the first section, before the first routine, property, section
// keyword or the class's end; a deleted one's field goes (its line when it is declared
// alone, its name only from a list "Button1, Button2: TButton;"), with those of the
// components nested in it; a renamed one's field is renamed, and a component whose field
// cannot be found is not renamed. A unit without such a class is left as it is when a
// component is dropped or deleted.
//
// Names are unique per owner: the form's components are those the root owns; a frame
// placed on the form owns the components nested in it, and every look-up by name
// searches the owner's own components only.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "headless/NotifierList.h"
#include "headless/designer/Catalogue.h"
#include "headless/modules/Modules.h"
#include "ide/host/ToolsAPI.h"
#include "platform/Streaming.h"

namespace vcl {
class TForm;
class TControl;
}  // namespace vcl

namespace headless {

class TModule;
class TFormDesigner;
class TSourceEditor;

class TFormEditor : public rtl::TInterfacedObject,
                    public virtual ota::IOTAFormEditor,
                    public virtual ota::INTAFormEditor {
    FH_CLASSINFO(TFormEditor, rtl::TInterfacedObject)
public:
    // Reads the form file. A file that cannot be read or parsed leaves an editor without
    // a design: LoadError says why, GetRootComponent and GetFormDesigner answer nil.
    TFormEditor(TModule& module, std::string fileName);
    ~TFormEditor() override;

    // IOTAEditor
    std::string GetFileName() override { return fileName_; }
    rtl::IPtr<ota::IOTAModule> GetModule() override;
    void MarkModified() override { modified_ = true; }
    void Show() override;
    // IOTAFormEditor
    rtl::IPtr<ota::IOTAComponent> GetRootComponent() override;
    rtl::IPtr<ota::IOTAComponent> FindComponent(const std::string& name) override;
    int AddNotifier(const rtl::IPtr<ota::IOTAFormNotifier>& notifier) override { return notifiers_.Add(notifier); }
    void RemoveNotifier(int index) override { notifiers_.Remove(index); }
    // INTAFormEditor
    rtl::IPtr<ota::IFormDesigner> GetFormDesigner() override;

    // ---- the user's acts in the designer ------------------------------------------------
    // Drops a component of the class (a catalogue or platform class, letter case ignored)
    // on `parent` (a container of the form; nil: the form). It is named after its class
    // without the leading T and the lowest free number (TButton: Button1, Button2, ...)
    // and becomes the selection. Raises rtl::Exception for an unknown or non-component
    // class and when there is no design.
    rtl::TComponent* DropComponent(const std::string& className, rtl::TComponent* parent = nullptr);
    // Deletes a component of the form with the components nested in it in the design.
    // Raises rtl::Exception for the root, for a component not on the form and for one
    // that an ancestor form introduces (written "inherited" in the form file: its name
    // and its being there are the ancestor's). References to what goes are cleared (the
    // property goes from the design), in the other open forms too.
    void DeleteComponent(rtl::TComponent* component);
    // Renames a component (the root included): raises rtl::Exception for a name that is
    // not an identifier or that another component of the form has (another open form,
    // for the root), for a component an ancestor form introduces, and for one whose
    // field the unit's form class does not declare (form and unit stay as they are). The
    // same name does nothing. Every reference to the component follows its name: the
    // properties of the form and of its components, those of collection items and
    // nested parts ("AnchorSide.Control"), references through it ("Frame11.Edit1") and
    // those of the other open forms ("MainForm.Edit1"), which become modified.
    void RenameComponent(rtl::TComponent* component, const std::string& newName);
    // Sets a property from its text (IOTAComponent::SetPropByName): false when the class
    // has no such property.
    bool SetProperty(rtl::TComponent* component, const std::string& name, const std::string& value);
    void Select(rtl::TComponent* component, bool addToSelection);
    // A right click on a control of the form, as the designer answers the control's
    // context-menu request: the control becomes the selection unless it is selected, and
    // the IDE's designer menu pops up for it (at the control for (-1, -1)).
    void ContextMenu(vcl::TControl* control, vcl::TPoint at);
    // Writes the form file back in the form it was read, text or binary (FormSaving
    // first), alone (headless::SaveFiles); the module services' saves write it with its
    // unit. Raises rtl::Exception when there is no design.
    void Save();
    // What a save writes: the form notifiers hear FormSaving, then the design is written
    // in the form it was read. Raises rtl::Exception when there is no design.
    std::string TextToSave();
    // The file now holds these bytes: the form counts as saved.
    void Saved(std::string_view bytes);
    // The version of the form file read or last saved (headless::SaveFiles).
    const rtl::TFileVersion& DiskVersion() const { return diskVersion_; }

    // ---- the IDE's side ------------------------------------------------------------------
    vcl::TForm* Root() const { return root_; }
    const rtl::TDfmObject& Design() const { return design_; }
    const std::string& LoadError() const { return loadError_; }
    bool Binary() const { return binary_; }
    bool Modified() const { return modified_; }
    const std::vector<rtl::TComponent*>& Selection() const { return selection_; }
    // The design's type name of a component of the form ("TMainForm" for the root).
    std::string TypeName(rtl::TComponent* component) const;
    // Whether an ancestor form introduces the component (written "inherited" in the form
    // file): its name and its being there are the ancestor's.
    bool FromAncestor(rtl::TComponent* component);
    // Where the form's components and the fields of the unit's form class disagree: a
    // component of the form's own (not an ancestor's) without its field, or a form class
    // that cannot be found; one message each, none when they agree or the module has no
    // unit. (A field without a component is not reported: the class library runs with
    // such a field left nil, and real units keep stale ones.)
    std::vector<std::string> UnitDisagreements();
    // The designer's Modified: the form (and its module) changed.
    void DesignModified();
    std::string UniqueName(const std::string& baseName) const;
    // Ends the editor with its module; its notifiers hear Destroyed.
    void Close();
    // The module's Save As gives the form file its new name (TModule::SaveAs).
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    struct TFixup {
        rtl::TComponent* Component;
        std::string Property;
        std::string Target;
    };
    void Build(const rtl::TDfmObject& obj, rtl::TComponent* parent, std::vector<TFixup>& fixups,
               rtl::TComponent* owner = nullptr);
    void Apply(rtl::TComponent& component, const rtl::TDfmObject& obj, std::vector<TFixup>& fixups);
    static void Attach(rtl::TComponent* component, rtl::TComponent* parent);
    // The design object of a component of the form (the root's: the design).
    rtl::TDfmObject* DesignOf(rtl::TComponent* component);
    // This form and the other open forms (those the designer could read).
    std::vector<TFormEditor*> OpenForms();
    // Renames (`newName`) or clears (empty) every reference to the design objects in the
    // open forms; answers the other forms that changed.
    std::vector<TFormEditor*> FollowReferences(const std::vector<const rtl::TDfmObject*>& targets,
                                               const std::string& newName);
    // The first parts of the design's identifier values, upper case (what a reference
    // from this form to another one starts with: that form's name); made when needed,
    // dropped at every change of the design.
    const std::set<std::string>& LeadingParts();
    bool OnForm(rtl::TComponent* component) const;
    void Renamed(rtl::TComponent* component, const std::string& oldName, const std::string& newName);
    // The fields of the form class in the unit's source, each change one undo step.
    TSourceEditor* Source() const;
    void AddField(const std::string& name, const std::string& typeName);
    void RemoveFields(const std::vector<std::string>& names);
    std::string WriteForm() const;
    rtl::IPtr<ota::IOTAComponent> Wrap(rtl::TComponent* component);

    rtl::IPtr<TModule> module_;
    std::string fileName_;
    bool modified_ = false;
    bool binary_ = false;
    bool bareStream_ = false;  // binary without the resource header
    std::string loadError_;
    rtl::TFileVersion diskVersion_;  // none while the file could not be read
    rtl::TDfmObject design_;
    std::optional<std::set<std::string>> leadingParts_;
    TDesignClasses designClasses_;  // outlive root_ and the components made of them
    vcl::TForm* root_ = nullptr;
    std::vector<rtl::TComponent*> selection_;
    rtl::IPtr<TFormDesigner> designer_;
    TNotifierList<ota::IOTAFormNotifier> notifiers_;
};

}  // namespace headless
