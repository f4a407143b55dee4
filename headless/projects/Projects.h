// Projects and project groups as modules of the IDE: a project's entries, its options
// (from its ".dof" file, held in memory), whether it needs building, and building it with
// the compiler the IDE's setting names; a group's projects and its active project.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "headless/modules/Modules.h"
#include "headless/projects/ProjectFiles.h"

namespace headless {

// A project's options by name, as the ".dof" file gave them (a missing file gives none).
class TProjectOptions : public rtl::TInterfacedObject, public virtual ota::IOTAProjectOptions {
    FH_CLASSINFO(TProjectOptions, rtl::TInterfacedObject)
public:
    // Raises EProjectFileError for a malformed options file.
    static rtl::IPtr<TProjectOptions> Load(const std::string& dofFileName);

    std::string GetOptionValue(const std::string& name) override;
    void SetOptionValue(const std::string& name, const std::string& value) override;

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    TIniText file_;
    std::map<std::string, std::string> set_;  // upper-case name -> value set in this run
};

class TProject : public TModule, public virtual ota::IOTAProject {
    FH_CLASSINFO(TProject, TModule)
public:
    // Reads the project source and its options; raises EProjectFileError when one of
    // them is malformed.
    TProject(TModuleServices& services, const std::string& fileName, const std::string& bytes);
    // A project whose entries another file gave (a Lazarus project or package file).
    TProject(TModuleServices& services, const std::string& fileName, TProjectSourceFile source);

    // IOTAProject
    int GetModuleCount() override { return static_cast<int>(1 + source_.Units.size()); }
    rtl::IPtr<ota::IOTAModuleInfo> GetModule(int index) override;
    rtl::IPtr<ota::IOTAProjectOptions> GetProjectOptions() override {
        return rtl::IPtr<ota::IOTAProjectOptions>(options_.get());
    }
    rtl::IPtr<ota::IOTAProjectBuilder> GetProjectBuilder() override;

    const TProjectSourceFile& Source() const { return source_; }
    // A unit the project lists was saved under a new name (TModule::SaveAs): its entry
    // follows, and so does its "Main in 'Main.pas'" in the project source, as one undo
    // step (the project is then modified; nothing is written). The path keeps its
    // folder as written when the unit stays in its folder, else it is made relative to
    // the project's. False when the project does not list the unit.
    bool UnitRenamed(const std::string& oldFileName, const std::string& newFileName);
    // The folder the program goes to: the option "OutputDir" (a relative folder taken
    // from the current folder), or the project's folder when it is empty.
    std::string OutputDir();
    // The file the build makes, in the output folder: the project's name with ".exe" for
    // a program, ".dll" for a library, ".bpl" for a package (the compiler command's
    // "$(PROGRAM)").
    std::string TargetFile();
    // Always true: the compiler's make decides what to compile again. Only the compiler
    // knows everything it reads (include files found through its include path, units
    // through its unit path, what conditional compilation picks, its options), and it
    // compiles again only the units whose files changed; comparing file times here would
    // miss whatever this IDE does not know of and run an old program.
    bool ShouldBuild() { return true; }
    bool Build();
    // What the compiler said at the last build (its command line first).
    const std::string& BuildMessages() const { return messages_; }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    TProjectSourceFile source_;
    rtl::IPtr<TProjectOptions> options_;
    std::string messages_;
};

class TProjectGroup : public TModule, public virtual ota::IOTAProjectGroup {
    FH_CLASSINFO(TProjectGroup, TModule)
public:
    TProjectGroup(TModuleServices& services, const std::string& fileName, TProjectGroupFile file);

    // IOTAProjectGroup
    rtl::IPtr<ota::IOTAProject> GetActiveProject() override;
    int GetProjectCount() override { return static_cast<int>(projects_.size()); }
    rtl::IPtr<ota::IOTAProject> GetProject(int index) override;

    const TProjectGroupFile& File() const { return file_; }
    void AddProject(const rtl::IPtr<TProject>& project) { projects_.push_back(project); }
    const std::vector<rtl::IPtr<TProject>>& Projects() const { return projects_; }
    // Makes one of the group's projects the active one; false for another project.
    bool SetActiveProject(const rtl::IPtr<ota::IOTAProject>& project);
    void Close() override;

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override;

private:
    TProjectGroupFile file_;
    std::vector<rtl::IPtr<TProject>> projects_;
    TProject* active_ = nullptr;
};

}  // namespace headless
