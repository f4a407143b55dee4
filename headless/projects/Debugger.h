// The debugger services of the headless IDE: the source breakpoints, in the order they
// were set. There is no debugger run; breakpoints are set by the host and read by the
// add-in.
#pragma once

#include <string>
#include <vector>

#include "ide/host/ToolsAPI.h"

namespace headless {

class TDebuggerServices : public rtl::TInterfacedObject, public virtual ota::IOTADebuggerServices {
    FH_CLASSINFO(TDebuggerServices, rtl::TInterfacedObject)
public:
    int GetSourceBkptCount() override { return static_cast<int>(breakpoints_.size()); }
    rtl::IPtr<ota::IOTASourceBreakpoint> GetSourceBkpt(int index) override;
    rtl::IPtr<ota::IOTASourceBreakpoint> NewSourceBreakpoint(const std::string& fileName, int32_t lineNumber) override;
    // Removes the breakpoint on that line of that file; false when there is none.
    bool DeleteSourceBreakpoint(const std::string& fileName, int32_t lineNumber);

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    std::vector<rtl::IPtr<ota::IOTASourceBreakpoint>> breakpoints_;
};

}  // namespace headless
