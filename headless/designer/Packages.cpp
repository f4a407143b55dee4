/*
 * Answers index queries from its own vector of packages, filled at construction from the standard
 * component catalogue or from a given list; the name query relies on the count query for its
 * bounds check.
 */
#include "headless/designer/Packages.h"

#include "headless/designer/Catalogue.h"
#include "platform/SysUtils.h"

namespace headless {

TPackageServices::TPackageServices() : packages_(TComponentCatalogue::Standard().Packages()) {}

int TPackageServices::GetComponentCount(int packageIndex) {
    if (packageIndex < 0 || packageIndex >= GetPackageCount()) return 0;
    return static_cast<int>(packages_[static_cast<size_t>(packageIndex)].Components.size());
}

std::string TPackageServices::GetComponentName(int packageIndex, int componentIndex) {
    // A bad package index counts as 0 components, so this one test rejects it as well, before
    // packages_ is indexed.
    if (componentIndex < 0 || componentIndex >= GetComponentCount(packageIndex))
        throw rtl::EListError::IndexOutOfBounds(componentIndex);
    return packages_[static_cast<size_t>(packageIndex)].Components[static_cast<size_t>(componentIndex)];
}

bool TPackageServices::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAPackageServices>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
}

}  // namespace headless
