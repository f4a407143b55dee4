// TNotifierObject: the reference-counted base of wizards and notifiers, whose save,
// destroy and modify notifications do nothing.
#pragma once

#include "ide/host/ToolsAPI.h"

namespace ota {

class TNotifierObject : public rtl::TInterfacedObject, public virtual IOTANotifier {
    FH_CLASSINFO(TNotifierObject, rtl::TInterfacedObject)
public:
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}

protected:
    bool GetInterface(const TGUID& iid, void** obj) override {
        return rtl::QueryAs<IOTANotifier>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
    }
};

}  // namespace ota
