/*
 * Proposes a name for the repaired copy and checks a chosen target before anything is written. The
 * checks run in a fixed order: empty, a folder, a missing parent folder, the source itself, then a
 * file open in a document. The first match is answered.
 */
#include "dm/RepairTarget.h"

#include "core/ResourceString.h"

#include <filesystem>
#include <system_error>

namespace DM {

namespace {

constexpr unsigned IDS_REPAIRED_SUFFIX = 404;

} // namespace

std::wstring ProposeRepairTarget(const std::wstring& source)
{
    // The extension starts at the last dot of the file name, not of a folder.
    const std::size_t slash = source.find_last_of(L"/\\");
    // For "C:\a.b\run", the last dot lies in the folder, before nameStart, so dot moves to the end
    // and the suffix is appended after "run".
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    std::size_t dot = source.rfind(L'.');
    if (dot == std::wstring::npos || dot < nameStart)
        dot = source.size();
    return source.substr(0, dot) + LoadResourceString(IDS_REPAIRED_SUFFIX) + source.substr(dot);
}

RepairTargetProblem CheckRepairTarget(const std::wstring& source, const std::wstring& target,
                                      const std::function<bool(const std::wstring&)>& isOpen)
{
    if (target.empty())
        return RepairTargetProblem::Empty;
    const std::filesystem::path path(target);
    std::error_code error;
    // An empty file name catches a path that ends in a separator even when no such folder exists.
    if (std::filesystem::is_directory(path, error) || path.filename().empty())
        return RepairTargetProblem::Folder;
    const std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
    if (!std::filesystem::is_directory(folder, error))
        return RepairTargetProblem::MissingFolder;
    // equivalent fails when the target does not exist yet, and the error it sets keeps such a
    // target from counting as the source.
    if (std::filesystem::equivalent(source, path, error) && !error)
        return RepairTargetProblem::IsSource;
    // isOpen is asked only about a file that already exists, and only when a callback was given.
    if (isOpen && std::filesystem::exists(path, error) && isOpen(target))
        return RepairTargetProblem::OpenDocument;
    return RepairTargetProblem::None;
}

} // namespace DM
