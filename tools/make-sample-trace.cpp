// make-sample-trace [--unclosed] [--compressor zlib|snappy|none] OUT.kvtrace [MINUTES]
//
// Writes a trace that looks like a short test-bench recording: three data
// sources with Boolean, integer, BCD, floating-point, time-span, alarm,
// character, string and BLOB signals, sampled from 1 kHz down to irregular
// events, with a gap and a stretch of samples without value, on absolute
// times, and a camera whose VIDEO samples name the frames of a film written
// beside the trace (with tools/make-test-video, when ffmpeg is at hand). The
// samples are the same on every run (where blocks land in the file depends
// on when the background saves run). The file is reopened at the end and
// every signal's sample count checked. With --unclosed the file is then left
// as a crash leaves it (every sample, but not closed), so the viewer offers
// to repair it. --compressor picks how blocks are stored (zlib by default);
// "none" keeps every payload readable as it is, which the fuzz seeds use.
//
// Settings blocks 100 and 101 tie the trace to a test report, as a test
// system that recorded it would: the engine's episode is data source 0, and
// the engine's signals are known under "<recording>/<name>" (Torque only
// under its path "<recording>/Powertrain/Torque"). make-sample-report writes
// a report against them.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/CXmlArchive.h"
#include "dm/Signal.h"
#include "dm/SignalRef.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/StorageSettings.h"
#include "dm/SourceRef.h"
#include "dm/Trace.h"
#include "kelvora-app/flags/CFlagList.h"
#include "signals/SignalDataType.h"
#include "tools/SourceDir.h"

namespace {

constexpr int64_t Second = 1'000'000'000;
constexpr int64_t Start = 1'768'464'000 * Second;  // 2026-01-15 08:00:00 UTC

// A fixed pseudo-random sequence, so that every run writes the same file.
class Noise {
public:
    double Next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(m_state >> 11) / static_cast<double>(1ull << 53);
    }

private:
    uint64_t m_state = 0x5EED;
};

// A sample's bytes, or none for a sample without value of the given size.
struct Value {
    std::vector<uint8_t> bytes;
    bool present = true;
};

template <class T>
Value Of(T v)
{
    Value value;
    value.bytes.resize(sizeof v);
    std::memcpy(value.bytes.data(), &v, sizeof v);
    return value;
}

Value OfText(const std::string& text)
{
    return Value{std::vector<uint8_t>(text.begin(), text.end()), true};
}

uint32_t Bcd(uint32_t v)
{
    uint32_t out = 0;
    for (int shift = 0; v != 0; shift += 4, v /= 10)
        out |= (v % 10) << shift;
    return out;
}

struct SignalSpec {
    const wchar_t* name;
    int32_t type;
    bool isEventStream;
    const wchar_t* unit;
    // Time of sample k (nanoseconds from the start), negative when done.
    std::function<int64_t(int64_t k)> time;
    std::function<Value(int64_t k, int64_t t)> value;
};

// The engine's signals come in groups as a logger configured with groups
// writes them; one group nests inside another.
const wchar_t* GroupOf(const std::wstring& name)
{
    if (name == L"OilTemperature")
        return L"Powertrain\tThermal";
    if (name == L"EngineSpeed" || name == L"Torque" || name == L"Gear")
        return L"Powertrain";
    return nullptr;
}

struct SourceSpec {
    const wchar_t* name;
    const wchar_t* typeName;
    std::vector<SignalSpec> signals;
};

std::vector<SourceSpec> Describe(int64_t duration)
{
    auto periodic = [duration](int64_t period) {
        return [duration, period](int64_t k) { return k * period < duration ? k * period : -1; };
    };
    auto noise = std::make_shared<Noise>();
    auto events = std::make_shared<Noise>();
    // Irregular events about every mean nanoseconds.
    auto irregular = [duration, events](int64_t mean) {
        auto next = std::make_shared<int64_t>(0);
        return [duration, events, mean, next](int64_t k) {
            if (k > 0)
                *next += 1 + static_cast<int64_t>(2 * mean * events->Next());
            return *next < duration ? *next : -1;
        };
    };
    const double pi = std::acos(-1.0);

    SourceSpec engine{L"Engine", L"CAN", {}};
    // The logger of the engine speed dropped out for five seconds after 40 s.
    auto withGap = [duration](int64_t k) {
        int64_t t = k * (Second / 1000);
        if (t >= 40 * Second)
            t += 5 * Second;
        return t < duration ? t : -1;
    };
    engine.signals.push_back({L"EngineSpeed", SDT_DOUBLE, false, L"1/min", withGap, [=](int64_t, int64_t t) {
                                  const double s = static_cast<double>(t) / Second;
                                  return Of(2200 + 900 * std::sin(2 * pi * s / 17) + 25 * noise->Next());
                              }});
    engine.signals.push_back({L"OilTemperature", SDT_REAL, false, L"degC", periodic(Second / 10),
                              [](int64_t, int64_t t) {
                                  const double s = static_cast<double>(t) / Second;
                                  return Of(static_cast<float>(20 + 70 * (1 - std::exp(-s / 50))));
                              }});
    engine.signals.push_back({L"Torque", SDT_INT, false, L"Nm", periodic(Second / 100), [=](int64_t k, int64_t) {
                                  return Of(static_cast<int16_t>(150 * std::sin(k / 90.0) + 10 * noise->Next()));
                              }});
    engine.signals.push_back({L"Gear", SDT_BYTE, false, L"", periodic(Second / 10),
                              [](int64_t k, int64_t) { return Of(static_cast<uint8_t>(1 + (k / 37) % 6)); }});
    engine.signals.push_back({L"Ignition", SDT_BOOL, false, L"", periodic(Second),
                              [](int64_t k, int64_t) { return Of(static_cast<uint8_t>(k % 50 < 45)); }});
    engine.signals.push_back({L"Odometer", SDT_QWORD, false, L"m", periodic(Second),
                              [](int64_t k, int64_t) { return Of(static_cast<uint64_t>(123'456'789 + 14 * k)); }});

    SourceSpec bench{L"Bench", L"IO", {}};
    bench.signals.push_back({L"StationCode", SDT_WORD_BCD, false, L"", periodic(Second),
                             [](int64_t k, int64_t) { return Of(static_cast<uint16_t>(Bcd(4711 + k / 30))); }});
    bench.signals.push_back({L"PartCounter", SDT_DINT_BCD, false, L"", periodic(Second / 10),
                             [](int64_t k, int64_t) { return Of(Bcd(static_cast<uint32_t>(k / 7))); }});
    bench.signals.push_back({L"CycleTime", SDT_TIME, false, L"", periodic(Second / 10), [=](int64_t, int64_t t) {
                                 // The sensor reports samples without value for two seconds after 20 s.
                                 if (t >= 20 * Second && t < 22 * Second)
                                     return Value{{}, false};
                                 return Of(static_cast<int32_t>(700 + 60 * noise->Next()));
                             }});
    bench.signals.push_back({L"Overtemperature", SDT_ALARM, true, L"", irregular(7 * Second),
                             [](int64_t k, int64_t) { return Of(static_cast<uint8_t>(k % 2 == 0)); }});
    bench.signals.push_back({L"Mode", SDT_CHAR, false, L"", periodic(Second),
                             [](int64_t k, int64_t) { return Of(static_cast<char>("AMSM"[(k / 20) % 4])); }});

    SourceSpec diagnostics{L"Diagnostics", L"Log", {}};
    diagnostics.signals.push_back({L"Message", SDT_STR8, true, L"", irregular(3 * Second), [](int64_t k, int64_t) {
                                       static const char* texts[] = {"Start of cycle", "Clamp closed",
                                                                     "Pressure reached", "Clamp open",
                                                                     "End of cycle"};
                                       return OfText(texts[k % 5] + std::string(" #") + std::to_string(k / 5));
                                   }});
    diagnostics.signals.push_back({L"Frame", SDT_BLOB, false, L"", periodic(Second / 2), [](int64_t k, int64_t) {
                                       Value v;
                                       v.bytes.resize(8 + static_cast<size_t>(k % 57));
                                       for (size_t i = 0; i < v.bytes.size(); ++i)
                                           v.bytes[i] = static_cast<uint8_t>(k * 31 + i * 7);
                                       return v;
                                   }});
    // A sample every 0.5 s naming a frame of the film, whose first frame
    // counts as 100 s; nothing from 20 s to 25 s; then a second film that
    // was still being written.
    SourceSpec camera{L"Camera", L"Video", {}};
    camera.signals.push_back({L"Video", SDT_VIDEO, false, L"", periodic(Second / 2), [](int64_t, int64_t t) {
                                  const double s = static_cast<double>(t) / Second;
                                  if (s >= 20 && s < 25)
                                      return Value{{}, false};
                                  const uint16_t file = s < 20 ? 1 : 2;
                                  const double seconds = s < 20 ? 100.0 + s : s - 25;
                                  Value v;
                                  v.bytes.resize(10);
                                  std::memcpy(v.bytes.data(), &file, 2);
                                  std::memcpy(v.bytes.data() + 2, &seconds, 8);
                                  return v;
                              }});
    return {engine, bench, diagnostics, camera};
}

// The VIDEO signal's files, as a recorder lists them.
constexpr const char* kVideoFileList = "<VideoFileList>"
                                       "<File firstFrameTime=\"100.0\">sample.mp4</File>"
                                       "<File writing=\"1\">sample-2.mp4</File>"
                                       "</VideoFileList>";
constexpr int kFilmSeconds = 20;

// The film beside the trace: made once per build folder and copied, since
// tests write many sample traces.
void WriteSampleFilm(const std::filesystem::path& trace, const char* program)
{
    namespace fs = std::filesystem;
    const fs::path cache = fs::absolute(program).parent_path() / "sample-film.mp4";
    std::error_code error;
    if (!fs::exists(cache, error)) {
        // ffmpeg picks the container by the file name's extension.
        const fs::path part = cache.parent_path() / ("sample-film-" + std::to_string(getpid()) + ".mp4");
        const std::string command = std::string("'") + KvSourceDir() + "/tools/make-test-video' '" + part.string() +
                                    "' " + std::to_string(kFilmSeconds) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            fs::remove(part, error);
            std::printf("no sample film: tools/make-test-video needs ffmpeg\n");
            return;
        }
        fs::rename(part, cache, error);
    }
    fs::copy_file(cache, trace.parent_path() / "sample.mp4", fs::copy_options::overwrite_existing, error);
    if (error)
        std::printf("the sample film could not be copied: %s\n", error.message().c_str());
}

// The flags a user would have placed while looking at the recording.
void AddSampleFlags(CFlagList& flags, int64_t duration)
{
    const int64_t step = duration / 12;
    flags.AddFlag(new CFlag(kRedCursorName, Start + 2 * step, kRedCursorColor, FlagKind::Flag, true, L""));
    flags.AddFlag(new CFlag(kBlueCursorName, Start + 5 * step, kBlueCursorColor, FlagKind::Flag, true, L""));
    flags.AddFlag(new CFlag(L"Gap", Start + 3 * step, RGB(0, 128, 0), FlagKind::Flag, true, L"Recording paused"));
    auto* range = new CFlag(L"Warm-up", Start + step / 2, 0x8000A5FF, FlagKind::Shading, true, L"");
    range->SetDiff(step);
    range->SetRightOpen(false);
    flags.AddFlag(range);
    auto* chain = new CFlagGroup;
    for (int64_t t : {6 * step, 7 * step, 9 * step}) {
        auto* point = new CFlag(L"", Start + t, 0, FlagKind::TimeMeasurement, true, L"");
        point->JoinGroup(chain);
        flags.AddFlag(point);
    }
    chain->SetName(L"Cycle");
}

// Short symbolic names as a calibration data set would give them; the
// graph shows them on the first line of each name cell.
const wchar_t* SymbolOf(const std::wstring& name)
{
    static const std::pair<const wchar_t*, const wchar_t*> symbols[] = {
        {L"EngineSpeed", L"nEng"},     {L"OilTemperature", L"tOil"}, {L"Torque", L"trqEng"},
        {L"Gear", L"gearAct"},         {L"Ignition", L"stIgn"},      {L"Odometer", L"dstOdo"},
        {L"StationCode", L"idStat"},   {L"PartCounter", L"ctPart"},  {L"CycleTime", L"tiCycle"},
        {L"Overtemperature", L"errOvTemp"}, {L"Mode", L"stMode"},    {L"Message", L"txtMsg"},
        {L"Frame", L"rawFrame"},      {L"Video", L"vidCam"}};
    for (const auto& [signal, symbol] : symbols)
        if (name == signal)
            return symbol;
    return L"";
}

constexpr const char* kRecording = "bench-run-1";
constexpr const char* kEngineEpisode = "episode-engine";

// Blocks 100 (episode to data source) and 101 (signal key to index block).
unsigned WriteReportMappings(DM::Trace& trace)
{
    std::string episodes = std::string("<EpisodeToSourceMapping><Episode><UUID>") + kEngineEpisode +
                           "</UUID><SourceIndex>0</SourceIndex></Episode></EpisodeToSourceMapping>";
    std::string keys = "<SignalMapping>";
    if (DM::Source* engine = trace.GetSource(0)) {
        for (uint32_t i = 0; i < engine->GetSignalSlotCount(); ++i) {
            DM::Signal* signal = engine->GetSignal(i);
            if (signal == nullptr)
                continue;
            std::string name;
            for (wchar_t c : signal->GetName())
                name += static_cast<char>(c);
            const std::string key = name == "Torque" ? "Powertrain/Torque" : name;
            keys += std::string("<Signal><Key>") + kRecording + "/" + key + "</Key><DirBlockId>" +
                    std::to_string(signal->GetIndexBlockId()) + "</DirBlockId></Signal>";
        }
    }
    keys += "</SignalMapping>";
    for (const auto& [block, text] : {std::pair{100u, episodes}, std::pair{101u, keys}}) {
        CXmlArchive archive(true);
        archive.AppendArchive(CXmlArchive::FromText(text.c_str(), true), false);
        if (const unsigned code = trace.WriteMetaData(block, archive); code != 0)
            return code;
    }
    return 0;
}

int Fail(const char* what, unsigned code)
{
    std::fprintf(stderr, "make-sample-trace: %s failed with code %u\n", what, code);
    return 1;
}

// Opening a closed trace for writing marks it as not closed on disk until it
// is closed again; a copy taken meanwhile is what a crash at that moment
// would leave behind: every sample, but no directory.
int LeaveUnclosed(const std::filesystem::path& path)
{
    std::filesystem::path crashed = path;
    crashed += ".crashed";
    std::error_code error;
    {
        DM::Trace trace;
        if (const unsigned code = trace.Open(path, false, false); code != 0)
            return Fail("reopening the file for writing", code);
        std::filesystem::copy_file(path, crashed, std::filesystem::copy_options::overwrite_existing, error);
    }
    if (!error)
        std::filesystem::rename(crashed, path, error);
    if (error) {
        std::fprintf(stderr, "make-sample-trace: %s\n", error.message().c_str());
        return 1;
    }
    DM::Trace check;
    if (const unsigned code = check.Open(path, false, true); code != 3)
        return Fail("leaving the file unclosed (the reopen answered otherwise)", code);
    std::printf("left unclosed: %s\n", path.string().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The film is kept beside the program; options shift argv below.
    const char* const program = argv[0];
    const bool unclosed = argc > 1 && std::strcmp(argv[1], "--unclosed") == 0;
    if (unclosed) {
        --argc;
        ++argv;
    }
    if (argc > 2 && std::strcmp(argv[1], "--compressor") == 0) {
        const std::string compressor = argv[2];
        if (compressor == "snappy")
            DM::UseSnappy = true;
        else if (compressor == "none")
            DM::StoreUncompressed = true;
        else if (compressor != "zlib")
            argc = 0;
        argc -= 2;
        argv += 2;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make-sample-trace [--unclosed] [--compressor zlib|snappy|none] OUT.kvtrace [MINUTES]\n");
        return 2;
    }
    const std::filesystem::path path = argv[1];
    const double minutes = argc == 3 ? std::atof(argv[2]) : 2.0;
    if (!(minutes > 0) || minutes > 24 * 60) {
        std::fprintf(stderr, "make-sample-trace: MINUTES must be above 0 and at most one day\n");
        return 2;
    }
    const auto duration = static_cast<int64_t>(minutes * 60 * Second);
    const std::vector<SourceSpec> sources = Describe(duration);
    // As in the application: no time-block merging in the background.
    DM::TimeMergeBudget = 0;

    std::vector<std::vector<int64_t>> written;
    {
        DM::Trace trace;
        unsigned code = trace.Open(path, true, false);
        if (code != 0)
            return Fail("creating the file", code);
        for (const auto& sourceSpec : sources) {
            DM::Source* source = nullptr;
            if ((code = trace.AddSource(source, sourceSpec.name, sourceSpec.typeName, 0)) != 0)
                return Fail("adding a source", code);
            DM::SourceRef handle(source);
            written.emplace_back();
            for (const auto& spec : sourceSpec.signals) {
                const uint32_t size = GetDataTypeSize(spec.type);
                DM::SignalRef* signal = nullptr;
                code = handle.AddSignal(signal, spec.name, static_cast<uint32_t>(spec.type),
                                        size == 0 ? -1 : static_cast<int64_t>(size), spec.isEventStream);
                if (code != 0)
                    return Fail("adding a signal", code);
                if (spec.type == SDT_VIDEO) {
                    CXmlArchive list;
                    list.AppendArchive(CXmlArchive::FromText(kVideoFileList, true), true);
                    if ((code = signal->WriteMetaData(1, list)) != 0)
                        return Fail("writing the video file list", code);
                }
                if (*spec.unit)
                    source->GetSignal(signal->GetIndex())->SetUnit(spec.unit);
                source->GetSignal(signal->GetIndex())->SetSymbol(SymbolOf(spec.name));
                if (const wchar_t* group = GroupOf(spec.name))
                    source->GetSignal(signal->GetIndex())->SetGroup(group);
                int64_t k = 0;
                for (int64_t t; (t = spec.time(k)) >= 0; ++k) {
                    const Value v = spec.value(k, t);
                    const auto length = static_cast<uint32_t>(v.present ? v.bytes.size() : size);
                    if ((code = signal->AddSample(v.present ? v.bytes.data() : nullptr, length, Start + t)) != 0)
                        return Fail("appending a sample", code);
                }
                written.back().push_back(k);
            }
        }
        CFlagList flags;
        AddSampleFlags(flags, duration);
        CXmlArchive settings(true);
        settings.BeginElement("Document", true);
        flags.Save(settings);
        settings.EndElement(true);
        if ((code = trace.WriteMetaData(0, settings)) != 0)
            return Fail("writing the document settings", code);
        if ((code = WriteReportMappings(trace)) != 0)
            return Fail("writing the report mappings", code);
        if ((code = trace.Close()) != 0)
            return Fail("closing the file", code);
    }

    DM::Trace check;
    unsigned code = check.Open(path, false, true);
    if (code != 0)
        return Fail("reopening the file", code);
    int64_t total = 0;
    for (size_t s = 0; s < sources.size(); ++s) {
        DM::Source* source = check.GetSource(static_cast<uint32_t>(s));
        for (size_t i = 0; i < sources[s].signals.size(); ++i) {
            DM::Signal* signal = source != nullptr ? source->GetSignal(static_cast<uint32_t>(i)) : nullptr;
            if (signal == nullptr || signal->GetSampleCount() != written[s][i]) {
                std::fprintf(stderr, "make-sample-trace: signal %ls reopened with the wrong sample count\n",
                             sources[s].signals[i].name);
                return 1;
            }
            std::printf("%-12ls %-16ls %-26ls %8lld samples\n", sources[s].name, sources[s].signals[i].name,
                        GetDataTypeName(sources[s].signals[i].type).c_str(),
                        static_cast<long long>(written[s][i]));
            total += written[s][i];
        }
    }
    std::string settingsText;
    code = check.ReadMetaData(0, settingsText);
    CXmlArchive settings = CXmlArchive::FromText(settingsText.c_str(), true);
    CXmlArchive document;
    CFlagList flags;
    if (code != 0 || !settings.FindElement("Document", false, true) || !settings.EnterElement(document, true) ||
        !flags.Load(nullptr, document) || flags.size() != 7 || flags.GetLevelCount() != 1) {
        std::fprintf(stderr, "make-sample-trace: the flag list did not read back\n");
        return 1;
    }
    std::printf("%zu flags\n", flags.size());
    WriteSampleFilm(path, program);
    std::printf("%lld samples in %ju bytes: %s\n", static_cast<long long>(total),
                static_cast<uintmax_t>(std::filesystem::file_size(path)), path.string().c_str());
    if (!unclosed)
        return 0;
    if ((code = check.Close()) != 0)
        return Fail("closing the file after the check", code);
    return LeaveUnclosed(path);
}
