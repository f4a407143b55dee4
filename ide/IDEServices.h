// The IDE's services object as the wizard entry received it, and typed access to the
// services it offers.
#pragma once

#include <string>

#include "ide/host/ToolsAPI.h"
#include "platform/SysUtils.h"

namespace fh {

// Set by the wizard entry before any unit start-up runs, cleared when the library
// shuts down; the start-ups' notifier registrations reach the IDE through it.
extern rtl::IPtr<ota::IBorlandIDEServices> BorlandIDEServices;

// The service T of the IDE services object; raises when the IDE does not offer it.
template <class T>
rtl::IPtr<T> IDEServices() {
    rtl::IPtr<T> service;
    if (!rtl::Supports(BorlandIDEServices, service))
        throw rtl::Exception("The IDE does not offer the service " + T::IID.ToString());
    return service;
}

}  // namespace fh
