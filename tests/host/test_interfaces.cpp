// The host interfaces as a whole: QueryInterface answers by IID alone, so two interfaces
// with one IID (a copied GUID, or an interface that forgot its own and inherits its
// parent's) would hand out the wrong interface. Every interface must also be abstract,
// and derive virtually from its parent, so that an object implementing several of them
// has one IInterface (one count, one QueryInterface).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "ide/host/ToolsAPI.h"

namespace {

using namespace ota;

// Each interface with its direct parent.
template <class Intf, class Parent>
struct Entry {
    using Type = Intf;
    using Base = Parent;
};

using AllInterfaces = std::tuple<
    Entry<IOTANotifier, IInterface>, Entry<IOTAIDENotifier, IOTANotifier>, Entry<IOTAModuleNotifier, IOTANotifier>,
    Entry<IOTAFormNotifier, IOTANotifier>, Entry<IOTAEditorNotifier, IOTANotifier>, Entry<IOTAEditReader, IInterface>,
    Entry<IOTAEditWriter, IInterface>, Entry<IOTAEditPosition, IInterface>, Entry<IOTAEditBlock, IInterface>,
    Entry<IOTAEditActions, IInterface>, Entry<IOTAEditView, IInterface>, Entry<IOTAEditor, IInterface>,
    Entry<IOTASourceEditor, IOTAEditor>, Entry<IOTAComponent, IInterface>, Entry<IFormDesigner, IInterface>,
    Entry<IOTAFormEditor, IOTAEditor>, Entry<INTAFormEditor, IInterface>, Entry<IOTAModule, IInterface>,
    Entry<IOTAModuleInfo, IInterface>, Entry<IOTAProjectOptions, IInterface>, Entry<IOTAProjectBuilder, IInterface>,
    Entry<IOTAProject, IOTAModule>, Entry<IOTAProjectGroup, IOTAModule>, Entry<IOTAModuleServices, IInterface>,
    Entry<IOTAActionServices, IInterface>, Entry<IOTAWizard, IOTANotifier>, Entry<IOTAWizardServices, IInterface>,
    Entry<IBorlandIDEServices, IInterface>, Entry<IOTAServices, IInterface>, Entry<INTAServices, IInterface>,
    Entry<IOTAEditorServices, IInterface>, Entry<IOTAPackageServices, IInterface>,
    Entry<IOTASourceBreakpoint, IInterface>, Entry<IOTADebuggerServices, IInterface>, Entry<IToolServices, IInterface>>;

// A virtual base cannot be cast down to with static_cast; a plain base can.
template <class Derived, class Base>
concept DownCastable = requires(Base* b) {
    static_cast<Derived*>(b);
};

template <class E>
constexpr bool WellFormed() {
    using T = typename E::Type;
    using P = typename E::Base;
    static_assert(std::is_abstract_v<T>, "a host interface must be abstract");
    static_assert(std::is_base_of_v<P, T>, "wrong parent in the table");
    static_assert(!DownCastable<T, P>, "a host interface must derive virtually from its parent");
    return true;
}

template <class... E>
constexpr bool AllWellFormed(std::tuple<E...>*) {
    return (WellFormed<E>() && ...);
}
static_assert(AllWellFormed(static_cast<AllInterfaces*>(nullptr)));

template <class... E>
std::vector<std::pair<std::string, TGUID>> CollectIIDs(std::tuple<E...>*) {
    return {{typeid(typename E::Type).name(), E::Type::IID}...};
}

TEST(HostInterfaces, EveryIIDIsDistinct) {
    auto iids = CollectIIDs(static_cast<AllInterfaces*>(nullptr));
    iids.emplace_back("IInterface", IInterface::IID);
    std::set<std::string> seen;
    for (const auto& [name, iid] : iids)
        EXPECT_TRUE(seen.insert(iid.ToString()).second) << name << " repeats " << iid.ToString();
}

// An interface left out of the table above would escape both checks: the table must
// have one entry per identifier declared in the host headers.
TEST(HostInterfaces, TableCoversEveryHostInterface) {
    size_t declared = 0;
    for (const auto& file : std::filesystem::directory_iterator(FH_SOURCE_DIR "/ide/host")) {
        if (file.path().extension() != ".h") continue;
        std::ifstream in(file.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (size_t at = s.find("IID = TGUID::Parse("); at != std::string::npos;
             at = s.find("IID = TGUID::Parse(", at + 1))
            ++declared;
    }
    EXPECT_EQ(declared, std::tuple_size_v<AllInterfaces>);
}

}  // namespace
