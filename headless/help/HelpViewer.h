// HelpViewer: the headless IDE's HTML Help control. The IDE registers it under the
// control's class id in the registry (as the system's control is registered), so that
// add-ins find and load it as they would the system's; the control itself is the small
// library libfh_htmlhelp.so next to the IDE's program, exporting HtmlHelpA and
// HtmlHelpW. Opening a topic reads the compiled help file and shows the topic's text
// through the UI driver.
#pragma once

#include <cstdint>
#include <string>

namespace headless {

// Below HKEY_CLASSES_ROOT: the control's server key; its default value is the library path.
inline constexpr const char* HtmlHelpServerKey = "CLSID\\{adb880a6-d8ff-11cf-9377-00aa003b7a11}\\InprocServer32";

// The control library next to the running program.
std::string HelpControlPath();
// Registers the control at `path` in the installed registry; false (and nothing
// written) when there is no such file or the registry takes no writes.
bool RegisterHelpControl(const std::string& path = HelpControlPath());

// The control's commands (the system's values).
inline constexpr unsigned HH_HELP_CONTEXT = 0x000F;
inline constexpr unsigned HH_CLOSE_ALL = 0x0012;

// One call of the control: HH_HELP_CONTEXT shows the topic that context number `data`
// maps to in the help file, as its title followed by its text, and answers a window
// number; a file that cannot be read or a number without topic is reported through
// the UI driver and answers 0. HH_CLOSE_ALL closes nothing (topics are not kept open)
// and answers 0; other commands answer 0.
uintptr_t HtmlHelpCall(const std::string& file, unsigned command, uintptr_t data);

}  // namespace headless
