// Append and read throughput of stored signals: 8-byte doubles at 1 kHz,
// beside the bare zlib compressor on the same sample bytes in the same run.
// Append is measured until the file is closed (every block compressed and
// written); reading starts from a freshly opened file (every block read and
// decompressed).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "TargetRatio.h"
#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/Compressors.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/StandaloneTraceContext.h"

namespace {

// Sample count (2^21 = 2097152) used both to size the generated bytes and by SetCounters for every
// benchmark's counters; WriteTrace divides it among the signals, rounding down.
constexpr int64_t SampleCount = 1 << 21; // 16 MiB of sample bytes
constexpr int64_t Period = 1000000;      // 1 kHz in nanoseconds
constexpr int64_t Start = 1700000000000000000;

// The process id in the name keeps concurrent runs from sharing a file. For example, "read" gives
// kv_signal_bench_read_<pid>.kvtrace in the system temp folder; each benchmark removes its own
// file when done.
std::filesystem::path TempPath(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("kv_signal_bench_") + name + "_" +
                                                     std::to_string(getpid()) + ".kvtrace");
}

double Value(int64_t i) { return std::sin(static_cast<double>(i) * 0.001) * 100.0 + static_cast<double>(i % 7); }

const std::vector<uint8_t>& SampleBytes()
{
    // Built once on the first call; later calls return the same 16 MiB vector.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(SampleCount * 8);
        for (int64_t i = 0; i < SampleCount; ++i) {
            const double v = Value(i);
            // Doubles are copied in native byte order, at 8-byte steps.
            std::memcpy(b.data() + 8 * i, &v, 8);
        }
        return b;
    }();
    return bytes;
}

// The stamps as the store holds them: a time-block header, then one per sample.
const std::vector<uint8_t>& StampBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        // Size is 12 + 2^21 * 8 + 8 bytes. Only the first 4 header bytes are set; the other 8
        // header bytes and the 8 trailing bytes stay zero.
        std::vector<uint8_t> b(12 + SampleCount * 8 + 8);
        DM::StoreLE32(b.data(), 1);
        for (int64_t i = 0; i < SampleCount; ++i)
            DM::StoreLE64(b.data() + 12 + 8 * i, static_cast<uint64_t>(Start + i * Period));
        return b;
    }();
    return bytes;
}

void SetCounters(benchmark::State& state)
{
    // Every benchmark counts one iteration as SampleCount samples of 8 bytes, so the
    // bytes_per_second values that RatioReporter divides describe the same volume.
    state.SetItemsProcessed(state.iterations() * SampleCount);
    state.SetBytesProcessed(state.iterations() * SampleCount * 8);
}

// zlib on the sample bytes in chunks of one data block.
void BM_BareCompress(benchmark::State& state)
{
    const auto& raw = SampleBytes();
    auto& zlib = DM::GetZlibCompression();
    // Sized for the worst case of one full chunk and reused for every chunk; each result
    // overwrites the last.
    std::vector<uint8_t> out(zlib.MaxStoredSize(DM::DataBlockTarget));
    for (auto _ : state) {
        for (size_t pos = 0; pos < raw.size(); pos += DM::DataBlockTarget) {
            // The last chunk is shorter when the data is not a whole number of chunks.
            const auto n = static_cast<uint32_t>(std::min<size_t>(DM::DataBlockTarget, raw.size() - pos));
            // DoNotOptimize on the returned size keeps the compression from being dropped.
            benchmark::DoNotOptimize(zlib.Compress(out.data(), static_cast<uint32_t>(out.size()), raw.data() + pos, n));
        }
    }
    SetCounters(state);
}

// Everything the store compresses for these samples: data with zlib, stamps with the time coder.
void BM_BareCompressDataAndStamps(benchmark::State& state)
{
    const auto& raw = SampleBytes();
    const auto& stamps = StampBytes();
    auto& zlib = DM::GetZlibCompression();
    auto& time = DM::GetZlibTimeCompression();
    // One buffer serves both coders. The stamp bytes (16 MiB + 20) are longer than any data chunk,
    // which is at most raw.size().
    std::vector<uint8_t> out(zlib.MaxStoredSize(static_cast<uint32_t>(stamps.size())));
    for (auto _ : state) {
        for (size_t pos = 0; pos < raw.size(); pos += DM::DataBlockTarget) {
            const auto n = static_cast<uint32_t>(std::min<size_t>(DM::DataBlockTarget, raw.size() - pos));
            benchmark::DoNotOptimize(zlib.Compress(out.data(), static_cast<uint32_t>(out.size()), raw.data() + pos, n));
        }
        // The stamps go through the time coder as one piece per iteration, not in chunks.
        benchmark::DoNotOptimize(time.Compress(out.data(), static_cast<uint32_t>(out.size()), stamps.data(),
                                               static_cast<uint32_t>(stamps.size())));
    }
    SetCounters(state);
}

void BM_BareDecompress(benchmark::State& state)
{
    const auto& raw = SampleBytes();
    auto& zlib = DM::GetZlibCompression();
    std::vector<std::vector<uint8_t>> packed;
    // Compression happens before the timed loop, so only decompression is measured.
    for (size_t pos = 0; pos < raw.size(); pos += DM::DataBlockTarget) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(DM::DataBlockTarget, raw.size() - pos));
        std::vector<uint8_t> out(zlib.MaxStoredSize(n));
        // Trimmed to the real packed size, because Decompress is given the exact packed length.
        out.resize(zlib.Compress(out.data(), static_cast<uint32_t>(out.size()), raw.data() + pos, n));
        packed.push_back(std::move(out));
    }
    std::vector<uint8_t> back(DM::DataBlockTarget);
    for (auto _ : state) {
        size_t pos = 0;
        for (const auto& p : packed) {
            // The expected output length is recomputed from pos, since the last chunk can be
            // shorter.
            const auto n = static_cast<uint32_t>(std::min<size_t>(DM::DataBlockTarget, raw.size() - pos));
            benchmark::DoNotOptimize(zlib.Decompress(back.data(), n, p.data(), static_cast<uint32_t>(p.size())));
            pos += n;
        }
    }
    SetCounters(state);
}

// Everything a reader decompresses: the data with zlib, the stamps with the time coder.
void BM_BareDecompressDataAndStamps(benchmark::State& state)
{
    const auto& raw = SampleBytes();
    const auto& stamps = StampBytes();
    auto& zlib = DM::GetZlibCompression();
    auto& time = DM::GetZlibTimeCompression();
    std::vector<std::vector<uint8_t>> packed;
    for (size_t pos = 0; pos < raw.size(); pos += DM::DataBlockTarget) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(DM::DataBlockTarget, raw.size() - pos));
        std::vector<uint8_t> out(zlib.MaxStoredSize(n));
        out.resize(zlib.Compress(out.data(), static_cast<uint32_t>(out.size()), raw.data() + pos, n));
        packed.push_back(std::move(out));
    }
    // The stamps are packed once up front, like the data chunks.
    const auto stampLength = static_cast<uint32_t>(stamps.size());
    std::vector<uint8_t> packedStamps(time.MaxStoredSize(stampLength));
    packedStamps.resize(time.Compress(packedStamps.data(), static_cast<uint32_t>(packedStamps.size()),
                                      stamps.data(), stampLength));
    // Both the data chunks and the stamps decompress into this buffer, so it takes the larger of
    // the two sizes.
    std::vector<uint8_t> back(std::max<size_t>(DM::DataBlockTarget, stamps.size()));
    for (auto _ : state) {
        size_t pos = 0;
        for (const auto& p : packed) {
            const auto n = static_cast<uint32_t>(std::min<size_t>(DM::DataBlockTarget, raw.size() - pos));
            benchmark::DoNotOptimize(zlib.Decompress(back.data(), n, p.data(), static_cast<uint32_t>(p.size())));
            pos += n;
        }
        benchmark::DoNotOptimize(time.Decompress(back.data(), stampLength, packedStamps.data(),
                                                 static_cast<uint32_t>(packedStamps.size())));
    }
    SetCounters(state);
}

// A block file with one source; closed (and so fully written) by Finish.
struct Store {
    explicit Store(const std::filesystem::path& path, bool create) : path(path)
    {
        // No benchmark can continue without the file, so a failed open aborts.
        if (blocks.Open(path, create, false) != 0)
            std::abort();
    }

    void Finish()
    {
        // The source is destroyed while the block file is still open, because it was built on
        // context, which refers to blocks.
        source.reset();
        if (blocks.Close() != 0)
            std::abort();
    }

    std::filesystem::path path;
    // Declared before context so it is constructed first, since context is bound to it;
    // destruction runs in reverse: source, context, then blocks.
    DM::BlockManager blocks;
    DM::StandaloneTraceContext context{blocks};
    std::unique_ptr<DM::Source> source;
};

// Appends SampleCount samples spread over the signals, interleaved at the
// same stamps, and closes the file; answers the source's XML block.
uint32_t WriteTrace(const std::filesystem::path& path, int64_t signals)
{
    // Creates the file anew, so each BM_Append iteration rewrites the same path from empty.
    Store store(path, true);
    store.source = std::make_unique<DM::Source>(L"Bench", L"Bench", 0, &store.context, 0);
    std::vector<DM::Signal*> list;
    for (int64_t s = 0; s < signals; ++s) {
        DM::Signal* signal = nullptr;
        if (store.source->AddSignal(signal, L"S" + std::to_wstring(s), 13, 8, false) != 0)
            std::abort();
        list.push_back(signal);
    }
    const auto& raw = SampleBytes();
    const int64_t perSignal = SampleCount / signals;
    // Rows are interleaved: signal s in row i takes the raw sample i * signals + s, and every
    // signal in a row shares one stamp. With 100 signals, signal 3 in row 2 reads offset 8 * 203.
    // With one signal, the file holds raw in order.
    for (int64_t i = 0; i < perSignal; ++i)
        for (int64_t s = 0; s < signals; ++s)
            if (list[s]->AddSample(raw.data() + 8 * (i * signals + s), 8, Start + i * Period) != 0)
                std::abort();
    // Saved before its block id is read; Finish then closes the file, so all block writes fall
    // inside the timed loop.
    if (store.source->Save() != 0)
        std::abort();
    const uint32_t sourceBlock = store.source->GetBlockId();
    store.Finish();
    return sourceBlock;
}

void BM_Append(benchmark::State& state)
{
    const auto path = TempPath("append");
    for (auto _ : state)
        WriteTrace(path, state.range(0));
    std::filesystem::remove(path);
    SetCounters(state);
}

void BM_ReadSequential(benchmark::State& state)
{
    const auto path = TempPath("read");
    // Written once, untimed. With one signal, all SampleCount samples land in signal 0.
    const uint32_t sourceBlock = WriteTrace(path, 1);
    double sum = 0;
    for (auto _ : state) {
        // Reopened on every iteration, so every block is read and decompressed from the file
        // again.
        Store store(path, false);
        store.source = DM::Source::Load(sourceBlock, &store.context, 0);
        DM::Signal* signal = store.source->GetSignal(0);
        int64_t index = 0;
        while (true) {
            int64_t first = index, count = 0;
            const uint8_t* data = nullptr;
            uint32_t length = 0;
            DM::StampView stamps;
            // On return, first and count describe the block holding sample index; the walk stops
            // on an error or an empty result.
            if (signal->FindBlockBySample(first, data, length, stamps, count) != 0 || count == 0)
                break;
            for (int64_t i = 0; i < count; ++i) {
                double v;
                std::memcpy(&v, data + 8 * i, 8);
                // Adding the stamp's low bit makes the stamps part of the result, so their
                // decoding cannot be skipped.
                sum += v + static_cast<double>(stamps[i] & 1);
            }
            // Jumps to the first sample after the block just read.
            index = first + count;
        }
        // The last read found nothing and held nothing: no failure.
        (void)signal->ReleaseReadBlocks();
        // Every one of the 2^21 samples must be visited; a short walk aborts instead of reporting
        // a rate it did not earn.
        if (index != SampleCount)
            std::abort();
        store.Finish();
    }
    benchmark::DoNotOptimize(sum);
    std::filesystem::remove(path);
    SetCounters(state);
}

// One-byte samples, all in one open block, each looked up as the newest
// right after its append (a live view redrawing as a recording grows), or
// the same lookups made once every sample is appended. Only the lookups are
// timed.
constexpr int64_t LiveSamples = 1 << 16;

double LookUp(DM::Signal* signal, int64_t index)
{
    // Only this lookup and its release are timed; the seconds are summed for SetIterationTime.
    const auto begin = std::chrono::steady_clock::now();
    int64_t first = index, count = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    DM::StampView stamps;
    // Aborts if the lookup fails, if the found block does not hold index, or if the release fails.
    if (signal->FindBlockBySample(first, data, length, stamps, count) != 0 || index >= first + count ||
        signal->ReleaseReadBlocks() != 0)
        std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// With whileAppending, each sample is looked up right after its append. Otherwise every append
// comes first, and then the same LiveSamples lookups follow in order.
void NewestReads(benchmark::State& state, bool whileAppending)
{
    const auto path = TempPath(whileAppending ? "live" : "after");
    for (auto _ : state) {
        // A fresh file on each iteration, so every run starts from an empty signal.
        Store store(path, true);
        store.source = std::make_unique<DM::Source>(L"Bench", L"Bench", 0, &store.context, 0);
        DM::Signal* signal = nullptr;
        if (store.source->AddSignal(signal, L"Live", 1, 1, false) != 0)
            std::abort();
        double seconds = 0;
        for (int64_t i = 0; i < LiveSamples; ++i) {
            // The cast wraps values, so sample i holds i mod 256.
            const auto value = static_cast<uint8_t>(i);
            if (signal->AddSample(&value, 1, Start + i * Period) != 0)
                std::abort();
            if (whileAppending)
                seconds += LookUp(signal, i);
        }
        // The condition makes this loop do nothing in the live case.
        for (int64_t i = 0; !whileAppending && i < LiveSamples; ++i)
            seconds += LookUp(signal, i);
        // Registered with UseManualTime, so only the summed lookup time is reported, not the
        // appends or the file setup.
        state.SetIterationTime(seconds);
        store.Finish();
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * LiveSamples);
}

void BM_NewestReadWhileAppending(benchmark::State& state) { NewestReads(state, true); }
void BM_NewestReadAfterAppending(benchmark::State& state) { NewestReads(state, false); }

BENCHMARK(BM_BareCompress)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareCompressDataAndStamps)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The argument is the signal count given to WriteTrace.
BENCHMARK(BM_Append)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDecompress)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDecompressDataAndStamps)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadSequential)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NewestReadWhileAppending)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_NewestReadAfterAppending)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints each run as usual and keeps its bytes per second for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            std::string name = run.benchmark_name();
            // Everything from "/min_time:" on is dropped. For example,
            // "BM_Append/1/min_time:2.000" becomes "BM_Append/1", the name main looks up.
            name = name.substr(0, name.find("/min_time:"));
            times[name] = run.GetAdjustedRealTime();
            // Only runs that called SetBytesProcessed have this counter, so the newest-read runs
            // land in times alone.
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                rates[name] = it->second.value;
        }
    }

    void PrintRatio(const char* label, const std::string& measured, const std::string& baseline) const
    {
        const auto m = rates.find(measured), b = rates.find(baseline);
        // Skipped when either run is missing, for example when filtered out, or when the baseline
        // rate is zero. The measured rate must reach at least 0.80 of the baseline.
        if (m != rates.end() && b != rates.end() && b->second > 0)
            PrintTargetRatio(label, m->second / b->second, RatioBound::AtLeast, 0.80);
    }

    // Time per iteration of measured over baseline, for runs of the same work.
    void PrintTimeRatio(const char* label, const std::string& measured, const std::string& baseline,
                        double target) const
    {
        const auto m = times.find(measured), b = times.find(baseline);
        // The same lookup rule as PrintRatio, but on time per iteration, with target as an upper
        // bound.
        if (m != times.end() && b != times.end() && b->second > 0)
            PrintTargetRatio(label, m->second / b->second, RatioBound::AtMost, target);
    }

    std::map<std::string, double> rates;
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Every ratio needs both of its runs, so the ratios are printed only after all benchmarks
    // finish.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("append, 1 signal / bare zlib", "BM_Append/1", "BM_BareCompress");
    reporter.PrintRatio("append, 100 signals / bare zlib", "BM_Append/100", "BM_BareCompress");
    reporter.PrintRatio("append, 1 signal / zlib + time coder", "BM_Append/1", "BM_BareCompressDataAndStamps");
    reporter.PrintRatio("append, 100 signals / zlib + time coder", "BM_Append/100", "BM_BareCompressDataAndStamps");
    reporter.PrintRatio("sequential read / bare zlib decompress", "BM_ReadSequential", "BM_BareDecompress");
    reporter.PrintRatio("sequential read / zlib + time decoder", "BM_ReadSequential", "BM_BareDecompressDataAndStamps");
    // Lookups made while appending may take at most 1.5 times as long as the same lookups made
    // after all appends.
    reporter.PrintTimeRatio("newest read while appending / after all appends", "BM_NewestReadWhileAppending",
                            "BM_NewestReadAfterAppending", 1.5);
    benchmark::Shutdown();
    return 0;
}
