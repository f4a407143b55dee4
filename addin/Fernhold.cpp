#include "ide/host/ToolsAPI.h"
extern "C" bool INITWIZARD0001(ota::IBorlandIDEServices*, ota::TWizardRegisterProc, ota::TWizardTerminateProc*) {
    return false;
}
