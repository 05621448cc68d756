// The Signals tool window on a large trace: 10000 signals in 3 data sources
// and 200 groups on two levels. Times showing the document (with and
// without a filter pattern) and one filter keystroke through the tool box,
// each against the same run's baseline: building the same rows' texts alone
// (shortened names, symbols, group names). Prints each ratio to the
// baseline; the target is 1.5.

#include "core/ResourceString.h"
#include "dm/CSharedTraceFile.h"
#include "dm/SignalStoreValues.h"
#include "dm/SignalRef.h"
#include "dm/SourceRef.h"
#include "dm/Trace.h"
#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "kelvora-app/toolboxes/signallist/CSignalListCtrl.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "ui/gfx/GraphEx.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSignals = 10000;
constexpr int kSources = 3;
constexpr int kTopGroups = 20;
constexpr int kSubGroups = 9; // 20 + 20 * 9 = 200 groups

class Frame : public CDocFrame {
public:
    CDocument* GetDocument() const override { return document; }
    CView* GetActiveView() const override { return nullptr; }
    void ActivateFrame() override {}
    void OnUpdateFrameTitle() override {}
    CDocument* document = nullptr;
};

// The application around the box: one active document, nothing else.
void Check(DM::ResultCode code, const char* what)
{
    if (code == 0)
        return;
    std::fprintf(stderr, "%s failed: %u\n", what, unsigned(code));
    std::exit(1);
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

std::wstring GroupText(int i)
{
    const int top = i % kTopGroups;
    const int sub = (i / kTopGroups) % (kSubGroups + 1);
    std::wstring text = L"Group" + std::to_wstring(top);
    if (sub > 0)
        text += L"\tSub" + std::to_wstring(sub);
    return text;
}

// One process-wide trace and document, made on first use.
struct World {
    World()
    {
        plat::InitUi();
        GraphEx_Init();
        SetStringTableLoader(&plat::LoadString);
        CPluginDllInfo* container = nullptr;
        GetBuiltinPluginDllInfo(&container);
        GetPluginManager().RegisterContainer(container);
        SetViewHost(&host);
        SetDocumentHost(&documentHost);
        folder = std::filesystem::temp_directory_path() / ("signal-list-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const auto path = folder / "large.kvtrace";
        // A new source has 512 slots by default; these sources need more.
        DM::SignalSlotCount = 4096;
        {
            DM::CSharedTraceFile file;
            Check(file.Open(path, true, false), "creating the trace");
            for (int s = 0; s < kSources; ++s) {
                DM::Source* source = nullptr;
                Check(file.GetTrace()->AddSource(source, L"Source " + std::to_wstring(s), L"Bench", 7),
                      "adding a source");
                DM::SourceRef ref(source);
                for (int i = s; i < kSignals; i += kSources) {
                    DM::SignalRef* signal = nullptr;
                    const auto code = ref.AddSignal(
                        signal, L"Module_" + std::to_wstring(i % 97) + L"_Signal_" + std::to_wstring(i), 9, 4, false);
                    if (signal == nullptr) {
                        std::fprintf(stderr, "adding signal %d failed: %u\n", i, unsigned(code));
                        std::exit(1);
                    }
                    signal->SetSymbol(L"SYM_" + std::to_wstring(i));
                    std::int32_t value = i;
                    Check(signal->AddSample(&value, 4, 10), "adding a sample");
                }
            }
            Check(file.Close(), "closing the trace");
        }
        document = std::make_unique<CKelvoraDoc>();
        document->m_bAutoDelete = false;
        document->OnOpenDocument(path.wstring());
        for (std::size_t i = 0; i < document->GetSignals().size(); ++i)
            document->GetSignals()[i]->SetGroup(GroupText(int(i)));
        host.frame.document = document.get();
        box.Create(L"Signals", nullptr, 3005, 0);
        box.MoveWindow(0, 0, 320, 800);
        box.ShowWindow(SW_SHOW);
        plat::PumpMessages();
    }
    ~World()
    {
        box.DestroyWindow();
        document.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    ViewHost host;
    DocumentHost documentHost;
    std::filesystem::path folder;
    std::unique_ptr<CKelvoraDoc> document;
    CSignalToolBox box;
};

World& GetWorld()
{
    static World world;
    return world;
}

// Every group expanded, so that every signal has a row.
void ExpandAll(CKelvoraDoc& document)
{
    auto tree = BuildSignalTree(document, CSignalListCtrlSettings(true, true));
    for (const auto& [key, group] : tree->GetGroups())
        group->SetExpanded(true);
    document.SetSignalListRoot(tree);
}

void BM_BaselineRowTexts(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state) {
        std::size_t total = 0;
        for (CSignal* signal : world.document->GetSignals()) {
            total += GetShortSignalName(*signal, nullptr, 0).size();
            total += GetShortSignalSymbol(*signal, nullptr, 0).size();
            const std::wstring group = signal->GetGroup();
            total += group.substr(group.rfind(L'\t') + 1).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSignals);
}
BENCHMARK(BM_BaselineRowTexts)->Unit(benchmark::kMillisecond);

// The tree alone, without rows: how much of showing is building.
void BM_BuildSignalTree(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildSignalTree(*world.document, CSignalListCtrlSettings(true, true)));
    state.SetItemsProcessed(state.iterations() * kSignals);
}
BENCHMARK(BM_BuildSignalTree)->Unit(benchmark::kMillisecond);

void ShowDocument(benchmark::State& state, const wchar_t* pattern)
{
    World& world = GetWorld();
    CSignalListCtrl& list = world.box.GetList();
    for (auto _ : state) {
        state.PauseTiming();
        ExpandAll(*world.document);
        state.ResumeTiming();
        list.ShowDocument(world.document.get(), nullptr, 2, pattern);
    }
    state.counters["rows"] = list.GetItemCount();
    state.SetItemsProcessed(state.iterations() * kSignals);
}

void BM_ShowDocument(benchmark::State& state) { ShowDocument(state, nullptr); }
BENCHMARK(BM_ShowDocument)->Unit(benchmark::kMillisecond);

void BM_ShowDocumentWithPattern(benchmark::State& state) { ShowDocument(state, L"sig*_1?"); }
BENCHMARK(BM_ShowDocumentWithPattern)->Unit(benchmark::kMillisecond);

// One character typed into the filter edit, and taken back.
void BM_FilterKeystroke(benchmark::State& state)
{
    World& world = GetWorld();
    world.box.Sync(false, true);
    CSignalFilterEdit& edit = world.box.GetFilterEdit();
    edit.SetFocus();
    plat::PumpMessages();
    for (auto _ : state) {
        state.PauseTiming();
        ExpandAll(*world.document);
        state.ResumeTiming();
        plat::SimulateKey(edit, '7', L"7");
        state.PauseTiming();
        world.document->SetSignalFilterText(L"");
        edit.SetText(L"");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSignals);
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto baseline = reporter.times.find("BM_BaselineRowTexts");
    // On a loaded machine the CPU times compare more fairly than the real ones.
    if (baseline != reporter.times.end() && baseline->second.first > 0 && baseline->second.second > 0)
        for (const auto& [name, time] : reporter.times)
            if (name != baseline->first)
                std::printf("%s / baseline = %.2f real, %.2f CPU (target 1.5)\n", name.c_str(),
                            time.first / baseline->second.first, time.second / baseline->second.second);
    benchmark::Shutdown();
    return 0;
}
