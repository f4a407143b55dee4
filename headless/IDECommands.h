// The IDE's own commands behind the actions of its main action list: the editing
// commands on the page in front (undo, redo, cut, copy, paste, delete, select all), the
// file commands (save, save all with the project desktop, close) and the switch between
// a form and its unit.
#pragma once

#include <utility>
#include <vector>

#include "platform/Classes.h"
#include "platform/Events.h"

namespace vcl {
class TAction;
}

namespace headless {

class THeadlessIDE;
class TEditView;

class TIDECommands {
public:
    // Binds the commands to the IDE's actions; the destructor lets them go again.
    explicit TIDECommands(THeadlessIDE& ide);
    ~TIDECommands();
    TIDECommands(const TIDECommands&) = delete;
    TIDECommands& operator=(const TIDECommands&) = delete;

private:
    // Each action's name with the command behind it.
    std::vector<std::pair<const char*, rtl::TNotifyEvent>> Commands();
    vcl::TAction* Find(const char* name) const;
    // The page in front when a unit (not a form) is in front; nil otherwise.
    TEditView* FrontPage() const;
    void Undo(rtl::TObject*);
    void Redo(rtl::TObject*);
    void Cut(rtl::TObject*);
    void Copy(rtl::TObject*);
    void Paste(rtl::TObject*);
    void Delete(rtl::TObject*);
    void SelectAll(rtl::TObject*);
    void Save(rtl::TObject*);
    void SaveAll(rtl::TObject*);
    void Close(rtl::TObject*);
    void ToggleForm(rtl::TObject*);

    THeadlessIDE& ide_;
};

}  // namespace headless
