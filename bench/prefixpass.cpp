// The prefix expert's on-demand pass over a generated project of 200 forms with 100
// components each (four classes of five in the table, so 80 renames a form, each field
// renamed in its unit too), through the expert's menu command with the Modify Component
// Name dialog answered with its proposal. The baseline in the same run is opening and
// closing the same project (reading every unit and form file, building the forms); the
// figure to quote is the ratio of the pass to the opening.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "experts/forms/FHPrefix.h"
#include "framework/FHExpert.h"
#include "framework/controls/FHControls.h"
#include "headless/HeadlessIDE.h"
#include "headless/modules/Modules.h"
#include "ide/IDEServices.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"

namespace {

namespace fs = std::filesystem;

// Forms and ComponentsPerForm also feed the check at the end of BM_PrefixPass, so the expected
// rename count follows a change of size. ComponentsPerForm should stay a multiple of five for its
// 4/5 share to be exact.
constexpr int Forms = 200, ComponentsPerForm = 100;
// The order matters: TPanel is followed by TCheckBox, so each panel receives exactly one child, a
// check box.
const char* const Classes[] = {"TButton", "TLabel", "TEdit", "TPanel", "TCheckBox"};

// The temporary stream closes at the end of the statement, so the file is complete on disk when
// the call returns.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// uNNN.pas / uNNN.dfm pairs and Sample.dpr; every fifth component sits on the panel
// before it.
fs::path GenerateProject() {
    const fs::path dir = fs::temp_directory_path() / ("fh_bench_prefix_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string project = "program Sample;\r\n\r\nuses";
    for (int f = 0; f < Forms; ++f) {
        // Counting from 1000 gives every name the same width: u1000 with TForm1000 up to u1199
        // with TForm1199.
        const std::string unit = "u" + std::to_string(1000 + f), form = "TForm" + std::to_string(1000 + f);
        std::string pas =
            "unit " + unit +
            ";\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Controls, Forms, StdCtrls, ExtCtrls;\r\n\r\ntype\r\n  " +
            form + " = class(TForm)\r\n";
        std::string dfm = "object Form" + std::to_string(1000 + f) + ": " + form +
                          "\r\n  Left = 0\r\n  Top = 0\r\n  Caption = 'Form'\r\n";
        // One counter per class keeps names unique within a form: c = 7 gives k = 2 and the second
        // TEdit, so Edit2.
        int count[5] = {};
        bool panelOpen = false;
        for (int c = 0; c < ComponentsPerForm; ++c) {
            const int k = c % 5;
            const std::string cls = Classes[k], name = std::string(cls).substr(1) + std::to_string(++count[k]);
            pas += "    " + name + ": " + cls + ";\r\n";
            const std::string indent = panelOpen ? "    " : "  ";
            dfm += indent + "object " + name + ": " + cls + "\r\n" + indent + "  Left = " + std::to_string(8 * c) +
                   "\r\n" + indent + "  Top = 8\r\n" + indent + "  Width = 75\r\n" + indent + "  Height = 25\r\n";
            // A panel's object block is left open here. For c = 3 the panel starts at two spaces;
            // c = 4 then writes its check box at four spaces with its own end, and the extra end
            // at two spaces closes the panel.
            if (cls == "TPanel") {
                panelOpen = true;  // the next component goes on it
                continue;
            }
            dfm += indent + "end\r\n";
            if (panelOpen) {
                dfm += "  end\r\n";
                panelOpen = false;
            }
        }
        // Needed only when the last component is a panel, for instance with 99 components; with
        // 100 the last one is a check box, which has already closed it.
        if (panelOpen) dfm += "  end\r\n";
        pas += "  private\r\n  public\r\n  end;\r\n\r\nvar\r\n  Form" + std::to_string(1000 + f) + ": " + form +
               ";\r\n\r\nimplementation\r\n\r\n{$R *.DFM}\r\n\r\nend.\r\n";
        dfm += "end\r\n";
        WriteFile(dir / (unit + ".pas"), pas);
        WriteFile(dir / (unit + ".dfm"), dfm);
        // The comma goes before every entry but the first, and the semicolon follows after the
        // loop. The first entry reads u1000 in 'u1000.pas' {Form1000}.
        project += std::string(f ? "," : "") + "\r\n  " + unit + " in '" + unit + ".pas' {" + form.substr(1) + "}";
    }
    WriteFile(
        dir / "Sample.dpr",
        project + ";\r\n\r\n{$R *.RES}\r\n\r\nbegin\r\n  Application.Initialize;\r\n  Application.Run;\r\nend.\r\n");
    return dir;
}

// "All Forms In Project", every proposal accepted, the log not saved.
class TAnswers : public vcl::TUIDriver {
public:
    // Answers a modal form by clicking its button in code and returning the result the click
    // handler left. The radio button is set before the click so that the handler already sees the
    // choice. A form without the expected button counts as cancelled.
    vcl::TModalResult ShowModal(vcl::TCustomForm& form) override {
        const char* ok = form.ClassName() == "TFormPrefix" ? "btnPrefix" : "btnConfirm";
        if (form.ClassName() == "TFormPrefix")
            if (auto* all = dynamic_cast<vcl::TRadioButton*>(form.FindComponent("rbAll"))) all->SetChecked(true);
        auto* button = dynamic_cast<vcl::TButton*>(form.FindComponent(ok));
        if (!button) return vcl::mrCancel;
        ++Shown;
        button->Click();
        return form.ModalResult();
    }
    int MessageBox(const std::string&, const std::string&, unsigned flags) override {
        return vcl::MessageBoxDefaultAnswer(flags);
    }
    vcl::TModalResult MessageDlg(const std::string&, vcl::TMsgDlgType, vcl::TMsgDlgButtons buttons, int) override {
        return vcl::MsgDlgDefaultResult(buttons);
    }
    bool ExecuteFileDialog(vcl::TOpenDialog&) override { return false; }
    long Shown = 0;
};

// The headless IDE with the prefix expert's unit started, as the add-in runs it.
struct TSession {
    // The order is a dependency chain: the services pointer needs the IDE, and the expert and its
    // table are used only after their unit's initialization. TCheckBox gets no table entry, which
    // leaves one component in five without a prefix.
    TSession() {
        fh::FHControlsInitialization();
        ide = std::make_unique<headless::THeadlessIDE>(store);
        fh::BorlandIDEServices =
            rtl::IPtr<ota::IBorlandIDEServices>(static_cast<ota::IBorlandIDEServices*>(&ide->Services()));
        fh::FHExpertInitialization();
        fh::FHPrefixInitialization();
        fh::PrefixExpert->SetAutoPopSuggestDlg(false);
        fh::PrefixExpert->SetPopPrefixDefine(false);
        for (const char* line : {"TButton=btn", "TLabel=lbl", "TEdit=edt", "TPanel=pnl"}) fh::PrefixTable->Add(line);
        vcl::SetUIDriver(&answers);
    }
    // Undoes the constructor in reverse. The driver is detached while answers still exists, and
    // the global services pointer, which refers into the IDE, is cleared before ide is destroyed.
    ~TSession() {
        vcl::SetUIDriver(nullptr);
        ide->Modules().CloseAll();
        fh::FHPrefixFinalization();
        fh::FHExpertFinalization();
        fh::BorlandIDEServices = nullptr;
        ide.reset();
        fh::FHControlsFinalization();
    }
    // Declared before ide, which is constructed on it, so the store outlives the IDE.
    vcl::TMemoryRegistryStore store;
    std::unique_ptr<headless::THeadlessIDE> ide;
    TAnswers answers;
};

// Generated on the first call and shared by both benchmarks. They call it before their timing
// loops, so generation is never timed.
const fs::path& Project() {
    static const fs::path dir = GenerateProject();
    return dir;
}

void BM_OpenProject(benchmark::State& state) {
    TSession session;
    const std::string dpr = (Project() / "Sample.dpr").string();
    for (auto _ : state) {
        session.ide->Modules().Open(dpr);
        session.ide->Modules().CloseAll();
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Only Run is timed. Every iteration opens the project afresh, because the pass renames components
// in the open modules.
void BM_PrefixPass(benchmark::State& state) {
    TSession session;
    const std::string dpr = (Project() / "Sample.dpr").string();
    long renamed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.ide->Modules().Open(dpr);
        state.ResumeTiming();
        fh::PrefixExpert->Run();
        state.PauseTiming();
        // The log is counted as three entries per rename, so 48,000 entries mean 16,000 renames.
        // It is read with the timer paused, and the last pass's figure is kept.
        renamed = fh::PrefixExpert->RenameLog().Count() / 3;
        session.ide->Modules().CloseAll();
        state.ResumeTiming();
    }
    // The expected count is 200 * 100 * 4 / 5 = 16,000; any other number marks the benchmark as
    // failed, so a pass that skipped work cannot yield a fast time.
    if (renamed != Forms * ComponentsPerForm * 4 / 5) state.SkipWithError("the pass did not rename every component");
    state.counters["renames"] = static_cast<double>(renamed);
    // The inverted rate is time divided by renames, held in seconds: a pass of 1.6 s over 16,000
    // renames gives 0.0001, or 100 microseconds each.
    state.counters["per_rename_us"] = benchmark::Counter(
        static_cast<double>(renamed), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrefixPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// Written out instead of BENCHMARK_MAIN because the shared project may be deleted only after the
// last benchmark. The error code keeps a failed removal from throwing.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(Project(), error);
    return 0;
}
