/*
 * Defines the shared services reference, which is null until something assigns it.
 */
#include "ide/IDEServices.h"

namespace fh {

rtl::IPtr<ota::IBorlandIDEServices> BorlandIDEServices;

}  // namespace fh
