// The headless IDE's modules, editors, views and projects.
#pragma once

#include "ide/host/ToolsAPI.h"

namespace headless {

class THeadlessIDE;

// The module services of the headless IDE; registers the services it offers with the
// IDE's services object when it is created.
class TModuleServices : public rtl::TInterfacedObject {
public:
    explicit TModuleServices(THeadlessIDE& ide) : ide_(ide) {}
    // Closes every open module without saving (the IDE is going).
    void CloseAll() {}

private:
    THeadlessIDE& ide_;
};

}  // namespace headless
