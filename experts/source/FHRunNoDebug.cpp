/*
 * Brings the IDE's current project up to date and starts its executable through the shell. The
 * action's update handler enables the command for a .dpr project, and its execute handler calls
 * Run, which gets the path from ProgramFileName. Run works in a fixed order of build, options,
 * path, existence check and start, and returns at the first step it cannot complete.
 */
#include "experts/source/FHRunNoDebug.h"

#include "ide/FHOTALib.h"
#include "platform/ActnList.h"
#include "platform/SysUtils.h"
#include "platform/Windows.h"

namespace fh {

std::string ProgramFileName(const std::string& projectFile, const std::string& outputDir) {
    if (rtl::Trim(outputDir).empty()) return rtl::ChangeFileExt(projectFile, ".exe");
    std::string dir = outputDir;
    // The project's options are written with "\"; the file system here takes "/".
    for (char& c : dir)
        if (c == '\\') c = '/';
    // A blank folder has already returned, so there is a first character to test. For
    // /work/app/Demo.dpr and "..\bin" this gives /work/app/../bin, and the result is
    // /work/bin/Demo.exe.
    if (dir[0] != '/') dir = rtl::ExtractFilePath(projectFile) + dir;
    dir = rtl::ExpandFileName(rtl::IncludeTrailingPathDelimiter(dir));
    return rtl::IncludeTrailingPathDelimiter(dir) + rtl::ChangeFileExt(rtl::ExtractFileName(projectFile), ".exe");
}

TFHRunNoDebugExpert::TFHRunNoDebugExpert() {
    FAction->SetCaption("Run Without Debugging");
    FAction->SetName("RunNoDebugAction");
    FAction->SetHint("Run Without Debugging Expert");
    FAction->OnExecute = rtl::TNotifyEvent::Bind<&TFHRunNoDebugExpert::ActionExecute>(this);
    FAction->OnUpdate = rtl::TNotifyEvent::Bind<&TFHRunNoDebugExpert::ActionUpdate>(this);
}

TFHRunNoDebugExpert::~TFHRunNoDebugExpert() = default;

void TFHRunNoDebugExpert::ActionExecute(rtl::TObject*) { Run(); }

void TFHRunNoDebugExpert::ActionUpdate(rtl::TObject*) { FAction->SetEnabled(CanRun()); }

bool TFHRunNoDebugExpert::CanRun() {
    rtl::IPtr<ota::IOTAProject> project = GetCurrentProject();
    return project && rtl::SameText(rtl::ExtractFileExt(project->GetFileName()), ".dpr");
}

void TFHRunNoDebugExpert::Run() {
    rtl::IPtr<ota::IOTAProject> project = GetCurrentProject();
    if (!project) return;
    const std::string projectFile = project->GetFileName();
    rtl::IPtr<ota::IOTAProjectBuilder> builder = project->GetProjectBuilder();
    // BuildProject is called only when the builder reports that a build is due. Its false result
    // ends the run, so an executable left from an earlier build is not started in place of the one
    // that failed.
    if (builder->GetShouldBuild() && !builder->BuildProject(ota::cmOTAMake, false)) return;
    rtl::IPtr<ota::IOTAProjectOptions> options = project->GetProjectOptions();
    const std::string program = ProgramFileName(projectFile, options->GetOptionValue("OutputDir"));
    const std::string params = options->GetOptionValue("RunParams");
    if (!rtl::FileExists(program)) return;
    // The working folder stays the IDE's own; a failed start shows nothing.
    win::ShellExecute("open", program, params, "", win::SW_SHOWNORMAL);
}

void FHRunNoDebugInitialization() {
    rtl::IPtr<rtl::IInterface> expert(static_cast<IFHEWizard*>(new TFHRunNoDebugExpert()));
    RegisterExpert(expert);
}

void FHRunNoDebugFinalization() {}

}  // namespace fh
