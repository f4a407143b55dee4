// Whether a project needs building, and building it with the compiler the IDE's setting
// names (Free Pascal in Delphi mode by default), started without a shell.
#include <sys/stat.h>

#include "EditorsFixture.h"
#include "headless/projects/Process.h"
#include "headless/projects/Projects.h"

namespace {

const std::string kEcho = std::string(FH_SOURCE_DIR) + "/examples/Echo";

bool HaveFpc() { return headless::RunProcess({"fpc", "-iV"}).ExitCode == 0; }

void SetCompiler(const std::string& command) {
    vcl::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(headless::TModuleServices::SettingsKey, true));
    reg.WriteString(headless::TModuleServices::CompilerValue, command);
}

}  // namespace

class ProjectBuildTest : public EditorsTest {
protected:
    // A copy of Echo whose output folder is `out` (the options say so).
    headless::TProject& OpenEchoCopy(const std::string& out) {
        for (const char* f : {"Echo.dpr", "EchoUtils.pas"})
            folder_.Write(std::string("Echo/") + f, headless::ReadFileBytes(kEcho + "/" + f));
        folder_.Write("Echo/Echo.dof", "[Directories]\r\nOutputDir=" + out + "\r\n[Parameters]\r\nRunParams=\r\n");
        rtl::IPtr<headless::TModule> m = Modules().Open(folder_.Path() + "/Echo/Echo.dpr");
        return *dynamic_cast<headless::TProject*>(m.get());
    }
};

// The build makes a program, a library or a package by the project's first word; the
// compiler command's $(PROGRAM) names that file.
TEST_F(ProjectBuildTest, TheBuildsFileFollowsTheKindOfProject) {
    struct Case {
        const char* File;
        const char* Source;
        const char* Target;
    } cases[] = {
        {"App.dpr", "program App;\r\nbegin\r\nend.\r\n", "App.exe"},
        {"Lib.dpr", "library Lib;\r\nbegin\r\nend.\r\n", "Lib.dll"},
        {"Pack.dpk", "package Pack;\r\nend.\r\n", "Pack.bpl"},
    };
    SetCompiler("touch $(PROGRAM)");
    for (const Case& c : cases) {
        rtl::IPtr<headless::TModule> m = Modules().Open(folder_.Write(c.File, c.Source));
        auto* p = dynamic_cast<headless::TProject*>(m.get());
        ASSERT_NE(p, nullptr) << c.File;
        EXPECT_EQ(p->TargetFile(), folder_.Path() + "/" + c.Target);
        EXPECT_TRUE(p->Build()) << p->BuildMessages();
        EXPECT_TRUE(fs::exists(folder_.Path() + "/" + c.Target)) << c.Target;
        // What the build must do is the compiler's to decide: it is asked every time.
        EXPECT_TRUE(p->GetProjectBuilder()->GetShouldBuild());
    }
    EXPECT_FALSE(fs::exists(folder_.Path() + "/Lib.exe"));
}

TEST_F(ProjectBuildTest, BuildsEchoWithFreePascalIntoTheOutputFolder) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc is not installed";
    std::string out = folder_.Path() + "/built program";  // a blank in the path stays one argument
    headless::TProject& p = OpenEchoCopy(out);
    rtl::IPtr<ota::IOTAProjectBuilder> b = p.GetProjectBuilder();
    ASSERT_TRUE(b->BuildProject(ota::cmOTAMake, false)) << p.BuildMessages();
    EXPECT_NE(p.BuildMessages().find("fpc -Mdelphi"), std::string::npos);
    headless::TProcessResult run = headless::RunProcess({p.TargetFile(), "first", "second word"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "Parameters: 2\n[1] first\n[2] second word\n");
    // The compiler's output stays out of the project's folder.
    EXPECT_FALSE(fs::exists(folder_.Path() + "/Echo/EchoUtils.o"));
}

TEST_F(ProjectBuildTest, AFailedBuildAnswersFalseAndKeepsTheCompilersMessages) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc is not installed";
    headless::TProject& p = OpenEchoCopy(folder_.Path() + "/out");
    folder_.Write("Echo/EchoUtils.pas",
                  "unit EchoUtils;\r\ninterface\r\nimplementation\r\nthis is not pascal\r\nend.\r\n");
    EXPECT_FALSE(p.GetProjectBuilder()->BuildProject(ota::cmOTAMake, false));
    EXPECT_NE(p.BuildMessages().find("EchoUtils.pas"), std::string::npos) << p.BuildMessages();
    EXPECT_NE(p.BuildMessages().find("Error"), std::string::npos) << p.BuildMessages();
}

TEST_F(ProjectBuildTest, TheCompilerIsTheIdesSettingAndAMissingOneFailsTheBuild) {
    headless::TProject& p = OpenEchoCopy(folder_.Path() + "/out");
    EXPECT_EQ(Modules().CompilerCommand(), headless::TModuleServices::DefaultCompiler);
    SetCompiler("no-such-compiler-xyz $(PROJECT)");
    EXPECT_EQ(Modules().CompilerCommand(), "no-such-compiler-xyz $(PROJECT)");
    EXPECT_FALSE(p.Build());
    EXPECT_NE(p.BuildMessages().find("Cannot start no-such-compiler-xyz"), std::string::npos) << p.BuildMessages();
    // A compiler that succeeds without making the program is a failed build too.
    SetCompiler("true $(PROJECT)");
    EXPECT_FALSE(p.Build());
    // The placeholders are put into the split arguments: a blank in a path stays in it.
    SetCompiler("cp $(PROJECT) $(PROGRAM)");
    p.GetProjectOptions()->SetOptionValue("OutputDir", folder_.Path() + "/out dir");
    EXPECT_TRUE(p.Build()) << p.BuildMessages();
    EXPECT_EQ(folder_.Read("out dir/Echo.exe"), folder_.Read("Echo/Echo.dpr"));
    // A compiler that fails is a failed build, though the program of an earlier one is there.
    SetCompiler("false $(PROGRAM)");
    EXPECT_FALSE(p.Build());
    EXPECT_TRUE(fs::exists(folder_.Path() + "/out dir/Echo.exe"));
}
