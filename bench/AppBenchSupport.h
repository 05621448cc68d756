#pragma once
// What the application's benchmarks put around a tool window: a view host
// with one active document window, a quiet document host, a check of the
// storage layer's result codes and the reporter that prints each run's
// ratio to the same run's baseline.

#include "HeadlessUi.h"
#include "TargetRatio.h"

#include "core/ResourceString.h"
#include "dm/CSharedTraceFile.h"
#include "dm/ResultCodes.h"
#include "dm/SignalRef.h"
#include "dm/SourceRef.h"
#include "dm/Trace.h"
#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"
#include "ui/gfx/GraphEx.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace app_bench {

class Frame : public CDocFrame {
public:
    CDocument* GetDocument() const override { return document; }
    CView* GetActiveView() const override { return nullptr; }
    void ActivateFrame() override {}
    void OnUpdateFrameTitle() override {}
    CDocument* document = nullptr;
};

inline void Check(DM::ResultCode code, const char* what)
{
    if (code == 0)
        return;
    std::fprintf(stderr, "%s failed: %u\n", what, unsigned(code));
    std::exit(1);
}

// A closed trace of one source whose signals ("Value 0", "Value 1", ...)
// hold two samples each, at 0 and at end: the range a document shows.
inline void WriteTwoSampleTrace(const std::filesystem::path& path, int signals, std::int64_t end)
{
    DM::CSharedTraceFile file;
    Check(file.Open(path, true, false), "creating the trace");
    DM::Source* source = nullptr;
    Check(file.GetTrace()->AddSource(source, L"Source", L"Bench", 7), "adding a source");
    DM::SourceRef ref(source);
    for (int s = 0; s < signals; ++s) {
        DM::SignalRef* signal = nullptr;
        Check(ref.AddSignal(signal, L"Value " + std::to_wstring(s), 9, 4, false), "adding a signal");
        for (std::int64_t time : {std::int64_t(0), end}) {
            std::int32_t value = s + 1;
            Check(signal->AddSample(&value, 4, time), "adding a sample");
        }
    }
    Check(file.Close(), "closing the trace");
}

// A document on the trace at path, as the application opens one; one that
// cannot be opened ends the benchmark.
inline std::unique_ptr<CKelvoraDoc> OpenBenchDocument(const std::filesystem::path& path)
{
    auto document = std::make_unique<CKelvoraDoc>();
    document->m_bAutoDelete = false;
    if (!document->OnOpenDocument(path.wstring())) {
        std::fprintf(stderr, "opening %s failed\n", path.string().c_str());
        std::exit(1);
    }
    return document;
}

class ViewHost : public IViewHost {
public:
    int GetInitialTabBarWidth() override { return 200; }
    void SetInitialTabBarWidth(int) override {}
    bool GetValueColumn() override { return true; }
    void SetValueColumn(bool) override {}
    int GetFlagAlignment() override { return 0; }
    void SetFlagAlignment(int) override {}
    int GetRightClickBehaviour() override { return 0; }
    void UpdateMenuBar() override {}
    CDocFrame* GetActiveChildFrame() override { return &frame; }
    const plat::Menu* GetDocumentMenu() override { return nullptr; }
    plat::Wnd* GetMainWindow() override { return nullptr; }
    void UpdateToolBoxes(unsigned, const void*, bool) override {}
    bool HandleToolBoxHotKey(bool, bool, UINT) override { return false; }
    bool HasPropertiesToolBox() override { return false; }
    const void* GetPropertiesOwner() override { return nullptr; }
    void SetPropertyObjects(const void*, const std::vector<CSignal*>&) override {}
    void SyncSignals(bool, bool) override {}
    void ShowSignalSelection(CKelvoraDoc&) override {}
    void ShowToolBox(unsigned) override {}
    void UpdateAllDocuments(LPARAM) override {}
    void ShowInFlagList(CFlag*) override {}
    void PopUpMeasureToolBox(POINT) override {}
    void EditFlagDescription(CFlag*, POINT) override {}
    void ForgetFlag(const CFlag*) override {}

    Frame frame;
};

class DocumentHost : public IDocumentHost {
public:
    HWND GetMainWindow() override { return nullptr; }
    void* GetUiThread() override { return nullptr; }
    CKelvoraDoc* GetActiveDocument() override { return nullptr; }
    void AddToRecentFileList(const std::wstring&) override {}
    void RemoveFromRecentFileList(const std::wstring&) override {}
    void UpdateToolBoxes(int) override {}
    void DrainThreadCommands() override {}
    void OnSignalRemoved(CKelvoraDoc&) override {}
    void OnDocumentDestroyed(CKelvoraDoc&) override {}
    bool IsRepairRequested() override { return false; }
    bool RunRepairDialog(bool, const std::wstring&, std::wstring&) override { return false; }
    bool IsAutoScroll() override { return false; }
    void UpdateAllDocuments(LPARAM) override {}
    bool OpenDocumentFile(const std::wstring&) override { return false; }
};

// Keeps each run's time per iteration so that the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0)
                times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    // Real and CPU time per iteration.
    std::map<std::string, std::pair<double, double>> times;
};

// The user interface, the string table, the built-in signal types and the
// hosts; answers a new temporary folder for the benchmark's files.
inline std::filesystem::path StartAppBench(IViewHost& host, IDocumentHost& documentHost, const std::string& name)
{
    StartHeadlessUi();
    GraphEx_Init();
    SetStringTableLoader(&plat::LoadString);
    CPluginDllInfo* container = nullptr;
    GetBuiltinPluginDllInfo(&container);
    GetPluginManager().RegisterContainer(container);
    SetViewHost(&host);
    SetDocumentHost(&documentHost);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs the benchmarks and prints every run's ratio to the baseline run.
inline int RunWithRatios(int argc, char** argv, const char* baselineName, double target)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto baseline = reporter.times.find(baselineName);
    // On a loaded machine the CPU times compare more fairly than the real ones.
    if (baseline != reporter.times.end() && baseline->second.first > 0 && baseline->second.second > 0)
        for (const auto& [name, time] : reporter.times)
            if (name != baseline->first) {
                std::printf("%s / baseline = %.2f real, %.2f CPU\n", name.c_str(),
                            time.first / baseline->second.first, time.second / baseline->second.second);
                PrintTargetRatio(name + " / baseline, CPU", time.second / baseline->second.second,
                                 RatioBound::AtMost, target);
            }
    benchmark::Shutdown();
    return 0;
}

} // namespace app_bench
