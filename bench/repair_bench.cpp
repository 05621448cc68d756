// Repair of an unclosed trace of about 100 MB as the program runs it: the
// repair dialog (headless) steps the storage engine's repairer on the modal
// loop's idle turns, in slices of 100 ms plus one step. Beside it, in the
// same run, the floor: the same payload bytes inflated by the file's
// compressors and deflated again by the repairer's, at its level, nothing
// else. Prints repair / floor (target at most 1.3) and the longest slice; on
// a shared machine wall time swings with the load, so the processor-time
// ratio is printed as well.

#include "DmBenchSupport.h"
#include "HeadlessUi.h"

#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/CRepairer.h"
#include "dm/Compressors.h"
#include "dm/NoCompression.h"
#include "dm/SampleColumn.h"
#include "dm/SignalRef.h"
#include "dm/SnappyCompression.h"
#include "dm/Source.h"
#include "dm/SourceRef.h"
#include "dm/TimeCompression.h"
#include "dm/Trace.h"
#include "dm/ZlibCompression.h"
#include "core/ResourceString.h"
#include "kelvora-app/dialogs/CRepairDlg.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "ui/gfx/GraphEx.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kSignals = 8;
constexpr std::uint32_t kRowsPerCall = 4096;
constexpr std::int64_t kRows = 1'650'000;  // 8 x 1.65 M doubles: about 100 MB once deflated

// Sines with noise in their low digits, as a measurement has: they deflate
// to about three quarters.
void WriteClosedTrace(const std::filesystem::path& path)
{
    DM::Trace trace;
    MustSucceed(trace.Open(path, true, false));
    DM::Source* source = nullptr;
    MustSucceed(trace.AddSource(source, L"Bench", L"CAN", 1));
    DM::SourceRef ref(source);
    std::vector<std::uint32_t> slots;
    for (int s = 0; s < kSignals; ++s) {
        DM::SignalRef* signal = nullptr;
        MustSucceed(ref.AddSignal(signal, L"S" + std::to_wstring(s), 13, 8, false));
        slots.push_back(signal->GetIndex());
        MustSucceed(signal->ShareTimeWith(slots.front()));
    }
    std::vector<std::vector<double>> values(kSignals, std::vector<double>(kRowsPerCall));
    std::vector<std::int64_t> times(kRowsPerCall);
    unsigned noise = 2463534242u;
    for (std::int64_t done = 0; done < kRows;) {
        const auto rows = static_cast<std::uint32_t>(std::min<std::int64_t>(kRowsPerCall, kRows - done));
        std::vector<DM::SampleColumn> columns;
        for (int s = 0; s < kSignals; ++s) {
            for (std::uint32_t r = 0; r < rows; ++r) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                values[s][r] = 230.0 * std::sin(static_cast<double>(done + r) * 0.002 * (s + 1)) + (noise % 10000) * 1e-4;
            }
            columns.push_back({slots[s], values[s].data(), nullptr});
        }
        for (std::uint32_t r = 0; r < rows; ++r)
            times[r] = 1'000'000'000 + (done + r) * 1'000'000;
        MustSucceed(ref.AddSampleRows(columns, times.data(), rows));
        done += rows;
    }
    MustSucceed(trace.Close());
}

// What a crash leaves: a trace reads as not closed while it is open for
// writing; the copy is taken then.
std::filesystem::path UnclosedTrace()
{
    const auto path = dmbench::ScratchFile("unclosed.kvtrace");
    if (std::filesystem::exists(path))
        return path;
    const auto closed = dmbench::ScratchFile("closed.kvtrace");
    WriteClosedTrace(closed);
    DM::Trace open;
    MustSucceed(open.Open(closed, false, false));
    std::filesystem::copy_file(closed, path);
    MustSucceed(open.Close());
    std::filesystem::remove(closed);
    return path;
}

// The repair dialog as the Repair command shows it; its first idle turn
// presses Repair, and every turn's slice is timed.
class TimedRepairDlg : public CRepairDlg {
public:
    explicit TimedRepairDlg(const std::wstring& source) : CRepairDlg(1, source, nullptr) {}

    bool OnKickIdle() override
    {
        if (!m_pressed) {
            m_pressed = true;
            OnRepair();
        }
        const auto start = SteadyClock::now();
        const bool more = CRepairDlg::OnKickIdle();
        longest = std::max(longest, std::chrono::duration<double>(SteadyClock::now() - start).count());
        ++slices;
        return more;
    }

    double longest = 0;
    int slices = 0;

private:
    bool m_pressed = false;
};

// Every live block of the file inflated with its own compressor and deflated
// with the one the repairer writes that kind of payload with.
std::uint64_t InflateAndDeflate(const std::filesystem::path& path)
{
    std::vector<std::uint8_t> file(std::filesystem::file_size(path));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
    DM::ZlibCompression zlib(DM::CRepairer::OutputZlibLevel);
    DM::TimeCompression timeZlib(false, DM::CRepairer::OutputZlibLevel);
    DM::ICompression* decoders[] = {&DM::GetNoCompression(), &zlib, &timeZlib, &DM::GetSnappyCompression(),
                                    &DM::GetSnappyTimeCompression()};
    std::vector<std::uint8_t> raw, stored;
    std::uint64_t payload = 0;
    for (std::size_t at = DM::FileHeaderSize; at + DM::BlockHeaderSize <= file.size();) {
        const std::uint8_t* header = file.data() + at;
        const std::uint32_t storedLength = DM::LoadLE32(header + 8);
        const std::uint32_t rawLength = DM::LoadLE32(header + 12);
        const std::uint8_t compressor = header[7];
        const std::size_t next = at + DM::BlockHeaderSize + storedLength;
        if (next > file.size())
            break;
        if (DM::LoadLE16(header) == DM::LiveBlockMagic && compressor < std::size(decoders) && rawLength > 0) {
            raw.resize(rawLength);
            MustSucceed(decoders[compressor]->Decompress(raw.data(), rawLength, header + DM::BlockHeaderSize,
                                                         storedLength)
                            ? 0
                            : 1);
            const bool time = compressor == DM::CompressorId::TimeZlib || compressor == DM::CompressorId::TimeSnappy;
            DM::ICompression& encoder = time ? static_cast<DM::ICompression&>(timeZlib) : zlib;
            stored.resize(encoder.MaxStoredSize(rawLength));
            MustSucceed(encoder.Compress(stored.data(), static_cast<std::uint32_t>(stored.size()), raw.data(), rawLength)
                            ? 0
                            : 1);
            payload += rawLength;
        }
        at = next;
    }
    return payload;
}

double g_floorSeconds = 0;
double g_floorCpuSeconds = 0;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_InflateDeflateFloor(benchmark::State& state)
{
    const auto path = UnclosedTrace();
    std::uint64_t payload = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const double cpuStart = ProcessCpuSeconds();
        payload = InflateAndDeflate(path);
        g_floorSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        g_floorCpuSeconds = ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(g_floorSeconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_RepairThroughDialog(benchmark::State& state)
{
    const auto path = UnclosedTrace();
    const auto target = dmbench::ScratchFile("unclosed_repaired.kvtrace");
    int boxes = 0;
    const auto previous = plat::SetMessageBoxHandler([&boxes](const plat::MessageBoxRequest&) {
        ++boxes;
        return plat::IDOK;
    });
    double longest = 0, seconds = 0, cpuSeconds = 0;
    int slices = 0;
    for (auto _ : state) {
        std::filesystem::remove(target);
        const auto start = SteadyClock::now();
        const double cpuStart = ProcessCpuSeconds();
        TimedRepairDlg dialog(path.wstring());
        dialog.DoModal();
        seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        cpuSeconds = ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        if (!dialog.IsRepaired() || boxes != 0) {
            state.SkipWithError("the repair failed");
            break;
        }
        longest = dialog.longest;
        slices = dialog.slices;
    }
    plat::SetMessageBoxHandler(previous);
    state.counters["longest_slice_ms"] = longest * 1000;
    state.counters["slices"] = slices;
    if (g_floorSeconds > 0)
        state.counters["repair_per_floor"] = seconds / g_floorSeconds;
    if (g_floorCpuSeconds > 0)
        state.counters["cpu_repair_per_floor"] = cpuSeconds / g_floorCpuSeconds;
    state.counters["ratio_target"] = 1.3;
    std::filesystem::remove(target);
}

BENCHMARK(BM_InflateDeflateFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairThroughDialog)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    StartHeadlessUi(argc, argv);
    GraphEx_Init();
    SetStringTableLoader(&plat::LoadString);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dmbench::RemoveScratch();
    GraphEx_Exit();
    return 0;
}
