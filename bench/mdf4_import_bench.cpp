// MDF4 import: a file written as measurement writers do (a DL list over data
// blocks of a few MB, every other one deflated; tens of channels) is (a)
// decoded by our reader and decoders, every channel of every record, nothing
// stored: the floor; and (b) imported into a new trace, compression, writing
// and closing included. Each import runs in a child process, so its peak
// resident memory is its own. Targets: b / a at most 2.0; peak memory at most
// the block-cache budget of an import target (100 MiB) plus 100 MB, also for
// a file three times larger. On a shared machine wall time swings with the
// load, so both sides' processor time and its ratio are printed as well.

#include "tests/exchange/Mdf4Fixture.h"

#include "DmBenchSupport.h"
#include "TargetRatio.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "exchange/mdfimport/InterpretedSignalImport.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace mdf4_test;

constexpr std::uint64_t kMB = 1000000;
constexpr std::uint64_t kBlockBytes = 4 * kMB;
// The record is an 8-byte master value followed by the channels packed with no gaps: 15 × 2 + 8 ×
// 4 + 8 × 4 gives 8 + 30 + 32 + 32 = 102 bytes, and the last float channel ends exactly there.
constexpr int kU16Channels = 15, kI32Channels = 8, kFloatChannels = 8;
constexpr std::uint32_t kRecordBytes = 8 + 2 * kU16Channels + 4 * kI32Channels + 4 * kFloatChannels;
constexpr std::uint64_t kCacheBudget = 0x6400000; // the import dialog's cache limit
// kMB is decimal, so the 100 MB allowance is added in bytes and the sum is divided by 1024 × 1024.
// The result is in MiB, the same unit as ru_maxrss in kilobytes divided by 1024, which is what it
// is compared with.
constexpr double kPeakTargetMiB = (kCacheBudget + 100.0 * kMB) / (1024.0 * 1024.0);

std::filesystem::path BenchPath(const char* what, int scale)
{
    // The process id in the name lets runs on the same machine use separate files. A forked child
    // gets its own id, so the trace it builds gets its own name too.
    return std::filesystem::temp_directory_path()
           / ("kv_mdf4_import_bench_" + std::string(what) + std::to_string(scale) + "_" + std::to_string(getpid()));
}

// Writes about scale x 100 MB of records; answers the path.
std::filesystem::path WriteFile(int scale)
{
    const std::filesystem::path path = BenchPath("file", scale).replace_extension(".mf4");
    // The name holds this process's id, so only a file written earlier in the same run is reused.
    // BM_DecodeFloor is registered first and writes each scale, and BM_ImportIntoNewTrace reuses
    // that file and deletes it at its end.
    if (std::filesystem::exists(path))
        return path;
    Mdf4Writer w;
    std::vector<Cn> channels{Master()};
    // Byte offsets start at 8, after the master value that Master() describes, and each loop moves
    // `at` on by its channel's width.
    std::uint32_t at = 8;
    for (int i = 0; i < kU16Channels; ++i, at += 2)
        channels.push_back({"u16_" + std::to_string(i), 0, 0, 0, 0, at, 16});
    for (int i = 0; i < kI32Channels; ++i, at += 4)
        channels.push_back({"i32_" + std::to_string(i), 0, 0, 2, 0, at, 32});
    for (int i = 0; i < kFloatChannels; ++i, at += 4)
        channels.push_back({"f32_" + std::to_string(i), 0, 0, 4, 0, at, 32});
    const std::uint64_t cn = AddCnChain(w, channels);

    // For scale 1 this is 100,000,000 / 102 = 980,392 records.
    const std::uint64_t records = static_cast<std::uint64_t>(scale) * 100 * kMB / kRecordBytes;
    // 4,000,000 / 102 = 39,215 records per block. For scale 1 that makes 25 full blocks plus a
    // 26th block of 17 records.
    const std::uint64_t perBlock = kBlockBytes / kRecordBytes;
    std::vector<std::uint64_t> blocks;
    Bytes block;
    for (std::uint64_t r = 0; r < records; ++r) {
        Record record;
        record.F64(static_cast<double>(r) * 0.001);
        for (int i = 0; i < kU16Channels; ++i)
            record.U16(static_cast<std::uint16_t>(1000 + 500 * std::sin(0.001 * static_cast<double>(r) * (i + 1))));
        for (int i = 0; i < kI32Channels; ++i)
            record.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>((r / (i + 1)) % 20000) - 10000));
        for (int i = 0; i < kFloatChannels; ++i)
            record.F32(static_cast<float>(std::cos(0.0001 * static_cast<double>(r) + i)));
        block.insert(block.end(), record.bytes.begin(), record.bytes.end());
        // A block is flushed when it is full, and also after the last record so the short tail is
        // not lost.
        if ((r + 1) % perBlock == 0 || r + 1 == records) {
            // Blocks at odd positions in the list are deflated DZ blocks and the others stay
            // plain, so the reader has to switch between both kinds.
            blocks.push_back(blocks.size() % 2 ? w.AddDZ("DT", block) : w.AddDT(block));
            block.clear();
        }
    }
    // The four leading zero bytes come before the block count, and each block's byte offset
    // follows it. That is b × 39,215 × 102, so the second block starts at byte 3,999,930.
    Bytes dl{0, 0, 0, 0};
    PutU32(dl, static_cast<std::uint32_t>(blocks.size()));
    for (std::size_t b = 0; b < blocks.size(); ++b)
        PutU64(dl, b * perBlock * kRecordBytes);
    std::vector<std::uint64_t> links{0};
    // Link 0 stays zero, and the data blocks' links come after it in file order.
    links.insert(links.end(), blocks.begin(), blocks.end());
    const std::uint64_t list = w.Add("DL", links, dl);
    ChainDataGroups(w, {AddDg(w, AddCg(w, {0, records, kRecordBytes}, cn), list)});
    w.Save(path);
    return path;
}

// Every channel of every record through the decoders, as mask companions
// (nothing stored). Answers the records decoded.
std::uint64_t DecodeFloor(const std::filesystem::path& path)
{
    MDF4::Mdf4File file;
    if (file.Open(path, false) != MDF4::Ok)
        return 0;
    MDF4::InterpretedSignalImport scan(file, nullptr);
    // Every data group is scanned until the import reports no more, because BuildImportPlan works
    // from what the scan collected.
    while (scan.ScanNextDataGroup(1, MDF4::InterpretedSignalImport::kNoLimit)) {
    }
    scan.BuildImportPlan();
    const MDF4::PlanEntry& entry = scan.GetPlan(0);
    const MDF4::PlanGroup& group = entry.groups.at(0);
    MDF4::Mdf4DataStream stream(file);
    // Link 2 of the data group is passed as the start of the record stream, which here is the DL
    // list written by WriteFile.
    stream.Open(MDF4::GetBlockLink(*entry.dg, 2), 0);
    std::uint64_t count = 0;
    std::int64_t last = 0;
    const std::uint8_t* record = nullptr;
    std::uint64_t length = 0;
    // The loop stops on a read error or on a short read, so a trailing partial record is never
    // decoded. count is passed as the record index and ends as the number of whole records.
    while (stream.Read(kRecordBytes, record, length) == MDF4::Ok && length == kRecordBytes) {
        last = group.master->GetDecoder()->timeDecoder(record, group.master->GetEntry(), count);
        for (const auto& channel : group.entries)
            channel->GetDecoder()->valueDecoder(record, channel->GetEntry(), count, nullptr);
        ++count;
    }
    // Keeping the last time value alive stops the compiler from dropping the time decoding.
    benchmark::DoNotOptimize(last);
    return count;
}

struct ImportFigures {
    // -1 marks an import that did not run. A default-constructed value, as RunImport returns on
    // any failure, therefore reads as failed.
    double seconds = -1;
    double cpuSeconds = 0;  // all threads of the child
    long peakKilobytes = 0;
    // The struct is sent raw through a pipe between parent and forked child, which run the same
    // binary, so its layout is the same on both ends.
    long long samples = 0;
};

// The import of kvimport: a bare document on a new trace with the import
// dialog's cache limit, then Import, Step and Finish, and closing.
void ImportInChild(const std::filesystem::path& source, int pipeOut)
{
    DM::TimeMergeBudget = 0;
    CPluginDllInfo* builtins = nullptr;
    GetBuiltinPluginDllInfo(&builtins);
    GetPluginManager().RegisterContainer(builtins);
    const std::filesystem::path target = BenchPath("trace", 0).replace_extension(".kvtrace");
    // A trace left over from an earlier run under the same process id is removed, because the
    // empty trace below is created fresh.
    std::filesystem::remove(target);
    const auto started = std::chrono::steady_clock::now();
    ImportFigures figures;
    {
        // An empty trace is created and closed first, because the document is then opened on an
        // existing file, as the dialog's flow does.
        DM::Trace trace;
        MustSucceed(trace.Open(target, true, false));
        MustSucceed(trace.Close());
    }
    auto* document = new CKelvoraDoc;
    // If the document does not open, seconds stays -1 and the parent reports that the import did
    // not run.
    if (document->OnOpenDocument(target.wstring())) {
        document->SetPathName(target.wstring(), false);
        document->GetTraceFile().GetTrace()->SetMemoryLimit(kCacheBudget);
        CMdfImportFilter filter(source.wstring().c_str());
        filter.SetTarget(&document->GetDeviceManager(), document, nullptr);
        if (filter.Import()) {
            // Step is called until it returns false, which advances the import one portion at a
            // time.
            for (int percent = 0; filter.Step(percent);) {
            }
        }
        filter.Finish(false);
        document->UpdateSignals(true);
        document->OnCloseDocument();
        // Wall time is taken after closing the document, so writing and closing count, but the
        // check that follows does not.
        figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        DM::Trace check;
        if (check.Open(target, false, true) == 0) {
            // Empty source and signal slots are skipped, and the sample counts of all remaining
            // signals are summed as proof that data arrived.
            for (std::uint32_t s = 0; s < check.GetSourceSlotCount(); ++s)
                if (DM::Source* source = check.GetSource(s))
                    for (std::uint32_t i = 0; i < source->GetSignalSlotCount(); ++i)
                        if (DM::Signal* signal = source->GetSignal(i))
                            figures.samples += signal->GetSampleCount();
            MustSucceed(check.Close());
        }
    }
    std::filesystem::remove(target);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The peak is read after everything, the check included. ru_maxrss is in kilobytes on Linux,
    // and being the child's own, it holds nothing of the parent's decode floor.
    figures.peakKilobytes = usage.ru_maxrss;
    // This is user plus system time of every thread in the child, which is comparable with
    // CLOCK_PROCESS_CPUTIME_ID in the parent.
    figures.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                         + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // If this write fails or is short, the parent's read is short and the figures count as a
    // failed run.
    [[maybe_unused]] const auto written = write(pipeOut, &figures, sizeof figures);
}

ImportFigures RunImport(const std::filesystem::path& source)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    // If fork fails it returns -1, and control goes down the parent path. Closing the write end
    // there makes the read hit end of file, so the result is empty figures.
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        ImportInChild(source, fds[1]);
        // _exit leaves without running exit handlers or static destructors, so the copied
        // benchmark state in the child is not torn down a second time.
        _exit(0);
    }
    // The parent's write end must be closed, or read would never see end of file if the child died
    // before writing.
    close(fds[1]);
    ImportFigures figures;
    if (read(fds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures))
        figures = {};
    close(fds[0]);
    int status = 0;
    // The child is reaped so that no zombie process is left behind.
    waitpid(child, &status, 0);
    return figures;
}

// These arrays are indexed directly by scale. Only 1 and 3 are used, so the size is 4.
double g_floorSeconds[4] = {};
double g_floorCpuSeconds[4] = {};
ImportFigures g_imports[4];

double ProcessCpuSeconds()
{
    timespec now{};
    // This clock counts all threads of this process, matching the child's rusage figure.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_DecodeFloor(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::filesystem::path path = WriteFile(scale);
    std::uint64_t records = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const double cpuStarted = ProcessCpuSeconds();
        records = DecodeFloor(path);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The floor's processor time is kept per scale for the import's processor-time ratio.
        g_floorCpuSeconds[scale] = ProcessCpuSeconds() - cpuStarted;
        state.SetIterationTime(seconds);
        g_floorSeconds[scale] = seconds;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * records * kRecordBytes));
    state.counters["records"] = static_cast<double>(records);
    state.counters["cpu_s"] = g_floorCpuSeconds[scale];
}

void BM_ImportIntoNewTrace(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::filesystem::path path = WriteFile(scale);
    ImportFigures figures;
    for (auto _ : state) {
        figures = RunImport(path);
        if (figures.seconds < 0) {
            state.SkipWithError("the import did not run");
            return;
        }
        state.SetIterationTime(figures.seconds);
    }
    // The figures are stored for PrintRatios after the run, and only when the import succeeded,
    // because a skip returns earlier.
    g_imports[scale] = figures;
    // Bytes processed is the whole file size, headers and compressed blocks included, not the raw
    // record bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
    state.counters["samples"] = static_cast<double>(figures.samples);
    state.counters["peak_rss_MB"] = static_cast<double>(figures.peakKilobytes) / 1024.0;
    state.counters["rss_target_MB"] = kPeakTargetMiB;
    state.counters["cpu_s"] = figures.cpuSeconds;
    // The ratios appear only when the decode floor for this scale has run earlier in the same
    // process.
    if (g_floorSeconds[scale] > 0)
        state.counters["import_per_floor"] = figures.seconds / g_floorSeconds[scale];
    if (g_floorCpuSeconds[scale] > 0)
        state.counters["cpu_import_per_floor"] = figures.cpuSeconds / g_floorCpuSeconds[scale];
    state.counters["ratio_target"] = 2.0;
    std::filesystem::remove(path);
}

// Each case runs once. SetIterationTime reports wall time, so the reported time is the measured
// span alone.
BENCHMARK(BM_DecodeFloor)->Arg(1)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportIntoNewTrace)->Arg(1)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintRatios()
{
    std::printf("\n");
    for (int scale : {1, 3}) {
        const ImportFigures& import = g_imports[scale];
        // A scale is skipped unless both its import and its floor have figures. That happens when
        // it was filtered out or failed.
        if (import.seconds <= 0 || g_floorSeconds[scale] <= 0 || g_floorCpuSeconds[scale] <= 0)
            continue;
        const std::string file = std::to_string(100 * scale) + " MB file";
        PrintTargetRatio("MDF4 import / decode floor, " + file, import.seconds / g_floorSeconds[scale],
                         RatioBound::AtMost, 2.0);
        PrintTargetRatio("MDF4 import / decode floor, " + file + ", processor time",
                         import.cpuSeconds / g_floorCpuSeconds[scale], RatioBound::None);
        // A value at or below 1.0 means the peak stayed within the cache budget plus 100 MB.
        PrintTargetRatio("MDF4 import peak memory / (cache budget + 100 MB), " + file,
                         static_cast<double>(import.peakKilobytes) / 1024.0 / kPeakTargetMiB, RatioBound::AtMost,
                         1.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratios are printed after all benchmarks have run, from the globals they filled.
    PrintRatios();
    return 0;
}
