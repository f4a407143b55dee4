#include "framework/HtmlHlp.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/Dialogs.h"
#include "platform/Registry.h"

namespace fh {

namespace {

void* HtmlHelpLibrary = nullptr;
THtmlHelpA HtmlHelpAEntry = nullptr;
THtmlHelpW HtmlHelpWEntry = nullptr;
// The entry used for calls: the ANSI one.
THtmlHelpA HtmlHelpEntry = nullptr;

// The control's library path from its class-id key, or "" when it is not registered.
std::string RegisteredControlPath() {
    try {
        vcl::TRegistry reg;
        reg.SetRootKey(vcl::HKEY_CLASSES_ROOT);
        if (!reg.OpenKeyReadOnly(HtmlHelpServerKey) || !reg.ValueExists("")) return "";
        return reg.ReadString("");
    } catch (const rtl::ERegistryException&) {
        return "";  // no registry, or a default value that is no path
    }
}

// The file of the module that holds the add-in's code (the add-in library, or the
// program it is linked into).
std::string OwnModuleFileName() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&HelpFileName), &info) && info.dli_fname && *info.dli_fname)
        return info.dli_fname;
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

std::string HelpFileName() {
    std::string module = OwnModuleFileName();
    // The folder, with its trailing separator, then the help file's place below it
    // ("Help\FHHelp.chm", written with this system's separator).
    std::string folder = module.substr(0, module.rfind('/') + 1);
    return folder + "Help/FHHelp.chm";
}

bool HtmlHelpLoaded() { return HtmlHelpLibrary != nullptr; }

bool LoadHtmlHelp() {
    if (HtmlHelpLibrary) return true;
    std::string path = RegisteredControlPath();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return false;
    HtmlHelpLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!HtmlHelpLibrary) return false;
    HtmlHelpAEntry = reinterpret_cast<THtmlHelpA>(dlsym(HtmlHelpLibrary, "HtmlHelpA"));
    HtmlHelpWEntry = reinterpret_cast<THtmlHelpW>(dlsym(HtmlHelpLibrary, "HtmlHelpW"));
    HtmlHelpEntry = reinterpret_cast<THtmlHelpA>(dlsym(HtmlHelpLibrary, "HtmlHelpA"));
    if (HtmlHelpAEntry && HtmlHelpWEntry) return true;
    UnloadHtmlHelp();
    return false;
}

bool UnloadHtmlHelp() {
    if (!HtmlHelpLibrary) return true;
    if (HtmlHelpEntry) HtmlHelpEntry(0, nullptr, HH_CLOSE_ALL, 0);
    bool freed = dlclose(HtmlHelpLibrary) == 0;
    HtmlHelpLibrary = nullptr;
    HtmlHelpAEntry = nullptr;
    HtmlHelpWEntry = nullptr;
    HtmlHelpEntry = nullptr;
    return freed;
}

void ShowHelp(int context) {
    if (!HtmlHelpLibrary) LoadHtmlHelp();
    // A control that did not bind has no entry to call.
    if (!HtmlHelpEntry) {
        vcl::ShowMessage(HelpViewerNotAvailable);
        return;
    }
    std::string file = HelpFileName();
    HtmlHelpEntry(0, file.c_str(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(static_cast<uint32_t>(context)));
}

}  // namespace fh
