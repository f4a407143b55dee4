// The add-in's framework units followed by a unit of probe experts (see ProbeExperts.h), bound
// into libfernhold_testkit.so for the integration tests. FH_TESTKIT_FAIL=startup makes
// the probe unit's start-up fail after it registered its first expert.
#include <array>

#include "addin/FHLibraryUnits.h"
#include "framework/FHExperts.h"
#include "tests/testkit/ProbeExperts.h"

namespace {

using namespace probes;

template <class T, class... A>
void Register(void (*registration)(const rtl::IPtr<rtl::IInterface>&), A&&... args) {
    // As every expert unit does: a counted reference for the registration, dropped after.
    rtl::IPtr<rtl::IInterface> expert(static_cast<fh::IFHEWizard*>(new T(std::forward<A>(args)...)));
    registration(expert);
}

void ProbeInitialization() {
    Register<TProbeExpert>(&fh::RegisterExpert, "Probe One", "ProbeOne", "ProbeOneAction", "IDI_QUOTED");
    if (FailAt("startup")) throw rtl::Exception("probe unit start-up failed");
    Register<TProbeExpert>(&fh::RegisterExpert, "Probe Two", "ProbeTwo", "ProbeTwoAction", "");
    Register<TProbePlainExpert>(&fh::RegisterExpert);
    // Same name as the first: dropped. Differs only in letter case: a different expert.
    Register<TProbeExpert>(&fh::RegisterExpert, "Probe One", "ProbeOneCopy", "ProbeOneCopyAction", "");
    Register<TProbeExpert>(&fh::RegisterExpert, "probe one", "ProbeLower", "ProbeLowerAction", "");
    Register<TProbeEnhExpert>(&fh::RegisterEnhExpert);
    Register<TProbeEnhExpert>(&fh::RegisterEnhExpert, "ProbeEnhTwo", "Probe Enhancement Two", "Probe Two");
}

void ProbeFinalization() { Note("probe unit shut down"); }

constexpr fh::TUnitEntry ProbeUnits[] = {{"FHProbeExperts", &ProbeInitialization, &ProbeFinalization}};
// The framework's units with the probe experts in place of the product's experts.
constexpr auto Units = fh::JoinUnits(fh::FrameworkUnits, ProbeUnits);

}  // namespace

extern "C" bool INITWIZARD0001(ota::IBorlandIDEServices* services, ota::TWizardRegisterProc,
                               ota::TWizardTerminateProc* terminate) {
    return fh::InitWizard(services, Units, terminate);
}

__attribute__((destructor)) static void TestKitUnload() { fh::FinalizeUnits(); }
