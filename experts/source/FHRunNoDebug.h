// FHRunNoDebug: running without debugging. Brings the current project up to date through
// the IDE's project builder and starts its program as an ordinary process, outside the
// debugger, with the project's run parameters. Every failure is silent: a failed build, a
// missing program and a failed start leave the IDE as it was.
#pragma once

#include <string>

#include "framework/FHExpert.h"

namespace fh {

// The program a project builds: the project file with ".exe" when `outputDir` is blank,
// else the project's name with ".exe" in that folder. "\" and "/" both separate folders;
// a relative folder is the project's, as the compiler takes it, not the process's
// current one (which could hold another program of the same name).
std::string ProgramFileName(const std::string& projectFile, const std::string& outputDir);

class TFHRunNoDebugExpert : public TCustomFHExpert {
    FH_CLASSINFO(TFHRunNoDebugExpert, TCustomFHExpert)
public:
    TFHRunNoDebugExpert();
    ~TFHRunNoDebugExpert() override;

    std::string GetSectionName() override { return "RunNoDebugExpert"; }
    std::string GetIDString() override { return "Fernhold.RunNoDebugExpert"; }
    std::string GetName() override { return "RunNoDebug Expert"; }
    std::string GetIconName() override { return "IDI_RUN"; }

    // True when there is a current project and it is a program (".dpr", letter case
    // ignored).
    bool CanRun();
    // Builds the current project when it needs it, then starts its program through the
    // shell's "open" with "RunParams" as its parameters, in the current folder.
    void Run();

private:
    void ActionExecute(rtl::TObject* sender);
    void ActionUpdate(rtl::TObject* sender);
};

// Unit start-up and shut-down: the expert is created and registered.
void FHRunNoDebugInitialization();
void FHRunNoDebugFinalization();

}  // namespace fh
