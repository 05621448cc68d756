// Locked block access of a document signal, the path every graph row is
// drawn through: all blocks of 2^21 doubles at 1 kHz walked by time with
// CSignal::LockBlock and Unlock, without and with a time offset, beside the
// same walk through the stored signal alone in the same run. Every stamp
// handed out is read once.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "DmBenchSupport.h"
#include "dm/BlockManager.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/StampView.h"
#include "dm/StandaloneTraceContext.h"
#include "signals/CSignal.h"
#include "signals/PluginCreationContext.h"
#include "signals/PresentationSettings.h"
#include "signals/SignalDataType.h"

namespace {

constexpr std::int64_t SampleCount = 1 << 21;
constexpr std::int64_t Period = 1000000;
constexpr std::int64_t Start = 1700000000000000000;

// One stored signal in a scratch file, kept for the whole run.
struct Store {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kv_signal_lock_bench_" + std::to_string(getpid()) + ".kvtrace");
    DM::BlockManager blocks;
    std::unique_ptr<DM::StandaloneTraceContext> context;
    std::unique_ptr<DM::Source> source;
    DM::Signal* signal = nullptr;
    PluginCreationContext creation;

    Store()
    {
        MustSucceed(blocks.Open(path, true, false));
        context = std::make_unique<DM::StandaloneTraceContext>(blocks);
        source = std::make_unique<DM::Source>(L"Bench", L"MDF4 Bench", 0, context.get(), 0);
        MustSucceed(source->AddSignal(signal, L"Value", SDT_DOUBLE, 8, false));
        for (std::int64_t i = 0; i < SampleCount; ++i) {
            const double v = static_cast<double>(i % 1000);
            MustSucceed(signal->AddSample(&v, 8, Start + i * Period));
        }
        creation.CompactGraphView = &GetPresentationSettings().CompactGraphView;
        creation.AutoFormatFlags = &GetPresentationSettings().AutoFormatFlags;
    }
    ~Store()
    {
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

void BM_StoredSignalBlocks(benchmark::State& state)
{
    DM::Signal* signal = GetStore().signal;
    for (auto _ : state) {
        std::int64_t sum = 0;
        std::int64_t time = Start;
        while (true) {
            std::int64_t first = 0, count = 0;
            const std::uint8_t* data = nullptr;
            std::uint32_t length = 0;
            DM::StampView stamps;
            if (signal->FindBlockByTime(time, data, length, stamps, first, count) != 0 || count == 0)
                break;
            for (std::int64_t i = 0; i < count; ++i)
                sum += stamps[i];
            time = stamps[count];
        }
        // The last read found nothing and held nothing: no failure.
        (void)signal->ReleaseReadBlocks();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}

void BM_SignalLockBlock(benchmark::State& state)
{
    Store& store = GetStore();
    CSignal signal(store.signal, nullptr, &store.creation);
    const std::int64_t offset = state.range(0);
    signal.SetTimeOffset(offset);
    for (auto _ : state) {
        std::int64_t sum = 0;
        std::int64_t time = Start + offset;
        while (true) {
            std::int64_t end = 0, first = 0;
            const void* data = nullptr;
            const std::int64_t* times = nullptr;
            const int count = signal.LockBlock(&time, &end, &data, &times, &first);
            if (count == 0)
                break;
            for (int i = 0; i < count; ++i)
                sum += times[i];
            signal.Unlock();
            time = end;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * SampleCount);
}

} // namespace

BENCHMARK(BM_StoredSignalBlocks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SignalLockBlock)->Arg(0)->Arg(2000000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
