#include "core/StagedFile.h"

#include <string>
#include <system_error>

#include <unistd.h>

namespace {

// A hidden name beside the target that no other file has yet.
std::filesystem::path MakeTemporaryPath(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.parent_path();
    // Appended piece by piece: GCC 12 at -O3 takes "." + string for an
    // overlapping copy (-Wrestrict).
    std::string stem(1, '.');
    stem.append(target.filename().string()).append(1, '.').append(std::to_string(::getpid()));
    std::error_code error;
    for (unsigned n = 0;; ++n) {
        std::string name = stem;
        if (n != 0)
            name.append(1, '-').append(std::to_string(n));
        name.append(".part");
        std::filesystem::path candidate = folder / name;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error)))
            return candidate;
    }
}

} // namespace

StagedFile::StagedFile(std::filesystem::path target)
    : m_target(std::move(target)), m_path(MakeTemporaryPath(m_target))
{
}

StagedFile::~StagedFile()
{
    if (m_committed)
        return;
    std::error_code error;
    std::filesystem::remove(m_path, error);
}

bool StagedFile::Commit()
{
    std::error_code error;
    const std::filesystem::file_status replaced = std::filesystem::status(m_target, error);
    if (std::filesystem::is_regular_file(replaced))
        std::filesystem::permissions(m_path, replaced.permissions(), error);
    std::filesystem::rename(m_path, m_target, error);
    m_committed = !error;
    return m_committed;
}
