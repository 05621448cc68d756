#pragma once
// The storm's watching side: it starts the program (this test program in its
// child role) offscreen on a fresh copy of a sample trace, with its home, its
// temporary and its settings folders inside the storm's folder and nothing
// to open on the desktop, prints nothing but a summary while all goes well,
// and fails on a crash, a sanitizer report, a UI thread that printed nothing
// for 10 s while it ran the stream, or a program that does not end when its
// stream is over, printing the seed, the count, the last events and how to
// replay them. A program that ended on its own (File > Exit, the last
// document closed) is started again, going on with the same stream. A replay
// passes only when it sent every event of its list, in its order.

#include "StormEvent.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace storm {

struct SupervisorOptions {
    std::uint64_t seed = 1;
    // The stream: the seed's first `events` events, or as many as `seconds`
    // allow, or every event of the list `replay`, as read into `replayed`.
    std::optional<std::uint64_t> events;
    std::optional<int> seconds;
    std::optional<std::filesystem::path> replay;
    std::vector<Event> replayed;
    // A run that has not ended after this long fails: a guard against a
    // hang, never the stream's end.
    int limitSeconds = 600;
    // Before this event the stream stalls (the storm's own test).
    std::optional<std::uint64_t> stallAt;
    // The storm's folder: empty before the run. A scratch folder the
    // supervisor made is removed when the storm passed.
    std::filesystem::path folder;
    bool removeFolderWhenPassed = false;
    std::filesystem::path program;
    std::filesystem::path sampleTool;
};

// 0 when the storm passed.
int RunSupervisor(const SupervisorOptions& options);

} // namespace storm
