#pragma once
// The storm's watching side: it starts the program (this test program in its
// child role) offscreen on a fresh copy of a sample trace, with its home, its
// temporary and its settings folders inside the storm's folder and nothing
// to open on the desktop, prints nothing but a summary while all goes well,
// and fails on a crash, a sanitizer report or a UI thread that printed
// nothing for 10 s, printing the seed and the last events. A program that
// ended on its own (File > Exit, the last document closed) is started again,
// going on with the same stream of events.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace storm {

struct SupervisorOptions {
    std::uint64_t seed = 1;
    int seconds = 60;
    std::filesystem::path folder;
    std::filesystem::path program;
    std::filesystem::path sampleTool;
    // A list of events to replay once instead of the seed's stream.
    std::optional<std::filesystem::path> replay;
};

// 0 when the storm passed.
int RunSupervisor(const SupervisorOptions& options);

} // namespace storm
