#pragma once
// Choosing where a repaired copy goes: the proposed name and the targets
// that must be refused before anything is written.

#include <functional>
#include <string>

namespace DM {

// "run.kvtrace" proposes "run_repaired.kvtrace" in the same folder; a name
// without extension gets the suffix at its end.
std::wstring ProposeRepairTarget(const std::wstring& source);

enum class RepairTargetProblem { None, Empty, Folder, MissingFolder, IsSource, OpenDocument };

// isOpen tells whether a document holds the path; may be empty.
RepairTargetProblem CheckRepairTarget(const std::wstring& source, const std::wstring& target,
                                      const std::function<bool(const std::wstring&)>& isOpen);

} // namespace DM
