#pragma once
// The console output of the benchmarks, keeping each run's mean wall time
// per iteration by the run's name for the ratios printed at the end.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MeanTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                m_times[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }

protected:
    // Seconds per iteration of the run whose name is `name` or, failing that,
    // the first that starts with it (the name without the run's options);
    // 0 when none ran.
    double TimeOf(const std::string& name) const
    {
        const auto run = m_times.lower_bound(name);
        return run != m_times.end() && run->first.compare(0, name.size(), name) == 0 ? run->second : 0.0;
    }

private:
    std::map<std::string, double> m_times;
};
