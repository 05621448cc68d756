// The Signals tool window on a large trace: 10000 signals in 3 data sources
// and 200 groups on two levels. Times showing the document (with and
// without a filter pattern) and one filter keystroke through the tool box,
// each against the same run's baseline: building the same rows' texts alone
// (shortened names, symbols, group names). Prints each ratio to the
// baseline; the target is 1.5.

#include "AppBenchSupport.h"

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

using app_bench::Check;
using app_bench::DocumentHost;
using app_bench::ViewHost;

// Signals are dealt round robin, signal i to source i % 3, giving 3334, 3333 and 3333 per source.
constexpr int kSignals = 10000;
constexpr int kSources = 3;
constexpr int kTopGroups = 20;
constexpr int kSubGroups = 9; // 20 + 20 * 9 = 200 groups

// top = i % 20 and sub = (i / 20) % 10. sub 0 yields a top-level group only; otherwise the result
// is a tab-separated path. For example, i = 47 gives "Group7\tSub2". That makes 20 * 10 = 200
// distinct texts.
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
    // Writes and closes the trace, opens it as a document, assigns groups, then creates the tool
    // box. The frame must point at the document before the box is created.
    World()
    {
        folder = app_bench::StartAppBench(host, documentHost, "signal-list-bench");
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
        // The result of opening is not checked. Groups are assigned by position in the document's
        // signal list.
        document->OnOpenDocument(path.wstring());
        for (std::size_t i = 0; i < document->GetSignals().size(); ++i)
            document->GetSignals()[i]->SetGroup(GroupText(int(i)));
        host.frame.document = document.get();
        box.Create(L"Signals", nullptr, 3005, 0);
        box.MoveWindow(0, 0, 320, 800);
        box.ShowWindow(SW_SHOW);
        // Pumping here handles the window's creation and show messages before any benchmark times
        // anything.
        plat::PumpMessages();
    }
    // The window is destroyed before the document it shows is released. The static World is
    // destroyed at program exit.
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

// Built by the first benchmark that calls it, before that benchmark's timed loop.
World& GetWorld()
{
    static World world;
    return world;
}

// Every group expanded, so that every signal has a row.
void ExpandAll(CKelvoraDoc& document)
{
    // Builds a fresh tree, expands every group and installs it as the document's root. Both timed
    // loops call this with timing paused.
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
            // Without a tab, rfind yields npos, and npos + 1 wraps to 0, so the whole text is
            // kept. For example, "Group7\tSub2" gives "Sub2", while "Group7" stays "Group7".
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
        // Pausing keeps the tree rebuild out of the measured time, so only ShowDocument is
        // measured.
        state.PauseTiming();
        ExpandAll(*world.document);
        state.ResumeTiming();
        list.ShowDocument(world.document.get(), nullptr, 2, pattern);
    }
    // Row count after the last iteration, so the two show variants can be compared.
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
    // The edit gets focus and pending messages are handled first, so the simulated key reaches the
    // filter edit.
    world.box.Sync(false, true);
    CSignalFilterEdit& edit = world.box.GetFilterEdit();
    edit.SetFocus();
    plat::PumpMessages();
    for (auto _ : state) {
        state.PauseTiming();
        ExpandAll(*world.document);
        state.ResumeTiming();
        plat::SimulateKey(edit, '7', L"7");
        // Clearing the document's filter and the edit is untimed, so each iteration types into an
        // empty filter.
        state.PauseTiming();
        world.document->SetSignalFilterText(L"");
        edit.SetText(L"");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSignals);
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The baseline is named here by string, so renaming BM_BaselineRowTexts means changing this
    // argument too.
    return app_bench::RunWithRatios(argc, argv, "BM_BaselineRowTexts", 1.5);
}
