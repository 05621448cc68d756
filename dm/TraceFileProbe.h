#pragma once
// What a trace file that would not open says about itself, read without
// opening it as a trace, so that the user is told why: another program
// holds it, it was not closed properly, or it was closed but is damaged.

#include <filesystem>

namespace DM {

enum class TraceFileCondition {
    Unreadable, // cannot be read, or too short for a header
    InUse,      // another open of the file (another program) holds it, reading or writing
    NotClosed,  // its header names no directory: the writer never closed it
    Closed,     // it was closed properly; whatever keeps it from opening is damage
};

TraceFileCondition ProbeTraceFile(const std::filesystem::path& path);

} // namespace DM
