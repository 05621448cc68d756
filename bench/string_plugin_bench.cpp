// Drawing a STR8 row as a graph job does: a 2000-pixel row showing a narrow
// window of 2000 samples of a signal of 10^6, once at the signal's start and
// once at its end. A row is final once a sample at or past its right edge is
// drawn, so both windows should cost about the same: the ratio start/end is
// printed (target at most 1.5). Baselines in the same run: locking only the
// window's blocks, and locking every block from the window start to the end
// of the signal (what a job that went on to the end would at least cost).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "DmBenchSupport.h"
#include "MeanTimeReporter.h"
#include "TargetRatio.h"
#include "dm/BlockManager.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/StandaloneTraceContext.h"
#include "PluginBenchSupport.h"
#include "ui/gfx/GraphEx.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"
#include "signals/CSignal.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/PluginCreationContext.h"
#include "signals/PresentationSettings.h"
#include "signals/SignalDataType.h"

namespace {

constexpr std::int64_t kSamples = 1000000;
constexpr std::int64_t kPeriod = 1000000; // 1 ms
constexpr std::int64_t kStart = 1700000000000000000;
constexpr int kWidth = 2000;
constexpr std::int64_t kWindowSamples = 2000;
constexpr double kScale = static_cast<double>(kWidth) / static_cast<double>(kWindowSamples * kPeriod);

struct Store {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kv_string_plugin_bench_" + std::to_string(getpid()) + ".kvtrace");
    DM::BlockManager blocks;
    std::unique_ptr<DM::StandaloneTraceContext> context;
    std::unique_ptr<DM::Source> source;
    DM::Signal* stored = nullptr;
    PluginCreationContext creation;
    std::unique_ptr<CSignal> signal;

    Store()
    {
        MustSucceed(blocks.Open(path, true, false));
        context = std::make_unique<DM::StandaloneTraceContext>(blocks);
        source = std::make_unique<DM::Source>(L"Bench", L"MDF4 Bench", 0, context.get(), 0);
        MustSucceed(source->AddSignal(stored, L"Message", SDT_STR8, -1, false));
        // Texts change every 7 samples, so boxes of a few pixels alternate.
        for (std::int64_t i = 0; i < kSamples; ++i) {
            const std::string text = "State " + std::to_string(i / 7 % 50);
            MustSucceed(stored->AddSample(text.data(), static_cast<std::uint32_t>(text.size()), kStart + i * kPeriod));
        }
        creation.CompactGraphView = &GetPresentationSettings().CompactGraphView;
        creation.AutoFormatFlags = &GetPresentationSettings().AutoFormatFlags;
        signal = std::make_unique<CSignal>(stored, nullptr, &creation);
    }
    ~Store()
    {
        signal.reset();
        source.reset();
        MustSucceed(blocks.Close());
        std::filesystem::remove(path);
    }
};

Store& GetStore()
{
    static Store store;
    return store;
}

std::int64_t WindowStart(bool atEnd)
{
    return kStart + (atEnd ? (kSamples - kWindowSamples) * kPeriod : 0);
}

// One drawing job of the row; answers the number of chunks drawn.
int DrawRow(CSignal& signal, plat::DC& dc, std::int64_t first)
{
    const RECT row{0, 0, kWidth, 32};
    const std::int64_t origin = first - 1;
    void* context = signal.CreateDrawContext(dc, row, row.left - kScale, origin, kScale,
                                             GetPresentationSettings().CompactGraphView != 0, 0, L"", nullptr);
    std::int64_t next = first;
    int chunks = 0;
    while (true) {
        std::int64_t blockStart = next, following = 0, firstIndex = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        const int count = signal.LockBlock(&blockStart, &following, &data, &times, &firstIndex);
        const int answer = signal.DrawChunk(dc, context, 0, count > 0 ? data : nullptr, count > 0 ? times : nullptr,
                                            count);
        if (count > 0)
            signal.Unlock();
        ++chunks;
        if (answer != CSignalTypePlugin::DrawNextChunk || count == 0 || following <= next)
            break;
        next = following;
    }
    signal.FreeDrawContext(context);
    return chunks;
}

void BM_DrawWindow(benchmark::State& state)
{
    Store& store = GetStore();
    const bool atEnd = state.range(0) != 0;
    plat::Bitmap bitmap(kWidth, 32);
    plat::DC dc(bitmap);
    int chunks = 0;
    for (auto _ : state) {
        bitmap.Fill(0xFFFFFF);
        chunks = DrawRow(*store.signal, dc, WindowStart(atEnd));
    }
    state.counters["chunks"] = chunks;
    state.SetItemsProcessed(state.iterations() * kWindowSamples);
}

// Locks the blocks from the window start on: to the window's end, or to the
// end of the signal.
void BM_LockBlocks(benchmark::State& state)
{
    Store& store = GetStore();
    const bool toSignalEnd = state.range(0) != 0;
    const std::int64_t last = toSignalEnd ? kStart + kSamples * kPeriod : WindowStart(false) + kWindowSamples * kPeriod;
    for (auto _ : state) {
        std::int64_t time = WindowStart(false), sum = 0;
        while (time < last) {
            std::int64_t end = 0, first = 0;
            const void* data = nullptr;
            const std::int64_t* times = nullptr;
            const int count = store.signal->LockBlock(&time, &end, &data, &times, &first);
            if (count == 0)
                break;
            sum ^= times[0];  // keeps the read alive; time stamps would overflow a sum
            store.signal->Unlock();
            if (end <= time)
                break;
            time = end;
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_DrawWindow)->ArgName("atEnd")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LockBlocks)->ArgName("toSignalEnd")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class RatioReporter : public MeanTimeReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double start = TimeOf("BM_DrawWindow/atEnd:0");
        const double end = TimeOf("BM_DrawWindow/atEnd:1");
        if (start > 0 && end > 0) {
            std::printf("\nwindow at start %.3f ms, at end %.3f ms\n", start * 1e3, end * 1e3);
            PrintTargetRatio("string window at start / at end", start / end, RatioBound::AtMost, 1.5);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    StartPluginDrawing(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    GraphEx_Exit();
    return 0;
}
