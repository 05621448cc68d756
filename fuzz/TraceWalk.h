#pragma once
// Reads everything of a trace file as the viewer would: every source and
// signal, every block by sample index and by time, the XML records of the
// trace, its sources and signals, and the attachments of its settings.

#include <filesystem>

namespace fuzz {

// Opens the file read-only as the viewer does and walks it; nothing when it
// does not open. Answers whether it opened.
bool OpenAndWalkTrace(const std::filesystem::path& path);

} // namespace fuzz
