// Costs of the time services every label and log line goes through: reading
// the clock, formatting a stamp, parsing a typed time, and a log call whose
// category is off. Baseline: clock_gettime and wcsftime alone.

#include "core/CHighPrecisionTimer.h"
#include "core/LogMessage.h"
#include "core/TimeStamp.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <ctime>
#include <cwchar>

namespace {

// Baseline for GetPreciseTime: one raw CLOCK_REALTIME read per iteration.
void BM_ClockGettimeBaseline(benchmark::State& state)
{
    timespec now{};
    for (auto _ : state) {
        clock_gettime(CLOCK_REALTIME, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_ClockGettimeBaseline);

void BM_GetPreciseTime(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPreciseTime());
}
BENCHMARK(BM_GetPreciseTime);

void BM_WcsftimeBaseline(benchmark::State& state)
{
    const time_t t = 1700000000;
    tm local{};
    // The broken-down time is built once, outside the loop, so only wcsftime is timed. %x and %X
    // follow the locale that main fixes to "C".
    localtime_r(&t, &local);
    wchar_t buffer[128];
    for (auto _ : state)
        benchmark::DoNotOptimize(std::wcsftime(buffer, 128, L"%x %X", &local));
}
BENCHMARK(BM_WcsftimeBaseline);

void BM_FormatLogTime(benchmark::State& state)
{
    // The stamp has a sub-second part of 123456789 ns, so the ms, µs and ns fields of the format
    // all have digits to print.
    const TimeStamp t = TimeStamp().FromNanoseconds(1700000000123456789);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.Format(L"%x %X.%ms%\u00B5s%ns,  ", 0, true, false));
}
BENCHMARK(BM_FormatLogTime);

void BM_FormatRelative(benchmark::State& state)
{
    const TimeStamp t = TimeStamp().FromNanoseconds(1700000000123456789);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.Format(L"%h:%M:%S.%ms", 1699990000000000000, true, true));
}
BENCHMARK(BM_FormatRelative);

void BM_ParseDisplayFormat(benchmark::State& state)
{
    // Parse writes into t on each iteration. t then goes through DoNotOptimize, so the parse
    // result is used.
    TimeStamp t = TimeStamp().FromNanoseconds(1700000000000000000);
    for (auto _ : state) {
        t.Parse(L"11/14/23 22:13:20.250", L"%x %X.%ms", 0);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ParseDisplayFormat);

void BM_LogMessageCategoryOff(benchmark::State& state)
{
    // The mask is set once before the loop. The benchmark expects category 7 to be filtered out by
    // it, so it times the rejected call, including the passing of its arguments.
    SetLogCategoryMask(1);
    for (auto _ : state)
        LogMessage(7, L"import %d of %s", 42, L"signal");
}
BENCHMARK(BM_LogMessageCategoryOff);

} // namespace

int main(int argc, char** argv)
{
    // The C locale is set before any benchmark runs, so %x and %X in the formatting and parsing
    // benchmarks use the same layout on every machine.
    std::setlocale(LC_ALL, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
