#pragma once
// What a trace file that would not open says about itself, read without
// opening it as a trace, so that the user is told why: it was not closed
// properly, or it was closed but is damaged; and whether another program
// holds it.

#include <filesystem>

namespace DM {

enum class TraceFileCondition {
    Unreadable, // cannot be read (a writer elsewhere holds it), or too short for a header
    NotClosed,  // its header names no directory: the writer never closed it
    Closed,     // it was closed properly; whatever keeps it from opening is damage
};

struct TraceFileState {
    TraceFileCondition condition = TraceFileCondition::Unreadable;
    // Another open of the file (another program) holds it, reading or writing.
    bool inUse = false;
};

TraceFileState ProbeTraceFile(const std::filesystem::path& path);

} // namespace DM
