// Run without debugging in this process: the program path rule, the action on a project
// of the test's own (its builder and options answer as the case says), and on projects of
// the headless IDE.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "experts/source/FHRunNoDebug.h"
#include "headless/HeadlessIDE.h"
#include "headless/modules/Modules.h"
#include "headless/projects/Projects.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/Registry.h"
#include "platform/Windows.h"
#include "tests/headless/EditorsFixture.h"

namespace {

// The program takes the project's name with only its last extension replaced, so "My.App.dpr"
// gives "My.App.exe". Backslashes count as separators and a blank output folder means the
// project's own. A relative one starts at the project's folder: "/work/sub" with "..\out" becomes
// "/work/sub/../out", which is reduced to "/work/out".
TEST(ProgramFileName, OutputDirIsTheProjectsFolderOrOneRelativeToIt) {
    struct Case {
        const char* Project;
        const char* OutputDir;
        const char* Program;
    } cases[] = {
        {"/work/App.dpr", "", "/work/App.exe"},
        {"/work/App.dpr", "  ", "/work/App.exe"},
        {"/work/App.dpr", "/bin", "/bin/App.exe"},
        {"/work/App.dpr", "/bin/", "/bin/App.exe"},
        {"/work/App.dpr", "\\bin\\", "/bin/App.exe"},
        {"/work/App.dpr", "bin", "/work/bin/App.exe"},  // the project's folder, not the current one
        {"/work/App.dpr", "bin\\x64\\", "/work/bin/x64/App.exe"},
        {"/work/sub/App.dpr", "..\\out", "/work/out/App.exe"},
        {"/work/My.App.dpr", "", "/work/My.App.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fh::ProgramFileName(c.Project, c.OutputDir), c.Program) << c.Project << " " << c.OutputDir;
}

// A project of the test's own: its builder and options answer as the test sets them.
class TFakeProject : public rtl::TInterfacedObject,
                     public virtual ota::IOTAProject,
                     public virtual ota::IOTAProjectOptions,
                     public virtual ota::IOTAProjectBuilder {
public:
    std::string FileName;
    std::string OutputDir, RunParams;
    // By default the project is up to date, so a test that sets nothing sees no build.
    bool ShouldBuild = false, BuildSucceeds = true;
    std::vector<std::string> Builds;  // "mode wait" of each build asked for
    // Called during a successful build; a test uses it to write the program file as a compiler
    // would.
    std::function<void()> OnBuild;

    // IOTAModule
    std::string GetFileName() override { return FileName; }
    int GetModuleFileCount() override { return 0; }
    rtl::IPtr<ota::IOTAEditor> GetModuleFileEditor(int) override { return nullptr; }
    // No notifier is kept, hence the index -1 and nothing to do on removal.
    int AddNotifier(const rtl::IPtr<ota::IOTAModuleNotifier>&) override { return -1; }
    void RemoveNotifier(int) override {}
    // IOTAProject
    int GetModuleCount() override { return 0; }
    rtl::IPtr<ota::IOTAModuleInfo> GetModule(int) override { return nullptr; }
    // One object plays project, options and builder, so these two calls hand out further counted
    // references to itself. The object must therefore already be held by an IPtr, as AddProject
    // does.
    rtl::IPtr<ota::IOTAProjectOptions> GetProjectOptions() override { return rtl::IPtr<ota::IOTAProjectOptions>(this); }
    rtl::IPtr<ota::IOTAProjectBuilder> GetProjectBuilder() override { return rtl::IPtr<ota::IOTAProjectBuilder>(this); }
    // IOTAProjectOptions
    std::string GetOptionValue(const std::string& name) override {
        // Only these two options are known. Another name raises instead of answering an empty
        // text, which could pass for an unset option.
        if (name == "OutputDir") return OutputDir;
        if (name == "RunParams") return RunParams;
        throw rtl::Exception("unknown option " + name);
    }
    void SetOptionValue(const std::string&, const std::string&) override {}
    // IOTAProjectBuilder
    bool GetShouldBuild() override { return ShouldBuild; }
    bool BuildProject(ota::TOTACompileMode mode, bool wait) override {
        // Noted before the outcome is decided, so a failed build is listed too. Mode 0 without
        // waiting becomes "0 nowait".
        Builds.push_back(std::to_string(mode) + (wait ? " wait" : " nowait"));
        if (BuildSucceeds && OnBuild) OnBuild();
        return BuildSucceeds;
    }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        // The interfaces a caller may ask this object for are listed here; an id that matches none
        // of them goes to the base class.
        return rtl::QueryAs<ota::IOTAProject, ota::IOTAModule, ota::IOTAProjectOptions, ota::IOTAProjectBuilder>(
                   this, iid, obj) ||
               rtl::TInterfacedObject::GetInterface(iid, obj);
    }
};

// Module services that list the test's projects.
class TFakeServices : public rtl::TInterfacedObject,
                      public virtual ota::IBorlandIDEServices,
                      public virtual ota::IOTAModuleServices {
public:
    // Holds counted references, so clearing the list also gives up its share in the projects.
    std::vector<rtl::IPtr<ota::IOTAModule>> Modules;

    // The first module added counts as the one in front.
    rtl::IPtr<ota::IOTAModule> CurrentModule() override { return Modules.empty() ? nullptr : Modules.front(); }
    rtl::IPtr<ota::IOTAModule> FindModule(const std::string&) override { return nullptr; }
    int GetModuleCount() override { return static_cast<int>(Modules.size()); }
    // An index out of range throws std::out_of_range instead of reading past the end.
    rtl::IPtr<ota::IOTAModule> GetModule(int index) override { return Modules.at(index); }

protected:
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IBorlandIDEServices, ota::IOTAModuleServices>(this, iid, obj) ||
               rtl::TInterfacedObject::GetInterface(iid, obj);
    }
};

// Runs the expert against fake module services, with a shell handler that records requests instead
// of starting programs. The tests add projects, work the action and then look at the recorded
// builds and shell requests.
class RunNoDebug : public ::testing::Test {
protected:
    void SetUp() override {
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);  // the main window owns the action
        expert_ = new fh::TFHRunNoDebugExpert();
        // This reference keeps the expert alive; expert_ is a plain pointer, good only until
        // TearDown clears ref_.
        ref_ = rtl::IPtr<fh::IFHEWizard>(expert_);
        services_ = rtl::IPtr<TFakeServices>(new TFakeServices());
        // The expert finds its projects through this global, so it sees the fake's list and not
        // the modules of ide_.
        fh::BorlandIDEServices = rtl::IPtr<ota::IBorlandIDEServices>(services_.get());
        // The handler captures the fixture and is reached through a global setting, so TearDown
        // has to remove it before the fixture is gone.
        win::SetShellHandler([this](const win::TShellRequest& r) {
            shell_.push_back(r);
            return shellAnswer_;
        });
    }
    void TearDown() override {
        win::SetShellHandler(nullptr);
        // The expert is released while the services and the IDE still exist, since the main window
        // of ide_ owns its action.
        ref_ = nullptr;
        fh::BorlandIDEServices = nullptr;
        services_ = nullptr;
        ide_.reset();
    }

    // Only the name is set and no project file is written. The caller and the services share the
    // project, so a test can change its answers after it has been added.
    rtl::IPtr<TFakeProject> AddProject(const std::string& name) {
        rtl::IPtr<TFakeProject> p(new TFakeProject());
        p->FileName = folder_.Path() + "/" + name;
        // The cast goes through IOTAProject to reach the module interface that the project itself
        // is derived from.
        services_->Modules.push_back(rtl::IPtr<ota::IOTAModule>(static_cast<ota::IOTAProject*>(p.get())));
        return p;
    }
    bool Enabled() {
        // The update works out the state afresh; without it Enabled would still tell the state of
        // the previous update.
        expert_->GetAction()->Update();
        return expert_->GetAction()->Enabled();
    }

    vcl::TMemoryRegistryStore store_;
    TTempFolder folder_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    fh::TFHRunNoDebugExpert* expert_ = nullptr;
    rtl::IPtr<fh::IFHEWizard> ref_;
    rtl::IPtr<TFakeServices> services_;
    std::vector<win::TShellRequest> shell_;
    // ShellExecute reports success by a value above 32, so 42 stands for a program that started.
    int shellAnswer_ = 42;
};

TEST_F(RunNoDebug, IdentityAndActionTexts) {
    EXPECT_EQ(expert_->GetSectionName(), "RunNoDebugExpert");
    EXPECT_EQ(expert_->GetIDString(), "Fernhold.RunNoDebugExpert");
    EXPECT_EQ(expert_->GetName(), "RunNoDebug Expert");
    EXPECT_EQ(expert_->GetIconName(), "IDI_RUN");
    EXPECT_EQ(expert_->GetAction()->Caption(), "Run Without Debugging");
    EXPECT_EQ(expert_->GetAction()->Name(), "RunNoDebugAction");
    EXPECT_EQ(expert_->GetAction()->Hint(), "Run Without Debugging Expert");
}

TEST_F(RunNoDebug, EnabledForOneProgramProject) {
    EXPECT_FALSE(Enabled()) << "no project";
    rtl::IPtr<TFakeProject> p = AddProject("App.DPR");
    EXPECT_TRUE(Enabled()) << "the extension's case does not matter";
    // The same project object is renamed, so the next update has to read the file name again to
    // notice the package.
    p->FileName = folder_.Path() + "/Pack.dpk";
    EXPECT_FALSE(Enabled()) << "a package";
    p->FileName = folder_.Path() + "/App.dpr";
    AddProject("Other.dpr");
    EXPECT_FALSE(Enabled()) << "two projects and no group: no current project";
}

// The build comes first and only if the project asks for it; the program is then started if the
// build did not fail and its file is there. The cases take these conditions one at a time.
TEST_F(RunNoDebug, BuildsWhenNeededThenStartsTheProgramWithItsRunParams) {
    struct Case {
        const char* Name;
        // The first two are the project's answers. BuildMakesProgram writes the file during the
        // build, ProgramThere before the action runs.
        bool ShouldBuild, BuildSucceeds, BuildMakesProgram, ProgramThere;
        std::vector<std::string> Builds;
        bool Starts;
    } cases[] = {
        {"up to date", false, true, false, true, {}, true},
        {"needs building", true, true, true, false, {"0 nowait"}, true},
        {"the build fails", true, false, false, true, {"0 nowait"}, false},
        // (A library project builds no program: RunNoDebugInIde has one.)
        {"no program file", false, true, false, false, {}, false},
    };
    // In "needs building" the file appears only during the build, so looking for it beforehand
    // would start nothing. In "the build fails" an older program is there, yet it must not be
    // started in place of the one that could not be built.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the project of the previous case would stay listed, and two projects
        // without a group leave no current one.
        services_->Modules.clear();
        shell_.clear();
        rtl::IPtr<TFakeProject> p = AddProject("App.dpr");
        p->OutputDir = "out dir";
        p->RunParams = "-x 1 \"two words\"";
        p->ShouldBuild = c.ShouldBuild;
        p->BuildSucceeds = c.BuildSucceeds;
        std::string program = folder_.Path() + "/out dir/App.exe";
        // The folder is shared by the cases, so a program left by an earlier one would make "no
        // program file" start it.
        std::remove(program.c_str());
        if (c.ProgramThere) folder_.Write("out dir/App.exe", "program");
        // The lambda refers to the fixture and is called while the action executes, within this
        // same round of the loop.
        if (c.BuildMakesProgram) p->OnBuild = [&] { folder_.Write("out dir/App.exe", "program"); };
        // True in all four cases: it tells that the action ran, not that a program was started.
        EXPECT_TRUE(expert_->GetAction()->Execute());
        EXPECT_EQ(p->Builds, c.Builds);
        // An assertion and not an expectation, because the lines below read the first element.
        ASSERT_EQ(shell_.size(), c.Starts ? 1u : 0u);
        if (!c.Starts) continue;
        EXPECT_EQ(shell_[0].Operation, "open");
        EXPECT_EQ(shell_[0].File, program);
        // The parameters arrive as one text with the quotes kept, not split into words.
        EXPECT_EQ(shell_[0].Parameters, "-x 1 \"two words\"");
        EXPECT_EQ(shell_[0].Directory, "");  // the IDE's current folder stays
        EXPECT_EQ(shell_[0].ShowCmd, win::SW_SHOWNORMAL);
    }
}

TEST_F(RunNoDebug, AFailedStartIsSilent) {
    rtl::IPtr<TFakeProject> p = AddProject("App.dpr");
    folder_.Write("App.exe", "program");
    // The code is 5, within the range up to 32 that ShellExecute uses for failures.
    shellAnswer_ = win::ERROR_ACCESS_DENIED;
    EXPECT_NO_THROW(expert_->Run());
    // The start was tried once and not repeated after the refusal.
    EXPECT_EQ(shell_.size(), 1u);
}

// The headless IDE's projects: a group whose active project is not the module in front.
class RunNoDebugInIde : public ::testing::Test {
protected:
    void SetUp() override {
        ide_ = std::make_unique<headless::THeadlessIDE>(store_);
        fh::BorlandIDEServices =
            rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide_->Services()));
        expert_ = new fh::TFHRunNoDebugExpert();
        ref_ = rtl::IPtr<fh::IFHEWizard>(expert_);
        // File and parameters are joined into one text, so a test can compare the whole list of
        // starts at once.
        win::SetShellHandler([this](const win::TShellRequest& r) {
            shell_.push_back(r.File + " " + r.Parameters);
            return 42;
        });
    }
    void TearDown() override {
        win::SetShellHandler(nullptr);
        ref_ = nullptr;
        // The global points at services that belong to ide_, so it is cleared, like the expert's
        // reference, before the IDE is destroyed.
        fh::BorlandIDEServices = nullptr;
        ide_.reset();
    }

    // The IDE's compiler command.
    void SetCompiler(const std::string& command) {
        vcl::TRegistry reg;
        // A failed assertion leaves only this helper; the calling test goes on. The second
        // argument lets the key be created if it is missing.
        ASSERT_TRUE(reg.OpenKey(headless::TModuleServices::SettingsKey, true));
        reg.WriteString(headless::TModuleServices::CompilerValue, command);
    }

    vcl::TMemoryRegistryStore store_;
    TTempFolder folder_;
    std::unique_ptr<headless::THeadlessIDE> ide_;
    fh::TFHRunNoDebugExpert* expert_ = nullptr;
    rtl::IPtr<fh::IFHEWizard> ref_;
    std::vector<std::string> shell_;
};

TEST_F(RunNoDebugInIde, TheGroupsActiveProjectRunsNotTheModuleInFront) {
    // Lays out two projects alike, each in its own folder: for B these are B/B.dpr, B/BU.pas,
    // B/B.dof and B/bin/B.exe.
    for (const char* name : {"A", "B"}) {
        std::string n = name;
        folder_.Write(n + "/" + n + ".dpr",
                      "program " + n + ";\r\nuses\r\n  " + n + "U in '" + n + "U.pas';\r\nbegin\r\nend.\r\n");
        folder_.Write(n + "/" + n + "U.pas", "unit " + n + "U;\r\ninterface\r\nimplementation\r\nend.\r\n");
        // The options file gives the output folder and the parameters. "from A" and "from B"
        // differ, so the recorded start tells whose options were used.
        folder_.Write(n + "/" + n + ".dof",
                      "[Directories]\r\nOutputDir=bin\r\n[Parameters]\r\nRunParams=from " + n + "\r\n");
        // Written last, so that the program is not older than its sources.
        folder_.Write(n + "/bin/" + n + ".exe", "built after its sources");
    }
    // The group names its projects by paths relative to its own folder.
    folder_.Write("G.bpg",
                  "PROJECTS = A.exe B.exe\r\n\r\nA.exe: A\\A.dpr\r\n  $(DCC)\r\n\r\nB.exe: B\\B.dpr\r\n  $(DCC)\r\n");
    ASSERT_TRUE(ide_->Modules().Open(folder_.Path() + "/G.bpg"));
    rtl::IPtr<headless::TProjectGroup> group = ide_->Modules().ProjectGroup();
    ASSERT_TRUE(group);
    // Index 1 is B, the second project listed in the group.
    ASSERT_TRUE(group->SetActiveProject(rtl::IPtr<ota::IOTAProject>(group->Projects()[1].get())));
    // A unit of the other project is brought to the front, so picking the project by the front
    // module would start A and fail the test.
    ide_->Modules().ShowModule(*ide_->Modules().Find(folder_.Path() + "/A/AU.pas"));
    ASSERT_EQ(ide_->Modules().CurrentModule()->GetFileName(), folder_.Path() + "/A/AU.pas");
    SetCompiler("touch $(PROGRAM)");  // the make is the compiler's; this one only marks it
    expert_->GetAction()->Execute();
    // Comparing the whole list also proves that there was exactly one start. The path comes from
    // B's folder and its OutputDir, "bin".
    EXPECT_EQ(shell_, std::vector<std::string>{folder_.Path() + "/B/bin/B.exe from B"});
}

// A library builds its ".dll"; there is no program of the project's name to start.
TEST_F(RunNoDebugInIde, ALibraryProjectIsBuiltAndStartsNothing) {
    // The project file has the usual ".dpr" extension; only the word "library" in its text sets it
    // apart from a program.
    folder_.Write("Lib.dpr", "library Lib;\r\nbegin\r\nend.\r\n");
    ASSERT_TRUE(ide_->Modules().Open(folder_.Path() + "/Lib.dpr"));
    // For a library $(PROGRAM) names the ".dll", so touch creates Lib.dll, which shows below that
    // the build did run.
    SetCompiler("touch $(PROGRAM)");
    expert_->GetAction()->Execute();
    EXPECT_TRUE(fs::exists(folder_.Path() + "/Lib.dll"));
    EXPECT_FALSE(fs::exists(folder_.Path() + "/Lib.exe"));
    // The build succeeds, but the expert looks for Lib.exe, does not find it and sends the shell
    // no request.
    EXPECT_EQ(shell_, std::vector<std::string>{});
}

}  // namespace
