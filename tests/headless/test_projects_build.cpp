// Whether a project needs building, and building it with the compiler the IDE's setting
// names (Free Pascal in Delphi mode by default), started without a shell.
#include <sys/stat.h>
#include <utime.h>

#include "EditorsFixture.h"
#include "headless/Process.h"
#include "headless/Projects.h"

namespace {

const std::string kEcho = std::string(FH_SOURCE_DIR) + "/examples/Echo";

bool HaveFpc() { return headless::RunProcess({"fpc", "-iV"}).ExitCode == 0; }

void SetAge(const std::string& file, time_t when) {
    utimbuf t{when, when};
    ASSERT_EQ(utime(file.c_str(), &t), 0) << file;
}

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

TEST_F(ProjectBuildTest, NeedsBuildWhenTheProgramIsMissingOrOlderThanASource) {
    headless::TProject& p = OpenEchoCopy(folder_.Path() + "/out");
    rtl::IPtr<ota::IOTAProjectBuilder> b = p.GetProjectBuilder();
    EXPECT_EQ(p.ProgramFile(), folder_.Path() + "/out/Echo.exe");
    EXPECT_TRUE(b->GetShouldBuild());
    std::string exe = folder_.Write("out/Echo.exe", "built");
    time_t now = time(nullptr);
    for (const char* f : {"Echo/Echo.dpr", "Echo/EchoUtils.pas"}) SetAge(folder_.Path() + "/" + f, now - 100);
    SetAge(exe, now - 50);
    EXPECT_FALSE(b->GetShouldBuild());
    SetAge(folder_.Path() + "/Echo/EchoUtils.pas", now - 10);  // a unit changed after the build
    EXPECT_TRUE(b->GetShouldBuild());
}

TEST_F(ProjectBuildTest, BuildsEchoWithFreePascalIntoTheOutputFolder) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc is not installed";
    std::string out = folder_.Path() + "/built program";  // a blank in the path stays one argument
    headless::TProject& p = OpenEchoCopy(out);
    rtl::IPtr<ota::IOTAProjectBuilder> b = p.GetProjectBuilder();
    ASSERT_TRUE(b->BuildProject(ota::cmOTAMake, false)) << p.BuildMessages();
    EXPECT_NE(p.BuildMessages().find("fpc -Mdelphi"), std::string::npos);
    EXPECT_FALSE(b->GetShouldBuild());
    headless::TProcessResult run = headless::RunProcess({p.ProgramFile(), "first", "second word"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "Parameters: 2\n[1] first\n[2] second word\n");
    // The compiler's output stays out of the project's folder.
    EXPECT_FALSE(fs::exists(folder_.Path() + "/Echo/EchoUtils.o"));
}

TEST_F(ProjectBuildTest, AFailedBuildAnswersFalseAndKeepsTheCompilersMessages) {
    if (!HaveFpc()) GTEST_SKIP() << "fpc is not installed";
    headless::TProject& p = OpenEchoCopy(folder_.Path() + "/out");
    folder_.Write("Echo/EchoUtils.pas", "unit EchoUtils;\r\ninterface\r\nimplementation\r\nthis is not pascal\r\nend.\r\n");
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
}
