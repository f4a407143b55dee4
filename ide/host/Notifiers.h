// The notifications the IDE sends to the add-in: the base notifier and the IDE, module,
// form and editor notifiers that the add-in implements. The IDE holds one counted
// reference to each notifier it was given, from the Add...Notifier call that returned
// its index until the matching Remove...Notifier, or until the watched object goes
// (the IDE then calls Destroyed and drops its reference; removing that index later
// does nothing). An exception that leaves a notification ends that notifier's work
// only: the IDE catches it, reports its message and goes on notifying the others.
#pragma once

#include <string>

#include "platform/System.h"

namespace rtl {
class TComponent;
enum class TOperation;  // platform/Classes.h: opInsert, opRemove
}  // namespace rtl

namespace ota {

using rtl::IInterface;
using rtl::IPtr;
using rtl::TGUID;

struct IOTAEditView;
struct IOTAProject;

// The live object of a component on a form, as the form designer holds it. The IDE
// owns it; it stays valid while the component is on its form.
using TOTAHandle = rtl::TComponent*;

// The save, destroy and modify notifications every notifier has.
struct IOTANotifier : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{5C3A9E01-7B2D-4F61-9A0E-3D1F6B8C2E41}");
    virtual void AfterSave() = 0;
    virtual void BeforeSave() = 0;
    virtual void Destroyed() = 0;
    virtual void Modified() = 0;
};

// What an IDE file notification announces.
enum TOTAFileNotification : int {
    ofnFileOpening = 0,         // a module's file is about to be opened
    ofnFileOpened = 1,          // a module was opened; it is among the open modules
    ofnFileClosing = 2,         // a module is about to close; it is still open
    ofnDefaultDesktopLoad = 3,  // the default desktop is being loaded
    ofnDefaultDesktopSave = 4,  // the default desktop is being saved
    ofnProjectDesktopLoad = 5,  // a project's desktop file (".dsk") is being loaded
    ofnProjectDesktopSave = 6,  // a project's desktop file is being saved
    ofnPackageInstalled = 7,    // a design-time package was installed
    ofnPackageUninstalled = 8,  // a design-time package was removed
};

// Registered with IOTAServices for the whole run. FileNotification comes once for every
// module the IDE opens or closes, with the module's file name (IOTAModule::GetFileName,
// so the same text at the opening and at the closing), and for every desktop load and
// save, with the desktop file's name; modules opened through IOTAModuleInfo count. Setting
// `cancel` asks the IDE not to do what is announced; it is honoured for ofnFileOpening
// only. BeforeCompile comes before the IDE compiles a project (`cancel` stops the
// compile), AfterCompile after it, with its outcome.
struct IOTAIDENotifier : virtual IOTANotifier {
    static constexpr TGUID IID = TGUID::Parse("{A26E40A5-B548-43A8-991D-1A559699FCA3}");
    virtual void FileNotification(TOTAFileNotification notifyCode, const std::string& fileName, bool& cancel) = 0;
    virtual void BeforeCompile(const IPtr<IOTAProject>& project, bool& cancel) = 0;
    virtual void AfterCompile(bool succeeded) = 0;
};

// Registered with one module (IOTAModule::AddNotifier). CheckOverwrite comes before the
// module is saved under a name whose file exists; False keeps the file. ModuleRenamed
// comes after the module was saved under a new name (the full path). Save notifications
// come around every save, Destroyed when the module closes.
struct IOTAModuleNotifier : virtual IOTANotifier {
    static constexpr TGUID IID = TGUID::Parse("{B946084C-DE17-4738-81C5-C109AE204274}");
    virtual bool CheckOverwrite() = 0;
    virtual void ModuleRenamed(const std::string& newName) = 0;
};

// Registered with one form editor (IOTAFormEditor::AddNotifier). ComponentRenamed comes
// whenever the designer gives a component a name: a component dropped or pasted comes
// with an empty old name, a deleted one with an empty new name. The designer reports
// Modified after each change of the form, and so after the rename notifications of that
// change (first the naming, then Modified). A rename made from inside Modified is
// reported at once, before the call that made it returns. FormActivated comes when the
// form is brought to the front, FormSaving before the form file is written.
struct IOTAFormNotifier : virtual IOTANotifier {
    static constexpr TGUID IID = TGUID::Parse("{6910E467-9BA3-4C02-A601-079731573020}");
    virtual void FormActivated() = 0;
    virtual void FormSaving() = 0;
    virtual void ComponentRenamed(TOTAHandle componentHandle, const std::string& oldName,
                                  const std::string& newName) = 0;
};

// Registered with one source editor (IOTASourceEditor::AddNotifier). ViewNotification
// comes with opInsert after a view of the buffer was created (its edit window exists) and
// with opRemove before one is destroyed; ViewActivated when a view comes to the front.
struct IOTAEditorNotifier : virtual IOTANotifier {
    static constexpr TGUID IID = TGUID::Parse("{6780817E-F34F-4D17-8D55-88C7A3E620EF}");
    virtual void ViewNotification(const IPtr<IOTAEditView>& view, rtl::TOperation operation) = 0;
    virtual void ViewActivated(const IPtr<IOTAEditView>& view) = 0;
};

}  // namespace ota
