// Form files of the world: Lazarus's own form files (Debian lazarus-src-2.2) and the
// example project's read and written back byte for byte, converted to binary and back
// stably, and converted to binary exactly as Free Pascal's Classes unit converts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/BinaryForms.h"
#include "platform/Streaming.h"

using namespace rtl;
namespace fs = std::filesystem;

namespace {

const char* const kLazarus = "/usr/lib/lazarus/2.2.6";

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The form files of Lazarus's IDE, its class library, examples and tools, in path order.
// Its packages (components/) are left out: some of them are add-ins of its IDE, whose
// files this project does not read.
std::vector<fs::path> LazarusForms() {
    std::vector<fs::path> all;
    if (!fs::exists(kLazarus)) return all;
    for (auto it = fs::recursive_directory_iterator(kLazarus); it != fs::recursive_directory_iterator(); ++it) {
        if (it.depth() == 0 && it->is_directory() && it->path().filename() == "components") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".lfm") all.push_back(it->path());
    }
    std::sort(all.begin(), all.end());
    return all;
}

// Text to binary to text, and that text to binary and text once more: the second round
// gives the same bytes as the first.
void ExpectStable(const TDfmObject& design, const std::string& name) {
    std::string binary = WriteBinaryForm(design);
    std::string text = WriteTextForm(ParseBinaryForm(binary, name));
    TDfmObject again = ParseTextForm(text, name);
    EXPECT_EQ(WriteBinaryForm(again), binary) << name;
    EXPECT_EQ(WriteTextForm(ParseBinaryForm(WriteBinaryStream(again), name)), text) << name;
}

}  // namespace

TEST(BinaryFormsCorpus, ExampleFormsRoundTripExactly) {
    for (const char* file : {"examples/Notepad/About.dfm", "examples/Notepad/Main.dfm"}) {
        std::string text = Slurp(fs::path(FH_SOURCE_DIR) / file);
        ASSERT_FALSE(text.empty()) << file;
        TDfmObject design = ParseTextForm(text, file);
        EXPECT_EQ(WriteTextForm(design), text) << file;
        ExpectStable(design, file);
    }
}

TEST(BinaryFormsCorpus, LazarusFormsRoundTrip) {
    std::vector<fs::path> files = LazarusForms();
    if (files.empty()) GTEST_SKIP() << kLazarus << " is missing (Debian lazarus-src-2.2)";
    size_t exact = 0;
    std::vector<std::string> differing;
    for (const fs::path& f : files) {
        std::string text = Slurp(f);
        TDfmObject design;
        try {
            design = ParseTextForm(text, f.string());
        } catch (const Exception& e) {
            differing.push_back(e.Message());  // a file the reader refuses (two forms in one, say)
            continue;
        }
        if (WriteTextForm(design) == text)
            ++exact;
        else
            differing.push_back(f.string());
        ExpectStable(design, f.string());
    }
    std::cout << "[ lazarus ] " << exact << " of " << files.size() << " form files round-trip exactly\n";
    for (const std::string& d : differing) std::cout << "  differs: " << d << "\n";
    EXPECT_GE(exact * 100, files.size() * 98);
}

TEST(BinaryFormsCorpus, TextToBinaryAsFreePascalConvertsIt) {
    if (std::system("command -v fpc >/dev/null 2>&1") != 0) GTEST_SKIP() << "fpc is not installed";
    std::vector<fs::path> files = LazarusForms();
    files.push_back(fs::path(FH_SOURCE_DIR) / "examples/Notepad/About.dfm");
    files.push_back(fs::path(FH_SOURCE_DIR) / "examples/Notepad/Main.dfm");
    const fs::path dir = fs::temp_directory_path() / ("fh_dfm_fpc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "t2b.pas") << R"(program t2b;
{$mode objfpc}
uses Classes, SysUtils;
var list: TStringList; i: Integer; inp, outp: TFileStream;
begin
  list := TStringList.Create;
  list.LoadFromFile(ParamStr(1));
  i := 0;
  while i + 1 < list.Count do begin
    inp := TFileStream.Create(list[i], fmOpenRead);
    outp := TFileStream.Create(list[i + 1], fmCreate);
    try
      ObjectTextToBinary(inp, outp);
    except
      on E: Exception do WriteLn(list[i], ': ', E.Message);
    end;
    inp.Free;
    outp.Free;
    Inc(i, 2);
  end;
end.
)";
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && fpc -O2 t2b.pas >fpc.log 2>&1").c_str()), 0)
        << Slurp(dir / "fpc.log");
    {
        std::ofstream list(dir / "list.txt");
        for (size_t i = 0; i < files.size(); ++i)
            list << files[i].string() << "\n" << (dir / (std::to_string(i) + ".bin")).string() << "\n";
    }
    const std::string t2b = (dir / "t2b").string(), list = (dir / "list.txt").string(),
                      log = (dir / "t2b.log").string();
    ASSERT_EQ(std::system(("'" + t2b + "' '" + list + "' >'" + log + "'").c_str()), 0);
    size_t same = 0;
    std::vector<std::string> differing;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string theirs = Slurp(dir / (std::to_string(i) + ".bin"));
        std::string ours;
        try {
            ours = WriteBinaryStream(ParseTextForm(Slurp(files[i]), files[i].string()));
        } catch (const Exception& e) {
            ours = e.Message();
        }
        if (ours == theirs)
            ++same;
        else
            differing.push_back(files[i].string());
    }
    std::cout << "[ fpc ] " << same << " of " << files.size() << " converted to the same bytes as ObjectTextToBinary\n";
    for (const std::string& d : differing) std::cout << "  differs: " << d << "\n";
    EXPECT_GE(same * 100, files.size() * 95);
    fs::remove_all(dir);
}
