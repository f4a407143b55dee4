/*
 * Keeps a list of source breakpoints, each a file name and a line in a reference-counted object.
 * Setting and deleting both expand the file name first and then compare it without regard to
 * letter case, so a relative and a full path to one file meet the same entry.
 */
#include "headless/projects/Debugger.h"

#include "platform/SysUtils.h"

namespace headless {

namespace {

class TSourceBreakpoint : public rtl::TInterfacedObject, public virtual ota::IOTASourceBreakpoint {
public:
    TSourceBreakpoint(std::string fileName, int32_t line) : fileName_(std::move(fileName)), line_(line) {}
    std::string GetFileName() override { return fileName_; }
    int32_t GetLineNumber() override { return line_; }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTASourceBreakpoint>(this, iid, obj) ||
               rtl::TInterfacedObject::GetInterface(iid, obj);
    }

private:
    std::string fileName_;
    int32_t line_;
};

}  // namespace

bool TDebuggerServices::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTADebuggerServices>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
}

rtl::IPtr<ota::IOTASourceBreakpoint> TDebuggerServices::GetSourceBkpt(int index) {
    // Valid indexes run from 0 to the count less one, so an empty list refuses even 0.
    if (index < 0 || index >= GetSourceBkptCount()) throw rtl::EListError::IndexOutOfBounds(index);
    return breakpoints_[static_cast<size_t>(index)];
}

rtl::IPtr<ota::IOTASourceBreakpoint> TDebuggerServices::NewSourceBreakpoint(const std::string& fileName,
                                                                            int32_t lineNumber) {
    std::string full = rtl::ExpandFileName(fileName);
    // A second request for the same file and line hands back the existing object, so the list
    // holds no duplicates.
    for (const auto& b : breakpoints_)
        if (rtl::SameText(b->GetFileName(), full) && b->GetLineNumber() == lineNumber) return b;
    breakpoints_.emplace_back(new TSourceBreakpoint(full, lineNumber));
    return breakpoints_.back();
}

bool TDebuggerServices::DeleteSourceBreakpoint(const std::string& fileName, int32_t lineNumber) {
    std::string full = rtl::ExpandFileName(fileName);
    // Drops the list's own reference; a caller still holding the breakpoint can go on reading it.
    // Later entries move down, so their indexes change.
    return std::erase_if(breakpoints_, [&](const rtl::IPtr<ota::IOTASourceBreakpoint>& b) {
               return rtl::SameText(b->GetFileName(), full) && b->GetLineNumber() == lineNumber;
           }) > 0;
}

}  // namespace headless
