// The library's project file: binds the add-in's units into libfernhold.so and exports
// the IDE's wizard entry.
#include "addin/FHLibraryUnits.h"
#include "framework/FHExperts.h"

extern "C" bool INITWIZARD0001(ota::IBorlandIDEServices* services, ota::TWizardRegisterProc,
                               ota::TWizardTerminateProc* terminate) {
    return fh::InitWizard(services, fh::ProductUnits, terminate);
}

// Library unload: the unit shut-downs, in reverse order of their start-ups.
__attribute__((destructor)) static void FernholdUnload() { fh::FinalizeUnits(); }
