#include "System.h"

#include <strings.h>
#include <cstdio>

namespace rtl {

std::string TGUID::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", D1, D2, D3, D4[0], D4[1],
                  D4[2], D4[3], D4[4], D4[5], D4[6], D4[7]);
    return buf;
}

bool TClassInfo::InheritsFrom(const TClassInfo* other) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c == other) return true;
    return false;
}

bool TClassInfo::InheritsFrom(std::string_view className) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c->Name.size() == className.size() && strncasecmp(c->Name.data(), className.data(), className.size()) == 0)
            return true;
    return false;
}

// Classes of the class library define one virtual member out of line (here the
// destructor), so their virtual tables live in this library only: an object an add-in
// creates must not point into the add-in's code once the add-in is unloaded.
TObject::~TObject() = default;

const TClassInfo& TObject::StaticClass() {
    static const TClassInfo info{"TObject", nullptr};
    return info;
}

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, void** obj) {
    *obj = nullptr;
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TInterfacedObject::GetInterface(const TGUID& iid, void** obj) { return QueryAs<IInterface>(this, iid, obj); }

int32_t TInterfacedObject::_AddRef() { return ++refCount_; }

int32_t TInterfacedObject::_Release() {
    int32_t n = --refCount_;
    if (n == 0) delete this;
    return n;
}

}  // namespace rtl
