#pragma once
// Payloads and reporting shared by the storage benchmarks: realistic block
// contents of about one data block each, and a reporter that prints, after
// the run, each measured path's throughput beside its baseline.

#include "TargetRatio.h"
#include "dm/ByteOrder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dmbench {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t PayloadBytes = 1 << 20;  // one signal data block

enum Payload { NoisySine, Quantised, Stamps1kHz };

inline const char* PayloadName(int payload)
{
    switch (payload) {
    case NoisySine:
        return "noisy-sine";
    case Quantised:
        return "quantised";
    default:
        return "1kHz-stamps";
    }
}

inline Bytes MakePayload(int payload)
{
    Bytes bytes(PayloadBytes);
    unsigned noise = 2463534242u;
    auto next = [&] {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return noise;
    };
    if (payload == Stamps1kHz) {
        // Time block: 12-byte prefix, then stamps 1 ms apart with jitter.
        const std::size_t count = (PayloadBytes - 12) / 8;
        bytes.resize(12 + 8 * count);
        DM::StoreLE32(bytes.data(), 1);  // owner id
        std::uint64_t t = 1'700'000'000'000'000'000ull;
        for (std::size_t i = 0; i < count; ++i) {
            t += 1'000'000 + next() % 2000;
            DM::StoreLE64(bytes.data() + 12 + 8 * i, t);
        }
        return bytes;
    }
    const std::size_t count = PayloadBytes / sizeof(double);
    for (std::size_t i = 0; i < count; ++i) {
        double value = 230.0 * std::sin(i * 0.002);
        if (payload == NoisySine)
            value += (next() % 10000) * 1e-4;
        else
            value = std::round(value * 4.0) / 4.0;  // an ADC with 0.25 steps
        std::memcpy(bytes.data() + i * sizeof value, &value, sizeof value);
    }
    return bytes;
}

inline std::filesystem::path ScratchFile(const char* name)
{
    const auto dir = std::filesystem::temp_directory_path() / ("kv-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

inline void RemoveScratch()
{
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("kv-bench-" + std::to_string(::getpid())));
}

// Console output plus, at the end, every pair (measured, baseline) of runs
// whose names differ only in their first part, as a throughput ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : m_pairs(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end())
                m_rates[run.benchmark_name()] = bytes->second.value;
            m_labels[run.benchmark_name()] = run.report_label;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %12s %8s\n", "measured vs baseline", "MB/s", "base MB/s", "ratio");
        for (const auto& [measured, baseline] : m_pairs) {
            for (const auto& [name, rate] : m_rates) {
                if (name.rfind(measured + "/", 0) != 0)
                    continue;
                const std::string suffix = name.substr(measured.size());
                const auto base = m_rates.find(baseline + suffix);
                if (base == m_rates.end() || base->second <= 0)
                    continue;
                const std::string shown = name + " " + m_labels[name];
                std::printf("%-44s %12.1f %12.1f %8.2f\n", shown.c_str(), rate / 1e6, base->second / 1e6,
                            rate / base->second);
                m_ratios.emplace_back(name + " / " + baseline + suffix + " throughput", rate / base->second);
            }
        }
        for (const auto& [what, ratio] : m_ratios)
            PrintTargetRatio(what, ratio, RatioBound::None);
    }

private:
    std::vector<std::pair<std::string, double>> m_ratios;
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_rates;
    std::map<std::string, std::string> m_labels;
};

} // namespace dmbench

// A benchmark measures only working storage: any failure ends the program.
inline void MustSucceed(unsigned code)
{
    if (code != 0)
        std::abort();
}
