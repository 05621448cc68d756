// make-sample-report TRACE OUT.trf
//
// Writes a test report (".trf", a SQLite database) against a trace written by
// make-sample-trace: a report tree whose test step lies in the engine's
// episode, and one plot entity with verdict colours, a plot of four engine
// signals on three rows, and results whose time ranges, nested ranges and
// points in time spread over the trace. Start the viewer with
//   kelvora TRACE OUT.trf RIID:4
// to see the verdicts as shadings and flags and the plot's signals.

#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "tests/exchange/TrfReportWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using trf_fixture::Join;
using trf_fixture::Range;
using trf_fixture::Spot;

// Seconds from the trace's start as JSON.
std::string At(double seconds)
{
    // Three decimals give millisecond steps; for a 120 s trace, At(120 * 0.05) gives "6.000".
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// Every time is a share of span, so the results spread over a trace of any length. For a 120 s
// trace, Warm-up runs from t(0.05) = 6.000 to t(0.30) = 36.000.
std::string Results(double span)
{
    const auto t = [span](double share) { return At(span * share); };
    // The children Idle (0.08–0.15) and Ramp (0.18–0.26) lie inside Warm-up's own range of
    // 0.05–0.30, so they show as nested ranges.
    const std::string warmUp = Range("passed", t(0.05), t(0.30),
                                     R"("name":"Warm-up","tags":["speed","temperature"],"rightOpen":false,"children":[)" +
                                         Range("passed", t(0.08), t(0.15), R"("name":"Idle","rightOpen":false)") + "," +
                                         Range("inconclusive", t(0.18), t(0.26), R"("name":"Ramp","tags":["speed"])") +
                                         "]");
    // The point Minimum at 0.47 lies inside the range Torque dip (0.45–0.50), and both lie inside
    // Full load (0.40–0.62).
    const std::string load = Range("failed", t(0.40), t(0.62),
                                   R"("name":"Full load","tags":["torque","speed"],"description":"Torque below limit",)"
                                   R"("children":[)" +
                                       Range("failed", t(0.45), t(0.50), R"("name":"Torque dip")") + "," +
                                       Spot("failed", t(0.47), R"("name":"Minimum")") + "]");
    const std::string coolDown = Range("passed", t(0.70), t(0.90), R"("name":"Cool-down")");
    // There are two root results, each a JSON object whose "children":[ array is closed by the "]"
    // appended after it.
    return Join({R"({"name":"Engine run","description":"Verdicts of the engine analysis","children":[)" +
                     Join({warmUp, load, coolDown, Spot("inconclusive", t(0.95), R"("name":"Oil check")")}) + "]}",
                 R"({"name":"Limits","children":[)" +
                     Join({Range("passed", t(0.10), t(0.85), R"("name":"Temperature window","tags":["temperature"])"),
                           Spot("failed", t(0.55), R"("name":"Over temperature")")}) +
                     "]}"});
}

// The ids 1–4 are those in kTraces. Speed and torque share one axis, while gear and oil
// temperature get a row each. Gear's limits of 0–6 frame the gears 1 to 6 that make-sample-trace
// writes. The tagdata keys match the verdict names passed to Range and Spot.
const char* const kPlot = R"("signalIds":[1,2,3,4],
 "subPlots":[{"axes":[{"signals":[1,2]}]},
             {"axes":[{"signals":[3],"valueLimits":[0.0,6.0]}]},
             {"axes":[{"signals":[4]}]}],
 "tagdata":{"passed":{"style":{"color":"#2E9E3E"}},"failed":{"style":{"color":"#D02020"}},
            "inconclusive":{"style":{"color":"#E0A000"}}})";

// The uuid is the recording name that make-sample-trace puts before its signal keys in settings
// block 101.
const char* const kTraces = R"("traces":[{"uuid":"bench-run-1","signals":[
 {"id":1,"name":"EngineSpeed","path":"Powertrain/EngineSpeed","attributes":{"color":"#1F77B4","linewidth":2.0}},
 {"id":2,"name":"Torque","path":"Powertrain/Torque","attributes":{"color":"#FF7F0E","linestyle":"--"}},
 {"id":3,"name":"Gear","path":"Powertrain/Gear",
  "attributes":{"color":"#2CA02C","drawstyle":"steps-post","markerstyle":"o","markersize":4.0}},
 {"id":4,"name":"OilTemperature","path":"Powertrain/Thermal/OilTemperature",
  "attributes":{"color":"#D62728","linestyle":":"}}]}])";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-sample-report TRACE OUT.trf\n");
        return 2;
    }
    DM::Trace trace;
    // The trace is opened with the same arguments make-sample-trace uses for its read-back check,
    // and any nonzero code counts as failure.
    if (const unsigned code = trace.Open(argv[1], false, true); code != 0) {
        std::fprintf(stderr, "make-sample-report: opening the trace failed with code %u\n", code);
        return 1;
    }
    // Starting from int64 max and 0 lets the first signal with samples set both bounds. Times are
    // absolute nanoseconds.
    std::int64_t first = std::numeric_limits<std::int64_t>::max(), last = 0;
    for (std::uint32_t slot = 0; slot < trace.GetSourceSlotCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        // Empty source and signal slots are skipped, and so are signals without samples.
        for (std::uint32_t i = 0; source != nullptr && i < source->GetSignalSlotCount(); ++i) {
            DM::Signal* signal = source->GetSignal(i);
            if (signal == nullptr || signal->GetSampleCount() == 0)
                continue;
            first = std::min(first, signal->GetMinTime());
            last = std::max(last, signal->GetMaxTime());
        }
    }
    // This catches a trace with no samples, where first stays at int64 max, and one whose samples
    // all share a single time.
    if (last <= first) {
        std::fprintf(stderr, "make-sample-report: the trace holds no samples\n");
        return 1;
    }
    // Nanoseconds become seconds; a default two-minute trace gives a span of just under 120.
    const double span = static_cast<double>(last - first) / 1e9;
    const std::string metadata =
        std::string(R"({"views":[{)") + kPlot + "}]," + kTraces + R"(,"results":[)" + Results(span) + "]}";
    // Each row gives its id and then its parent's id. Row 3 names the episode that settings block
    // 100 of the trace maps to data source 0. Metadata row 100 hangs on node 2, and node 4 is the
    // test step that RIID:4 selects.
    const trf_fixture::Report report{{{"1", "", "", "TEST-RUN"},
                                      {"2", "1", "analysis/engine.py", "TRACE-ANALYSIS"},
                                      {"3", "2", "episode-engine", "EPISODE"},
                                      {"4", "3", "", "TESTSTEP"}},
                                     {{"100", "2", metadata}}};
    if (!trf_fixture::WriteReport(argv[2], report)) {
        std::fprintf(stderr, "make-sample-report: writing %s failed\n", argv[2]);
        return 1;
    }
    std::printf("report for %.1f s of trace: %s (start the viewer with RIID:4)\n", span, argv[2]);
    return 0;
}
