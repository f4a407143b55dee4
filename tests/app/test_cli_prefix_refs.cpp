// fernhold prefix and what the forms and units it saves still say of one another:
// references that follow the renames, fields the unit must have, frames' own names.
#include <string>
#include <vector>

#include "../designer/ReferenceCases.h"
#include "CliFixture.h"

namespace {

using clitest::Result;

class CliPrefixRefs : public clitest::CliTest {
protected:
    Result Prefix(std::vector<std::string> args) const {
        args.insert(args.begin(), {"prefix", "--registry", store_});
        return Run(args);
    }
    // The project Refs.dpr with Main (and Other), each unit declaring the form's fields.
    void WriteProject(const std::string& dir, const std::string& main, const char* other = nullptr) const {
        Write(dir + "/Main.dfm", main);
        Write(dir + "/Main.pas", refcases::UnitFor("Main", main));
        if (other) {
            Write(dir + "/Other.dfm", other);
            Write(dir + "/Other.pas", refcases::UnitFor("Other", other));
        }
        Write(dir + "/Refs.dpr", refcases::ProjectFor(other != nullptr));
    }
};

TEST_F(CliPrefixRefs, EveryReferenceFollowsTheRenamesIntoTheSavedForms) {
    int n = 0;
    for (const refcases::TCase& c : refcases::Cases()) {
        SCOPED_TRACE(c.What);
        const std::string dir = 'c' + std::to_string(n++);
        WriteProject(dir, c.Main, c.Other);
        std::string table = "; the case's classes\r\n";
        for (const refcases::TRename& r : c.Renames) table += std::string(r.ClassName) + "=" + r.Prefix + "\r\n";
        Write(dir + "/t.pre", table);
        Result r = Prefix({"--table", dir + "/t.pre", "--yes", "--write", dir + "/Refs.dpr"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(Read(dir + "/Main.dfm"), refcases::Edited(c.Main, c.MainEdits));
        if (c.Other) {
            EXPECT_EQ(Read(dir + "/Other.dfm"), refcases::Edited(c.Other, c.OtherEdits));
        }
        // The saved project loads again, and nothing is left to rename.
        r = Prefix({"--table", dir + "/t.pre", "--check", dir + "/Refs.dpr"});
        EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
    }
}

// Fields the designer keeps after an explicit "published" or in a later section are found
// and follow; a component whose field the unit does not declare is not renamed, and
// neither its form nor its unit changes.
TEST_F(CliPrefixRefs, AComponentWhoseFieldIsMissingIsLeftAsItIsAndTheRunFails) {
    const std::string dfm =
        "object MainForm: TMainForm\r\n  object Button1: TButton\r\n  end\r\n  object Button2: TButton\r\n  end\r\n"
        "  object Button3: TButton\r\n  end\r\nend\r\n";
    const std::string pas =
        "unit Main;\r\n\r\ninterface\r\n\r\ntype\r\n  TMainForm = class(TForm)\r\n  published\r\n    Button1: TButton;\r\n"
        "    procedure Button1Click(Sender: TObject); virtual;\r\n  private\r\n    FCount: Integer;\r\n  published\r\n"
        "    Button2: TButton;\r\n  end;\r\n\r\nimplementation\r\n\r\nend.\r\n";
    Write("Main.dfm", dfm);
    Write("Main.pas", pas);
    Write("Refs.dpr", refcases::ProjectFor(false));
    Write("t.pre", "TButton=btn\r\n");
    Result r = Prefix({"--table", "t.pre", "--check", "Refs.dpr"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("Main.dfm: Button3 has no field in TMainForm (Main.pas)"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out,
              "Main.dfm: Button1 lacks its prefix (btnButton1)\nMain.dfm: Button2 lacks its prefix (btnButton2)\n"
              "Main.dfm: Button3 lacks its prefix (btnButton3)\n");

    r = Prefix({"--table", "t.pre", "--yes", "--write", "Refs.dpr"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("Button3 kept (Cannot rename Button3: Main.pas declares no field Button3 in TMainForm)"),
              std::string::npos)
        << r.Err;
    std::string expected = dfm;
    expected.replace(expected.find("Button1:"), 7, "btnButton1");
    expected.replace(expected.find("Button2:"), 7, "btnButton2");
    EXPECT_EQ(Read("Main.dfm"), expected);
    std::string unit = pas;
    unit.replace(unit.find("Button1:"), 7, "btnButton1");
    unit.replace(unit.find("Button2:"), 7, "btnButton2");
    EXPECT_EQ(Read("Main.pas"), unit);
}

// A pair of which only one half was written: the form renamed, the unit not.
TEST_F(CliPrefixRefs, AFormAndUnitThatDisagreeAreReportedByTheCheckAndThePass) {
    Write("Main.dfm", "object MainForm: TMainForm\r\n  object btnButton1: TButton\r\n  end\r\nend\r\n");
    const std::string pas =
        refcases::UnitFor("Main", "object MainForm: TMainForm\r\n  object Button1: TButton\r\n  end\r\nend\r\n");
    Write("Main.pas", pas);
    Write("Refs.dpr", refcases::ProjectFor(false));
    Write("t.pre", "TButton=btn\r\n");
    for (const char* mode : {"--check", "--yes"}) {
        SCOPED_TRACE(mode);
        Result r = Prefix({"--table", "t.pre", mode, "Refs.dpr"});
        EXPECT_EQ(r.Status, 2) << r.Out;
        EXPECT_NE(r.Err.find("fernhold prefix: Main.dfm: btnButton1 has no field in TMainForm (Main.pas)"),
                  std::string::npos)
            << r.Err;
    }
    EXPECT_EQ(Read("Main.pas"), pas);
}

TEST_F(CliPrefixRefs, AFramesComponentsAreTheFramesAndTheFormsOwnAreNotMissed) {
    // The frame's Button1 comes first in the file and is written "inherited".
    const std::string dfm =
        "object MainForm: TMainForm\r\n  inline Frame11: TFrame1\r\n    inherited Button1: TButton\r\n    end\r\n"
        "    inherited Frame21: TFrame2\r\n      inherited Button1: TButton\r\n      end\r\n    end\r\n  end\r\n"
        "  object Button1: TButton\r\n  end\r\nend\r\n";
    WriteProject(".", dfm);
    Write("t.pre", "TButton=btn\r\n");
    Result r = Prefix({"--table", "t.pre", "--check", "Refs.dpr"});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "Main.dfm: Button1 lacks its prefix (btnButton1)\n");
    r = Prefix({"--table", "t.pre", "--yes", "--write", "Refs.dpr"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Read("Main.dfm"), refcases::Edited(dfm, {{"object Button1", "object btnButton1"}}));
}

}  // namespace
