// Text search helpers of the signal filters: the wildcard search against a
// plain substring search, and the weighted edit distance.

#include "core/TextHelpers.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The engine digit cycles with i % 7, so about one name in seven holds "Engine3". For example, i =
// 10 gives "Vehicle.Powertrain.Engine3.Sensor_10.Temperature".
std::vector<std::wstring> SignalNames(std::size_t count)
{
    std::vector<std::wstring> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(L"Vehicle.Powertrain.Engine" + std::to_wstring(i % 7) + L".Sensor_" + std::to_wstring(i)
                        + L".Temperature");
    return names;
}

// Baseline for the wildcard runs: a plain case-sensitive substring search over the same 10000
// names. The hits are counted and passed to DoNotOptimize so the loop is not dropped.
void BM_SubstringFindBaseline(benchmark::State& state)
{
    const std::vector<std::wstring> names = SignalNames(10000);
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const std::wstring& name : names)
            hits += name.find(L"Engine3") != std::wstring::npos;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_SubstringFindBaseline);

void BM_WildcardMatchNames(benchmark::State& state)
{
    const std::vector<std::wstring> names = SignalNames(10000);
    // range(0) sets case sensitivity: Arg(1) runs the match case-sensitive and Arg(0)
    // case-insensitive, over the same names and the same pattern.
    const bool caseSensitive = state.range(0) != 0;
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const std::wstring& name : names) {
            std::size_t start = 0;
            std::size_t length = 0;
            // start and length receive the position of the match and are ignored here. Only the
            // count of names that match is kept.
            hits += WildcardMatch(L"engine3*sensor_?1*temp", name, caseSensitive, start, length);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_WildcardMatchNames)->Arg(1)->Arg(0);

// Many stars over a long text without a match: the cost stays text length
// times pattern length.
void BM_WildcardMatchAdversarial(benchmark::State& state)
{
    const std::wstring text(static_cast<std::size_t>(state.range(0)), L'a');
    std::wstring pattern;
    for (int i = 0; i < 20; ++i)
        pattern += L"*a";
    pattern += L"*b";
    for (auto _ : state) {
        std::size_t start = 0;
        std::size_t length = 0;
        benchmark::DoNotOptimize(WildcardMatch(pattern, text, true, start, length));
    }
    // The byte count is the text length times sizeof(wchar_t). For example, Arg(1000) with 4-byte
    // wchar_t counts 4000 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(sizeof(wchar_t)));
}
BENCHMARK(BM_WildcardMatchAdversarial)->Arg(1000)->Arg(10000);

void BM_WeightedEditDistance(benchmark::State& state)
{
    const std::vector<std::wstring> names = SignalNames(1000);
    for (auto _ : state) {
        unsigned total = 0;
        for (const std::wstring& name : names)
            total += WeightedEditDistance(L"Engine3Sensor17Temp", name, false);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_WeightedEditDistance);

} // namespace

// BENCHMARK_MAIN supplies main, which runs every registered benchmark with the default console
// reporter and prints no ratio table.
BENCHMARK_MAIN();
