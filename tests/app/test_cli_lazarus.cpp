// The commands on Lazarus's own projects (Debian lazarus-src-2.2's examples, used as
// data): a project file (.lpi) opens with its units and their .lfm forms; the prefix
// pass renames what the table names and saves forms and units that read back; the striper
// gives the same bytes run over the project and over its folder; a package (.lpk) opens
// with its units. (The property-rule check will be shown here once it lands.)
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "platform/Streaming.h"
#include "platform/SysUtils.h"

namespace {

namespace fs = std::filesystem;
using clitest::Result;

// Both the source of the copies and the untouched reference: later tests read the original bytes
// from here, because the copies are overwritten by --write.
const char* const kExamples = "/usr/lib/lazarus/2.2.6/examples";

struct TExample {
    const char* Folder;   // below kExamples
    const char* Project;  // its .lpi
    // File names relative to Folder. The prefix test looks for each form's unit beside it under
    // the same stem, so a form without one cannot be listed.
    std::vector<const char*> Forms;
};
const TExample kProjects[] = {
    {"dockmanager/ide_demo", "MiniIDE.lpi", {"fminiide.lfm", "feditbook.lfm", "fclientform.lfm"}},
    {"std_actions", "project1.lpi", {"unit1.lfm"}},
    {"listview", "listview.lpi", {"testform.lfm"}},  // its unit is testform.pp
};
// Keys are upper case because Objects() upper-cases class names and the lookup is exact. The same
// map is written out as the table file, so the command and the checks cannot disagree.
const std::map<std::string, std::string> kTable = {
    {"TBUTTON", "btn"},   {"TLABEL", "lbl"},  {"TEDIT", "edt"},    {"TPANEL", "pnl"},     {"TMENUITEM", "mi"},
    {"TMAINMENU", "mnu"}, {"TACTION", "act"}, {"TLISTVIEW", "lv"}, {"TTOOLBUTTON", "tb"}, {"TMEMO", "mem"},
};

// Every object of a form with its class, the form's own (not an ancestor's or a frame's).
void Objects(const rtl::TDfmObject& o, std::vector<std::pair<std::string, std::string>>& out) {
    // Parents come before their children, in file order, and the root object itself is not listed.
    // Two forms of the same structure therefore give lists that can be compared index by index.
    for (const rtl::TDfmObject& c : o.Children) {
        // This passes over the inherited object's whole subtree, not just the object.
        if (c.Kind == rtl::okInherited) continue;
        out.emplace_back(c.Name, rtl::UpperCase(c.ClassName));
        // An inline object is listed by its own name, but what lies inside it is not.
        if (c.Kind != rtl::okInline) Objects(c, out);
    }
}

class CliLazarus : public clitest::CliTest {
protected:
    // The skip is raised here rather than in the tests so that no test body runs without the
    // examples.
    void SetUp() override {
        clitest::CliTest::SetUp();
        if (!fs::exists(kExamples)) GTEST_SKIP() << kExamples << " is missing (Debian lazarus-src-2.2)";
    }
    // A copy of the example's folder below the test's own, under `as`.
    void Copy(const TExample& example, const std::string& as) const {
        // Only the parent is made, since the recursive copy creates the last folder itself. It
        // matters for nested targets such as "project/listview"; for a plain "listview" the parent
        // is dir_.
        fs::create_directories((dir_ / as).parent_path());
        fs::copy(fs::path(kExamples) / example.Folder, dir_ / as, fs::copy_options::recursive);
    }
};

TEST_F(CliLazarus, AProjectOpensWithItsUnitsAndTheirForms) {
    for (const TExample& example : kProjects) {
        SCOPED_TRACE(example.Folder);
        const std::string folder = fs::path(example.Folder).filename().string();
        Copy(example, folder);
        Result r = Run({"open", "--registry", store_, folder + "/" + example.Project});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        // rfind with position 0 can match only at the start, so this is a "begins with" test, used
        // again below.
        EXPECT_EQ(r.Out.rfind("project " + (dir_ / folder).string() + "/", 0), 0u) << r.Out;
        EXPECT_NE(r.Out.find(".lpr\n"), std::string::npos) << r.Out;  // the project is its main source
        for (const char* form : example.Forms)
            EXPECT_NE(r.Out.find("  (form " + (dir_ / folder / form).string() + ")\n"), std::string::npos) << r.Out;
    }
}

TEST_F(CliLazarus, ThePrefixPassRenamesWhatTheTableNamesAndTheFormsReadBack) {
    // The file gets one CLASS=prefix line per entry, such as TBUTTON=btn, after a comment line.
    std::string pre = "; the test's table\r\n";
    for (const auto& [cls, prefix] : kTable) pre += cls + "=" + prefix + "\r\n";
    Write("t.pre", pre);
    size_t renamed = 0;
    for (const TExample& example : kProjects) {
        SCOPED_TRACE(example.Folder);
        const std::string folder = fs::path(example.Folder).filename().string();
        Copy(example, folder);
        const std::string project = folder + "/" + example.Project;
        Result r = Run({"prefix", "--registry", store_, "--table", "t.pre", "--yes", "--write", project});
        ASSERT_EQ(r.Status, 0) << r.Err;
        for (const char* form : example.Forms) {
            // The original comes from the installed examples, since the copy's form has already
            // been rewritten by the command.
            const fs::path original = fs::path(kExamples) / example.Folder / form;
            const std::string saved = Read(folder + "/" + form);
            std::vector<std::pair<std::string, std::string>> before, after;
            Objects(rtl::ParseTextForm(clitest::Slurp(original), original.string()), before);
            Objects(rtl::ParseTextForm(saved, form), after);  // what was saved reads again
            // The loop below pairs the lists by index, so unequal sizes must stop the test here.
            ASSERT_EQ(before.size(), after.size());
            for (size_t i = 0; i < after.size(); ++i) {
                auto prefix = kTable.find(after[i].second);
                // A class outside the table must keep its object's name exactly.
                if (prefix == kTable.end()) {
                    EXPECT_EQ(after[i].first, before[i].first);
                    continue;
                }
                // Case is ignored on both sides: for TBUTTON, "btnOk" and "BtnOk" both pass,
                // "Button1" does not.
                EXPECT_EQ(rtl::UpperCase(after[i].first).rfind(rtl::UpperCase(prefix->second), 0), 0u)
                    << after[i].first;
                // An object whose name already carried its prefix is neither counted nor looked up
                // in the unit.
                if (after[i].first != before[i].first) {
                    ++renamed;
                    // The unit's field follows (the unit is .pas or, for listview, .pp).
                    fs::path unit = dir_ / folder / fs::path(form).replace_extension(".pas");
                    if (!fs::exists(unit)) unit.replace_extension(".pp");
                    const std::string text = clitest::Slurp(unit);
                    EXPECT_NE(text.find(after[i].first + ":"), std::string::npos) << after[i].first;
                }
            }
        }
        // A second pass over the saved project must find nothing left to rename: status 0 and no
        // output.
        r = Run({"prefix", "--registry", store_, "--table", "t.pre", "--check", project});
        EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
        EXPECT_EQ(r.Out, "");
    }
    // Counted over all the projects together; without it the test would also pass if the command
    // renamed nothing.
    EXPECT_GT(renamed, 20u);
}

// Each run gets its own fresh copy, so neither works on sources the other has already stripped.
TEST_F(CliLazarus, TheStriperGivesTheSameOverTheProjectAndOverItsFolder) {
    for (const TExample& example : kProjects) {
        SCOPED_TRACE(example.Folder);
        const std::string name = fs::path(example.Folder).filename().string();
        Copy(example, "project/" + name);
        Copy(example, "folder/" + name);
        Result byProject = Run({"strip", "--registry", store_, "--write", "project/" + name + "/" + example.Project});
        ASSERT_EQ(byProject.Status, 0) << byProject.Err;
        Result byFolder = Run({"strip", "--registry", store_, "--write", "folder/" + name});
        ASSERT_EQ(byFolder.Status, 0) << byFolder.Err;
        size_t stripped = 0;
        // Not recursive: only files directly in the example's folder are compared.
        for (const auto& e : fs::directory_iterator(dir_ / "project" / name)) {
            const std::string file = e.path().filename().string(), ext = e.path().extension().string();
            if (ext != ".pas" && ext != ".pp" && ext != ".lpr") continue;
            const std::string original = clitest::Slurp(fs::path(kExamples) / example.Folder / file);
            const std::string bytes = Read("project/" + name + "/" + file);
            EXPECT_EQ(bytes, Read("folder/" + name + "/" + file)) << file;
            // The comparison adds 1 for each file that got shorter.
            stripped += bytes.size() < original.size();
            EXPECT_NE(bytes.find("{$mode objfpc}"), std::string::npos) << file;  // directives stay
            std::smatch m;
            // Matches a // comment, or a brace comment whose first character is not $, so {$mode
            // objfpc} passes. A // inside a string literal would match too, so an example added to
            // kProjects must have none.
            EXPECT_FALSE(std::regex_search(bytes, m, std::regex("//[^\n]*|\\{[^$][^}]*\\}")))
                << file << ": " << m.str();
        }
        EXPECT_GE(stripped, 2u);
    }
}

TEST_F(CliLazarus, APackageAndBadProjectFilesAreRead) {
    // Forms stays empty because Copy() uses only Folder and this test checks no forms.
    Copy({"codepageconverter/filefind", "filefindlaz.lpk", {}}, "filefind");
    Result r = Run({"open", "--registry", store_, "filefind/filefindlaz.lpk"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("  " + (dir_ / "filefind/filefind.pas").string() + "\n"), std::string::npos) << r.Out;

    // Not XML, not a Lazarus file, and a project whose units are missing: named, exit 2.
    Write("bad/NotXml.lpi", "program NotXml;\n");
    // The root element stands on the second line, which is the (2) expected in the message below.
    Write("bad/Other.lpi", "<?xml version=\"1.0\"?>\n<Other/>\n");
    Write("bad/Missing.lpr", "program Missing;\nbegin\nend.\n");
    // Missing.lpr exists and gone.pas does not, so the error has to name the second unit.
    Write("bad/Missing.lpi",
          "<?xml version=\"1.0\"?>\n<CONFIG><ProjectOptions><Units Count=\"2\">\n"
          "<Unit0><Filename Value=\"Missing.lpr\"/><IsPartOfProject Value=\"True\"/></Unit0>\n"
          "<Unit1><Filename Value=\"gone.pas\"/><IsPartOfProject Value=\"True\"/></Unit1>\n"
          "</Units></ProjectOptions></CONFIG>\n");
    // File is passed relative to the test's folder, while Says expects the full path in the
    // message.
    const struct {
        const char* File;
        std::string Says;
    } cases[] = {
        {"bad/NotXml.lpi", (dir_ / "bad/NotXml.lpi").string() + "(1): not well-formed XML"},
        {"bad/Other.lpi", (dir_ / "bad/Other.lpi").string() + "(2): not a Lazarus project or package"},
        {"bad/Missing.lpi", (dir_ / "bad/gone.pas").string() + " cannot be opened"},
    };
    for (const auto& c : cases) {
        r = Run({"open", "--registry", store_, c.File});
        EXPECT_EQ(r.Status, 2) << c.File;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
}

}  // namespace
