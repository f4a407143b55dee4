// fernhold config: the add-in's settings in the settings store.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/Cli.h"
#include "headless/HeadlessIDE.h"
#include "headless/RegFile.h"
#include "platform/Menus.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

namespace app {

namespace {

std::string RootKey() { return std::string(headless::THeadlessIDE::BaseRegistryKey) + "\\Fernhold"; }

std::string ValueText(const vcl::TRegValue& v) {
    switch (v.Type) {
        case vcl::rdString:
        case vcl::rdExpandString:
            return v.Text;
        case vcl::rdInteger:
            return std::to_string(v.Dword);
        case vcl::rdMultiString: {
            std::string s;
            for (size_t i = 0; i < v.Strings.size(); ++i) s += (i ? "\n" : "") + v.Strings[i];
            return s;
        }
        default: {
            std::string s;
            static const char* hex = "0123456789abcdef";
            for (unsigned char c : v.Bytes) {
                if (!s.empty()) s += ',';
                s += hex[c >> 4];
                s += hex[c & 15];
            }
            return s;
        }
    }
}

void ListKey(vcl::TRegistryStore& store, const std::string& key, const std::string& label, std::ostream& out) {
    auto names = store.GetValueNames(vcl::HKEY_CURRENT_USER, key);
    if (!names.empty() && !label.empty()) out << "[" << label << "]\n";
    for (const std::string& name : names)
        if (auto v = store.ReadValue(vcl::HKEY_CURRENT_USER, key, name))
            out << (name.empty() ? "@" : name) << "=" << ForTerminal(ValueText(*v)) << "\n";
    for (const std::string& sub : store.GetKeyNames(vcl::HKEY_CURRENT_USER, key))
        ListKey(store, key + "\\" + sub, label.empty() ? sub : label + "\\" + sub, out);
}

std::string ReadInput(const std::string& file) {
    if (file == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError{"cannot read " + file};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A "ShortCut" may be given in its text form ("Ctrl+Alt+Q") and is stored as its code.
std::string StoredForm(const std::string& name, const std::string& value) {
    int number = 0;
    if (!rtl::SameText(name, "ShortCut") || rtl::TryStrToInt(value, number)) return value;
    vcl::TShortCut code = vcl::TextToShortCut(value);
    if (code == 0 && !rtl::SameText(value, "None") && !value.empty())
        throw UsageError{"'" + value + "' is not a shortcut (write it as Ctrl+Alt+Q, F9, ... or None)"};
    return std::to_string(code);
}

int RunConfig(const Args& args) {
    const auto& p = args.Positional();
    if (p.empty()) throw UsageError{"missing action: list, get, set, import or export"};
    const std::string& action = p[0];
    auto store = OpenStore(args);
    vcl::TInstalledRegistryStore installed(*store);
    const std::string root = RootKey();

    if (action == "list") {
        args.ExpectPositional(1, 2);
        std::string key = p.size() > 1 ? root + "\\" + p[1] : root;
        if (!store->KeyExists(vcl::HKEY_CURRENT_USER, key)) {
            if (p.size() > 1) {
                std::cerr << "fernhold config: no section " << p[1] << "\n";
                return ExitFindings;
            }
            return ExitOk;  // nothing stored yet
        }
        ListKey(*store, key, p.size() > 1 ? p[1] : "", std::cout);
        return ExitOk;
    }
    if (action == "get") {
        args.ExpectPositional(3, 3);
        auto v = store->ReadValue(vcl::HKEY_CURRENT_USER, root + "\\" + p[1], p[2]);
        if (!v) {
            std::cerr << "fernhold config: " << p[1] << "\\" << p[2] << " is not set\n";
            return ExitFindings;
        }
        std::cout << ForTerminal(ValueText(*v)) << "\n";
        return ExitOk;
    }
    if (action == "set") {
        args.ExpectPositional(4, 4);
        // Written as the add-in's own accessor writes its values: as text.
        std::string value = StoredForm(p[2], p[3]);
        vcl::TRegIniFile ini(root + "\\");
        ini.WriteString(p[1], p[2], value);
        return ExitOk;
    }
    if (action == "export") {
        args.ExpectPositional(1, 2);
        std::string text = store->KeyExists(vcl::HKEY_CURRENT_USER, root)
                               ? headless::ExportRegFile(*store, vcl::HKEY_CURRENT_USER, root)
                               : std::string("REGEDIT4\r\n\r\n");
        if (p.size() < 2 || p[1] == "-") {
            std::cout << text;
        } else {
            rtl::WriteFileAtomic(p[1], text);
        }
        return ExitOk;
    }
    if (action == "import") {
        args.ExpectPositional(2, 2);
        std::string text = ReadInput(p[1]);
        try {
            headless::ImportRegFile(*store, text);
        } catch (const rtl::Exception& e) {
            throw UsageError{p[1] + ": " + e.Message()};
        }
        return ExitOk;
    }
    throw UsageError{"unknown action '" + action + "': use list, get, set, import or export"};
}

}  // namespace

Command ConfigCommand() {
    return {"config",
            "read and write the add-in's settings",
            "Usage: fernhold config list [SECTION] [--registry PATH]\n"
            "       fernhold config get SECTION NAME [--registry PATH]\n"
            "       fernhold config set SECTION NAME VALUE [--registry PATH]\n"
            "       fernhold config export [FILE.reg|-] [--registry PATH]\n"
            "       fernhold config import FILE.reg|- [--registry PATH]\n"
            "\n"
            "The settings live below HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0\\Fernhold,\n"
            "one section per expert (for example QuotedStrExpert with Active and ShortCut).\n"
            "\n"
            "  list     every value, section by section (or one section)\n"
            "  get      one value; exit status 1 when it is not set\n"
            "  set      one value, stored as text as the add-in stores it; a ShortCut may be\n"
            "           given in its text form (Ctrl+Alt+Q, F9, None)\n"
            "  export   the settings as .reg text (REGEDIT4), to FILE or standard output\n"
            "  import   .reg text from FILE or standard input; text with an error changes nothing\n"
            "\n"
            "  --registry PATH   settings store to use (default: the user's own)\n",
            {"registry"},
            {},
            RunConfig};
}

}  // namespace app
