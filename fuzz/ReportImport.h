#pragma once
// Imports a report database as the command line's report import does, into
// a document without a trace.

#include <filesystem>

namespace fuzz {

void ImportReport(const std::filesystem::path& report);

} // namespace fuzz
