// Report import: a report of 100 results with 100 time ranges each (9950 of
// them become flags, the run's limit) is (a) read and parsed: the plot-entity
// rows from SQLite and their JSON, every instance walked, nothing added: the
// floor; and (b) imported into an open trace document, flags, groups and the
// shown range included. Target: b / a at most 2 (a lookup of the flag group
// per flag among all flags, say, would make the import quadratic).

#include "tests/exchange/TrfReportWriter.h"
#include "exchange/CTrfImportFilter.h"
#include "exchange/TrfJson.h"
#include "exchange/TrfReportDatabase.h"
#include "dm/CSharedTraceFile.h"
#include "dm/SignalRef.h"
#include "dm/Source.h"
#include "dm/SourceRef.h"
#include "dm/Trace.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlagList.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kResults = 100;
constexpr int kRangesPerResult = 100;

// The process id in the name keeps concurrent runs from sharing files in the temporary directory.
std::filesystem::path BenchPath(const char* name)
{
    return std::filesystem::temp_directory_path() /
           ("kv_report_import_bench_" + std::to_string(getpid()) + "_" + name);
}

// Written once, by the static initializer on the first call; later calls return the same path.
// main calls this again to delete the file, which writes the report first if no benchmark ran.
const std::filesystem::path& Report()
{
    static const std::filesystem::path path = [] {
        const auto report = BenchPath("report.trf");
        std::vector<std::string> results;
        for (int r = 0; r < kResults; ++r) {
            std::vector<std::string> ranges;
            for (int i = 0; i < kRangesPerResult; ++i) {
                // t numbers the ranges 0 to 9999 across all results, each range running from t to
                // t + 0.5. i % 3 == 0 marks a range as failed, which is 34 failed ranges per
                // result.
                const int t = r * kRangesPerResult + i;
                ranges.push_back(trf_fixture::Range(i % 3 ? "passed" : "failed", std::to_string(t),
                                                    std::to_string(t) + ".5", R"("tags":["a","b"],"name":"check")"));
            }
            results.push_back(trf_fixture::Result("result " + std::to_string(r), ranges));
        }
        const std::string metadata =
            trf_fixture::Metadata({{"passed", "#00A000"}, {"failed", "#C00000"}}, results);
        // A failed write is only reported on stderr. The benchmarks still run afterwards.
        if (!trf_fixture::WriteReport(report, {{}, {{"500", "11", metadata}}}))
            std::fprintf(stderr, "report_import_bench: the report could not be written\n");
        return report;
    }();
    return path;
}

// A closed trace of one signal over the report's 10000 seconds.
const std::filesystem::path& Trace()
{
    // One signal with two samples, 10000 seconds apart in nanoseconds. The && chain stops at the
    // first step that does not return 0.
    static const std::filesystem::path path = [] {
        const auto trace = BenchPath("trace.kvtrace");
        DM::CSharedTraceFile file;
        DM::Source* source = nullptr;
        DM::SignalRef* signal = nullptr;
        std::int32_t value = 0;
        const std::int64_t start = 1700000000LL * 1000000000LL;
        const bool ok = file.Open(trace, true, false) == 0 &&
                        file.GetTrace()->AddSource(source, L"bench", L"Test", 7) == 0 &&
                        DM::SourceRef(source).AddSignal(signal, L"s", 9, 4, false) == 0 &&
                        signal->AddSample(&value, 4, start) == 0 &&
                        signal->AddSample(&value, 4, start + 10000LL * 1000000000LL) == 0 && file.Close() == 0;
        if (!ok)
            std::fprintf(stderr, "report_import_bench: the trace could not be written\n");
        return trace;
    }();
    return path;
}

// Walks every instance below node and answers how many there are.
std::int64_t CountInstances(const rapidjson::Value& node)
{
    // Depth first. Each child with a string verdict counts once, then all of that child's
    // descendants are added. A node without a children array yields 0.
    std::int64_t count = 0;
    if (const rapidjson::Value* children = trf_json::ArrayMember(node, "children")) {
        for (const rapidjson::Value& child : children->GetArray()) {
            count += trf_json::StringMember(child, "verdict").has_value() ? 1 : 0;
            count += CountInstances(child);
        }
    }
    return count;
}

// Time of the last read-and-parse iteration. BM_Import divides by it, so BM_ReadAndParse must run
// first; if it was filtered out, the ratio counter is omitted.
double g_floorSeconds = 0;

void BM_ReadAndParse(benchmark::State& state)
{
    const auto& report = Report();
    std::int64_t instances = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        // A new database each iteration, so opening the file is part of the timed floor.
        TrfReportDatabase database;
        instances = 0;
        if (database.Open(report.wstring()) != 0)
            state.SkipWithError("open failed");
        // The callback runs per row. Only the metadata column is parsed, and instances are counted
        // below every result, while nothing is added to any document.
        const int code = database.Query(
            "SELECT * FROM plotentity", {"plotentity"}, {}, [&](const auto& names, const auto& values, const auto&) {
                for (size_t i = 0; i < names.size(); ++i) {
                    rapidjson::Document metadata;
                    if (names[i] == "metadata" && trf_json::Parse(values[i], metadata))
                        if (const rapidjson::Value* results = trf_json::ArrayMember(metadata, "results"))
                            for (const rapidjson::Value& result : results->GetArray())
                                instances += CountInstances(result);
                }
            });
        if (code != 0)
            state.SkipWithError("read failed");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        g_floorSeconds = seconds;
    }
    state.counters["instances"] = static_cast<double>(instances);
}

void BM_Import(benchmark::State& state)
{
    const auto& report = Report();
    CKelvoraDoc document;
    document.m_bAutoDelete = false;
    if (!document.OnOpenDocument(Trace().wstring())) {
        state.SkipWithError("the trace did not open");
        return;
    }
    size_t added = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Filter construction and setup happen before the clock starts. The entity id matches the
        // plot-entity row that Report writes.
        CTrfImportFilter filter(report.wstring().c_str());
        filter.SetTarget(nullptr, &document, nullptr);
        filter.SetEntityId(L"500");
        const auto started = std::chrono::steady_clock::now();
        if (!filter.Import())
            state.SkipWithError("import failed");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        // The flag count is read and every flag is deleted after the iteration time is recorded.
        // This untimed cleanup makes each import start from an empty flag list.
        CFlagList& flags = document.GetFlagList();
        added = flags.size();
        while (flags.begin() != flags.end())
            flags.DeleteFlag(*flags.begin());
    }
    state.counters["flags"] = static_cast<double>(added);
    // The ratio uses the last iteration of each benchmark.
    if (g_floorSeconds > 0)
        state.counters["import_per_floor"] = seconds / g_floorSeconds;
    state.counters["ratio_target"] = 2.0;
    document.OnCloseDocument();
}

// Registration order puts the floor before the import, which the ratio relies on.
BENCHMARK(BM_ReadAndParse)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleanup failures are ignored so that the exit status does not depend on them.
    std::error_code ignored;
    std::filesystem::remove(Report(), ignored);
    std::filesystem::remove(Trace(), ignored);
    return 0;
}
