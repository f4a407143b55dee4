// HtmlHlp: opens topics of the add-in's help file through the system's HTML Help
// control, which the add-in locates through the control's class id in the registry and
// loads itself on the first help request. Once loaded, the control stays loaded for
// the life of the process.
#pragma once

#include <cstdint>
#include <string>

namespace fh {

// The control's entry points, as the system's HTML Help control exports them.
using HWND = uintptr_t;
using DWORD_PTR = uintptr_t;
using THtmlHelpA = HWND (*)(HWND caller, const char* file, unsigned command, DWORD_PTR data);
using THtmlHelpW = HWND (*)(HWND caller, const char16_t* file, unsigned command, DWORD_PTR data);

inline constexpr unsigned HH_DISPLAY_TOPIC = 0x0000;
inline constexpr unsigned HH_HELP_CONTEXT = 0x000F;
inline constexpr unsigned HH_CLOSE_ALL = 0x0012;

// Below HKEY_CLASSES_ROOT: the key whose default value is the control library's path.
inline constexpr const char* HtmlHelpServerKey = "CLSID\\{adb880a6-d8ff-11cf-9377-00aa003b7a11}\\InprocServer32";

// What ShowHelp says when the help control cannot be bound.
inline constexpr const char* HelpViewerNotAvailable = "The help viewer is not available.";

// Opens help topic `context` of the add-in's help file. When the control cannot be
// bound (not registered, its file missing, or an entry point missing) nothing is
// called and the user is told that the help viewer is not available.
void ShowHelp(int context);
// Binds the control: true when it is (or already was) loaded with both entry points.
bool LoadHtmlHelp();
// Closes every help window and unbinds the control; false when freeing it failed.
bool UnloadHtmlHelp();
// Whether the control is bound.
bool HtmlHelpLoaded();

// "Help/FHHelp.chm" in the folder of the add-in library's own module file.
std::string HelpFileName();

}  // namespace fh
