// Opening project groups, projects and units from disk: what the IDE opens, in which
// order it tells its notifiers, project options, and clear errors for malformed files.
#include "EditorsFixture.h"
#include "headless/projects/ProjectFiles.h"
#include "headless/projects/Projects.h"
#include "ide/host/NotifierObject.h"

namespace {

// Opens project groups, projects and units through the fixture's module services and checks the
// resulting module list, editors, options and notifications. One Open call on a group also opens
// its projects and their units, so tests walk the list by index or look modules up by path.
// TFileLog records the file notifications sent meanwhile. The tests for malformed files share one
// pattern: write the file, open it, catch EProjectFileError, then check that no module stayed
// open. The marker test calls ParseProjectSource directly on text and needs no fixture.
const std::string kExamples = std::string(FH_SOURCE_DIR) + "/examples";

// Turns each file notification into one line of text, so that order and state can be compared as
// plain strings such as "1 Fernhold.bpg open".
class TFileLog : public ota::TNotifierObject, public virtual ota::IOTAIDENotifier {
public:
    explicit TFileLog(headless::TModuleServices* modules) : modules_(modules) {}
    // Grows in call order; the group test clears it between opening and closing, so that each
    // phase is counted from index 0.
    std::vector<std::string> Lines;
    // The lookup has to happen inside the callback, because afterwards the module list has moved
    // on. The bool argument is left as the caller set it.
    void FileNotification(ota::TOTAFileNotification code, const std::string& fileName, bool&) override {
        // Whether the module is among the open ones when the IDE tells.
        bool open = modules_->Find(fileName) != nullptr;
        // The folder is dropped: code 0 for a path ending in /Fernhold.bpg that cannot be found
        // yet gives "0 Fernhold.bpg".
        Lines.push_back(std::to_string(code) + " " + rtl::ExtractFileName(fileName) + (open ? " open" : ""));
    }
    void BeforeCompile(const rtl::IPtr<ota::IOTAProject>&, bool&) override {}
    void AfterCompile(bool) override {}

protected:
    // Answers for IOTAIDENotifier first and leaves any other interface id to the base class; the
    // || stops at the first match.
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<ota::IOTAIDENotifier>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
    }

private:
    // Not owned: the services must outlive the log, since each notification looks the file up
    // through this pointer.
    headless::TModuleServices* modules_;
};

}  // namespace

// Follows one group through its whole life: opening, the order of modules, the entries of a
// project, what is in front, the notifications, and closing.
TEST_F(EditorsTest, TheExampleGroupOpensItsProjectsAndTheirUnitsWithForms) {
    // The raw pointer is kept for reading Lines later, which relies on the registered notifier
    // staying alive until the end of the test.
    auto* log = new TFileLog(&Modules());
    // Registered before Open, or the notifications of the opening would be missed.
    ide_->Services().AddNotifier(rtl::IPtr<ota::IOTAIDENotifier>(log));
    rtl::IPtr<headless::TModule> m = Modules().Open(kExamples + "/Fernhold.bpg");
    rtl::IPtr<ota::IOTAProjectGroup> group;
    ASSERT_TRUE(rtl::Supports(m, group));
    ASSERT_EQ(group->GetProjectCount(), 2);
    EXPECT_EQ(group->GetProject(0)->GetFileName(), kExamples + "/Notepad/Notepad.dpr");
    EXPECT_EQ(group->GetProject(1)->GetFileName(), kExamples + "/Echo/Echo.dpr");
    // Nothing selected a project, so the group's first one is the active one.
    EXPECT_EQ(group->GetActiveProject(), group->GetProject(0));

    // Module order: group, each project followed by its units. A unit with a form has
    // two file editors, the source first.
    struct TExpected {
        const char* File;
        bool Form;
    };
    // The order of the rows is itself checked: row i is compared with GetModule(i). One group,
    // Notepad with three units and Echo with one make 1 + 4 + 2 = 7.
    const TExpected expected[] = {{"Fernhold.bpg", false},          {"Notepad/Notepad.dpr", false},
                                  {"Notepad/Main.pas", true},       {"Notepad/About.pas", true},
                                  {"Notepad/TextUtils.pas", false}, {"Echo/Echo.dpr", false},
                                  {"Echo/EchoUtils.pas", false}};
    // Stops here on a wrong count, because the loop below indexes 0 to 6.
    ASSERT_EQ(Modules().GetModuleCount(), 7);
    for (int i = 0; i < 7; ++i) {
        rtl::IPtr<ota::IOTAModule> mod = Modules().GetModule(i);
        EXPECT_EQ(mod->GetFileName(), kExamples + "/" + expected[i].File);
        auto* hm = dynamic_cast<headless::TModule*>(mod.get());
        // A form editor must be there exactly where the row says so; Main.pas and About.pas are
        // the two units with forms.
        EXPECT_EQ(hm->FormEditor() != nullptr, expected[i].Form) << expected[i].File;
        if (expected[i].Form) {
            ASSERT_EQ(mod->GetModuleFileCount(), 2);
            rtl::IPtr<ota::IOTASourceEditor> src;
            EXPECT_TRUE(rtl::Supports(mod->GetModuleFileEditor(0), src));
            // The form's file name follows from the unit's: Main.pas gives Main.dfm.
            EXPECT_EQ(mod->GetModuleFileEditor(1)->GetFileName(), rtl::ChangeFileExt(mod->GetFileName(), ".dfm"));
        }
    }
    // The project's entries: its source, then the files its uses clause names.
    rtl::IPtr<ota::IOTAProject> notepad = group->GetProject(0);
    // Entry 0 is Notepad.dpr itself, so its three units are entries 1 to 3 and the last one,
    // TextUtils.pas, has index 3.
    ASSERT_EQ(notepad->GetModuleCount(), 4);
    EXPECT_EQ(notepad->GetModule(3)->GetFileName(), kExamples + "/Notepad/TextUtils.pas");
    // Opening an entry that is already open must answer the module in the list, not a second one
    // for the same file.
    EXPECT_EQ(notepad->GetModule(2)->OpenModule(), Modules().FindModule(kExamples + "/Notepad/About.pas"));

    // In front: the active project's first unit, shown as source.
    EXPECT_EQ(Modules().CurrentModule()->GetFileName(), kExamples + "/Notepad/Main.pas");
    EXPECT_EQ(Modules().GetCurrentFile(), kExamples + "/Notepad/Main.pas");
    ASSERT_TRUE(Modules().GetTopView());
    EXPECT_EQ(Modules().GetTopView()->GetBuffer()->GetFileName(), kExamples + "/Notepad/Main.pas");
    // Toggling stays in the same module and moves from its source to its form, so the current file
    // changes from Main.pas to Main.dfm.
    Modules().ToggleFormUnit();
    EXPECT_EQ(Modules().GetCurrentFile(), kExamples + "/Notepad/Main.dfm");
    // Finding a module by any of its files, letter case ignored.
    EXPECT_EQ(Modules().FindModule(kExamples + "/notepad/MAIN.DFM"), Modules().GetModule(2));

    // Every module was announced after it was among the open modules.
    ASSERT_EQ(log->Lines.size(), 14u);
    EXPECT_EQ(log->Lines[0], "0 Fernhold.bpg");
    EXPECT_EQ(log->Lines[1], "1 Fernhold.bpg open");
    EXPECT_EQ(log->Lines[3], "1 Notepad.dpr open");
    EXPECT_EQ(log->Lines[13], "1 EchoUtils.pas open");

    // Closing: each module hears closing while it is still open, the group last.
    log->Lines.clear();
    Modules().CloseAll();
    EXPECT_EQ(Modules().GetModuleCount(), 0);
    ASSERT_EQ(log->Lines.size(), 7u);
    // The blank is part of the comparison, so a longer code that merely begins with 2 would not
    // pass.
    for (const std::string& l : log->Lines) EXPECT_EQ(l.substr(0, 2), "2 ") << l;
    for (const std::string& l : log->Lines) EXPECT_NE(l.find(" open"), std::string::npos) << l;
    EXPECT_EQ(log->Lines.back(), "2 Fernhold.bpg open");
}

TEST_F(EditorsTest, ProjectOptionsComeFromTheDofFileAndAMissingOneGivesEmptyOptions) {
    rtl::IPtr<headless::TModule> m = Modules().Open(kExamples + "/Echo/Echo.dpr");
    auto* echo = dynamic_cast<headless::TProject*>(m.get());
    ASSERT_NE(echo, nullptr);
    rtl::IPtr<ota::IOTAProjectOptions> o = echo->GetProjectOptions();
    EXPECT_EQ(o->GetOptionValue("OutputDir"), "bin");
    // A relative output folder is the project's, whatever the current folder is.
    EXPECT_EQ(echo->TargetFile(), rtl::ExpandFileName(kExamples + "/Echo/bin/Echo.exe"));
    // The option is asked for in lower case and still found, and the quotes inside the value come
    // back unchanged.
    EXPECT_EQ(o->GetOptionValue("runparams"), "first \"second word\" third");
    // A switched-on option reads as "-1"; setting "True" further down is read back in the same
    // form.
    EXPECT_EQ(o->GetOptionValue("ShowHints"), "-1");
    EXPECT_EQ(o->GetOptionValue("MinStackSize"), "16384");
    // An unknown name raises instead of answering an empty string, which keeps it apart from a
    // known option without a value, such as OutputDir of the bare project below.
    EXPECT_THROW(o->GetOptionValue("NoSuchOption"), rtl::Exception);
    // A numeric option refuses text that is no number.
    EXPECT_THROW(o->SetOptionValue("MinStackSize", "lots"), rtl::Exception);
    o->SetOptionValue("UsePackages", "True");
    EXPECT_EQ(o->GetOptionValue("UsePackages"), "-1");
    // Setting is not saving: the file stays as it was.
    EXPECT_EQ(headless::ReadFileBytes(kExamples + "/Echo/Echo.dof").find("UsePackages=0") != std::string::npos, true);

    // This project has no .dof beside it. It is opened while Echo is still open, which the last
    // check of the test needs.
    folder_.Write("P/Bare.dpr", "program Bare;\r\nbegin\r\nend.\r\n");
    rtl::IPtr<headless::TModule> bare = Modules().Open(folder_.Path() + "/P/Bare.dpr");
    rtl::IPtr<ota::IOTAProject> p;
    ASSERT_TRUE(rtl::Supports(bare, p));
    EXPECT_EQ(p->GetProjectOptions()->GetOptionValue("OutputDir"), "");
    EXPECT_EQ(p->GetProjectOptions()->GetOptionValue("RunParams"), "");
    // Without a uses clause the project's own source is its single entry.
    EXPECT_EQ(p->GetModuleCount(), 1);
    // Two projects open and no group: no current project.
    EXPECT_FALSE(Modules().ActiveProject());
}

// The names in the group, in the project and in the Open call differ in letter case from the files
// written, so a plain lookup on a case-sensitive file system would miss them.
TEST_F(EditorsTest, FilesAreFoundWithoutRegardToLetterCaseAndAMissingFormLeavesANilEditor) {
    folder_.Write("G/proj/app.DPR",
                  "program App;\r\nuses\r\n  Forms,\r\n  MainUnit in 'MAINUNIT.PAS' {MainForm},\r\n"
                  "  Gone in 'gone.pas' {GoneForm};\r\nbegin\r\nend.\r\n");
    folder_.Write("G/proj/mainunit.pas", "unit MainUnit;\r\ninterface\r\nimplementation\r\nend.\r\n");
    folder_.Write("G/proj/MainUnit.DFM", "object MainForm: TMainForm\r\nend\r\n");
    folder_.Write("G/proj/gone.pas", "unit Gone;\r\ninterface\r\nimplementation\r\nend.\r\n");
    // The rule names the folder as PROJ with a backslash, while the folder on disk is proj.
    folder_.Write("G/group.bpg", "PROJECTS = App.exe\r\n\r\nApp.exe: PROJ\\App.dpr\r\n  $(DCC)\r\n");
    rtl::IPtr<headless::TModule> g = Modules().Open(folder_.Path() + "/G/GROUP.bpg");
    ASSERT_TRUE(g);
    // The module takes the name found on disk: asked for GROUP.bpg, it answers group.bpg.
    EXPECT_EQ(g->GetFileName(), folder_.Path() + "/G/group.bpg");
    headless::TModule* unit = Modules().Find(folder_.Path() + "/G/proj/mainunit.pas");
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->FormEditor());
    // The form file differs in case from the unit in both base name and extension, and is also
    // reported as it is spelled on disk.
    EXPECT_EQ(unit->FormEditor()->GetFileName(), folder_.Path() + "/G/proj/MainUnit.DFM");
    // gone.pas names a form, but its form file is missing.
    headless::TModule* gone = Modules().Find(folder_.Path() + "/G/proj/gone.pas");
    ASSERT_NE(gone, nullptr);
    ASSERT_EQ(gone->GetModuleFileCount(), 2);
    // The count still says two files, so code that walks the file editors has to expect a null
    // one.
    EXPECT_FALSE(gone->GetModuleFileEditor(1));
}

// Malformed project files: an error naming the file and the line, and nothing opened.
struct TMalformedCase {
    // Becomes the suffix of the test's name, so it must be unique and made of characters
    // GoogleTest accepts there.
    const char* Name;
    const char* File;
    std::string Text;
    // Counted from 1 within Text.
    int32_t Line;
    // A fragment looked for within the message, not the whole message.
    const char* What;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TMalformedCase& c, std::ostream* os) { *os << c.Name; }

class MalformedTest : public EditorsTest, public ::testing::WithParamInterface<TMalformedCase> {};

TEST_P(MalformedTest, RaisesWithFileAndLine) {
    const TMalformedCase& c = GetParam();
    // The group cases refer to this valid project, so that the error comes from the line under
    // test and not from an absent Good.dpr.
    folder_.Write("M/Good.dpr", "program Good;\r\nbegin\r\nend.\r\n");
    std::string path = folder_.Write(std::string("M/") + c.File, c.Text);
    std::string openPath = path;
    // For O.dof the file opened is O.dpr, yet the error is still expected to name the .dof, so
    // path and openPath are kept apart.
    if (rtl::SameText(rtl::ExtractFileExt(path), ".dof"))  // options are read with their project
        openPath =
            folder_.Write(std::string("M/") + rtl::ChangeFileExt(c.File, ".dpr"), "program O;\r\nbegin\r\nend.\r\n");
    try {
        Modules().Open(openPath);
        // FAIL returns from the test, so the check after the catch block is reached when the
        // expected error was caught.
        FAIL() << "no error";
    } catch (const headless::EProjectFileError& e) {
        EXPECT_EQ(e.FileName(), path);
        EXPECT_EQ(e.Line(), c.Line);
        // The place is written as path(line), for instance a path ending in A.bpg followed by
        // "(2): ".
        EXPECT_NE(e.Message().find(path + "(" + std::to_string(c.Line) + "): "), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(c.What), std::string::npos) << e.Message();
    }
    EXPECT_EQ(Modules().GetModuleCount(), 0);
}

// The expected lines show where an error is placed. A target without a rule is reported where
// PROJECTS lists it (1), a project file that is not there at its rule (3), an unterminated comment
// where it opens (2), and a lacking comma at the next name (4), not at the entry before it.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedTest,
    ::testing::Values(
        TMalformedCase{"BpgWithoutProjects", "A.bpg", "# nothing\r\nall: x\r\n", 2, "no PROJECTS"},
        TMalformedCase{"BpgTargetWithoutRule", "A.bpg", "PROJECTS = Good.exe Lost.exe\r\nGood.exe: Good.dpr\r\n", 1,
                       "no rule for the project Lost.exe"},
        TMalformedCase{"BpgStrayLine", "A.bpg", "PROJECTS = Good.exe\r\nGood.exe: Good.dpr\r\nwhat is this\r\n", 3,
                       "neither an assignment nor a rule"},
        TMalformedCase{"BpgMissingProject", "A.bpg", "PROJECTS = X.exe\r\n\r\nX.exe: X.dpr\r\n", 3, "not found"},
        TMalformedCase{"DprWithoutHeader", "B.dpr", "\r\nbegin\r\nend.\r\n", 2, "expected 'program'"},
        TMalformedCase{"DprUnterminatedComment", "B.dpr", "program B;\r\n{ open\r\nbegin\r\nend.\r\n", 2,
                       "unterminated comment"},
        TMalformedCase{"DprBadUses", "B.dpr", "program B;\r\nuses\r\n  A in 'A.pas'\r\n  C;\r\nbegin end.\r\n", 4,
                       "expected ',' or ';'"},
        TMalformedCase{"DprInWithoutString", "B.dpr", "program B;\r\nuses A in B;\r\nbegin end.\r\n", 2,
                       "expected a file name"},
        TMalformedCase{"DpkUnterminatedString", "K.dpk", "package K;\r\ncontains\r\n  A in 'A.pas;\r\nend.\r\n", 3,
                       "unterminated string"},
        TMalformedCase{"DofLineWithoutValue", "O.dof", "[Directories]\r\nOutputDir=bin\r\ngarbage\r\n", 3,
                       "expected name=value"},
        TMalformedCase{"DofUnclosedSection", "O.dof", "[Directories\r\n", 1, "without ']'"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The group lists the good project before the bad one, so a failure in the second has to undo what
// the first brought in.
TEST_F(EditorsTest, AMalformedProjectOfAGroupNamesItsOwnFileAndClosesWhatTheGroupOpened) {
    folder_.Write("M/Good.dpr", "program Good;\r\nuses U in 'U.pas';\r\nbegin\r\nend.\r\n");
    folder_.Write("M/U.pas", "unit U;\r\ninterface\r\nimplementation\r\nend.\r\n");
    std::string bad = folder_.Write("M/Bad.dpr", "program Bad;\r\nuses\r\n  X in ;\r\nbegin\r\nend.\r\n");
    folder_.Write("M/G.bpg", "PROJECTS = Good.exe Bad.exe\r\nGood.exe: Good.dpr\r\nBad.exe: Bad.dpr\r\n");
    try {
        Modules().Open(folder_.Path() + "/M/G.bpg");
        FAIL() << "no error";
    } catch (const headless::EProjectFileError& e) {
        // The error names Bad.dpr, where the fault is, although G.bpg was the file asked for.
        EXPECT_EQ(e.FileName(), bad);
        EXPECT_EQ(e.Line(), 3);
    }
    EXPECT_EQ(Modules().GetModuleCount(), 0);
    // With the modules gone, none may be left as the current one either.
    EXPECT_FALSE(Modules().CurrentModule());
}

// The IDE ties a unit to its form by the marker after the unit's file name.
TEST(ProjectSourceFile, FormMarkersAsTheIDEReadsThem) {
    const struct {
        const char* What;
        std::string Uses;  // the clause's entries
        // One "unit:form" text per unit expected from the parser; "A:" is a unit without a form.
        // Forms and Classes, named without 'in', do not appear at all.
        std::vector<std::string> Expected;
    } cases[] = {
        {"a form and a data module", "A in 'A.pas' {AForm}, D in 'D.pas' { DM: TDataModule }", {"A:AForm", "D:DM"}},
        {"the first comment is the marker, a second one is not", "A in 'A.pas' {AForm} {note}", {"A:AForm"}},
        {"directives and blank comments are passed over", "A in 'A.pas' {$IFDEF X}{ }{AForm}{$ENDIF}", {"A:AForm"}},
        {"a line comment in between", "A in 'A.pas' // the main form\r\n  {AForm}", {"A:AForm"}},
        {"a paren-star comment is no marker", "A in 'A.pas' (*AForm*)", {"A:"}},
        {"a comment before 'in' is no marker", "A {AForm} in 'A.pas'", {"A:"}},
        {"a comment after a unit without 'in' names no form",
         "Forms { you can add units after this }, A in 'A.pas', Classes { x }",
         {"A:"}},
    };
    for (const auto& c : cases) {
        // The entries start on the third line of a complete program, so each case needs to give
        // just the inside of the clause.
        const std::string text = "program P;\r\nuses\r\n  " + c.Uses + ";\r\nbegin\r\nend.\r\n";
        std::vector<std::string> seen;
        for (const auto& unit : headless::ParseProjectSource(text, "/p/P.dpr").Units)
            seen.push_back(unit.Name + ":" + unit.FormName);
        EXPECT_EQ(seen, c.Expected) << c.What;
    }
    // A package's unit without "in" is found beside it, and the comment after it is no form.
    const auto package = headless::ParseProjectSource(
        "package K;\r\ncontains\r\n  Main { you can add units after this };\r\nend.\r\n", kExamples + "/Notepad/K.dpk");
    // The source text is passed in directly; the path given with it supplies the folder where
    // Main.pas is found.
    ASSERT_EQ(package.Units.size(), 1u);
    EXPECT_EQ(package.Units[0].FileName, kExamples + "/Notepad/Main.pas");
    EXPECT_EQ(package.Units[0].FormName, "");
}
