/*
 * Finds and registers the help control's library and carries out the control's calls. Registration
 * only stores a path in the registry. HtmlHelpCall works independently of it: it reads the help
 * file anew for each context request through TChmFile and shows the outcome as a message.
 */
#include "headless/help/HelpViewer.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "headless/help/ChmReader.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"

namespace headless {

std::string HelpControlPath() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the path is built from the count n; if it fails, the
    // current folder is used.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::filesystem::path folder = n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path()
                                         : std::filesystem::path(".");
    // Beside the program, or, installed, in the library folder beside the add-in.
    const std::filesystem::path installed = folder / ".." / "lib" / "fernhold" / "libfh_htmlhelp.so";
    std::error_code ec;
    // When neither library exists the path beside the program is still returned, and
    // RegisterHelpControl then refuses it.
    if (!std::filesystem::exists(folder / "libfh_htmlhelp.so", ec) && std::filesystem::exists(installed, ec))
        return installed.lexically_normal().string();
    return (folder / "libfh_htmlhelp.so").string();
}

bool RegisterHelpControl(const std::string& path) {
    std::error_code ec;
    // Checked before OpenKey, which may create the key, so a missing library leaves no key behind.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    try {
        vcl::TRegistry reg;
        reg.SetRootKey(vcl::HKEY_CLASSES_ROOT);
        if (!reg.OpenKey(HtmlHelpServerKey, true)) return false;
        reg.WriteString("", path);
        return true;
    } catch (const rtl::ERegistryException&) {
        return false;  // a store that takes no writes: the IDE runs without its help control
    }
}

uintptr_t HtmlHelpCall(const std::string& file, unsigned command, uintptr_t data) {
    if (command != HH_HELP_CONTEXT) return 0;
    uint32_t context = static_cast<uint32_t>(data);
    try {
        TChmFile chm = TChmFile::Open(file);
        std::optional<std::string> topic = chm.ContextTopic(context);
        // A number without a topic and a topic without an entry both leave html empty and share
        // one message.
        std::optional<std::string> html = topic ? chm.Read(*topic) : std::nullopt;
        if (!html) {
            vcl::ShowMessage("The help file " + file + " has no topic for context " + std::to_string(context) + ".");
            return 0;
        }
        std::string title = HtmlTitle(*html);
        std::string text = HtmlToText(*html);
        vcl::ShowMessage(title.empty() ? text : title + "\n\n" + text);
        return 1;
    } catch (const EChmError& e) {
        vcl::ShowMessage(e.Message());
        return 0;
    }
}

}  // namespace headless
