// The headless IDE's installed design-time packages and the component classes each one
// registers (the IDE's component palette).
#pragma once

#include <string>
#include <vector>

#include "ide/host/ToolsAPI.h"

namespace headless {

struct TInstalledPackage {
    std::string FileName;
    std::vector<std::string> Components;
};

// The packages of an installed IDE, in the IDE's order, with their components in
// registration order: by default the component catalogue's
// (headless/designer/Catalogue.h), whose classes the IDE thereby loads when it starts.
class TPackageServices : public rtl::TInterfacedObject, public virtual ota::IOTAPackageServices {
    FH_CLASSINFO(TPackageServices, rtl::TInterfacedObject)
public:
    TPackageServices();
    explicit TPackageServices(std::vector<TInstalledPackage> packages) : packages_(std::move(packages)) {}

    int GetPackageCount() override { return static_cast<int>(packages_.size()); }
    int GetComponentCount(int packageIndex) override;                             // 0 outside the list
    std::string GetComponentName(int packageIndex, int componentIndex) override;  // EListError outside
    const std::vector<TInstalledPackage>& Packages() const { return packages_; }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    std::vector<TInstalledPackage> packages_;
};

}  // namespace headless
