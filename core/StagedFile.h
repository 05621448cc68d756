#pragma once
// A file that is written under a temporary name beside its target and moved
// over the target only once it is complete. Until then a file already at the
// target keeps its bytes: a write that fails, is aborted or is cut short by
// the program's end leaves the target as it was, and only the temporary file
// goes. Nothing is created here; the writer makes the file at GetPath().

#include <filesystem>

class StagedFile {
public:
    explicit StagedFile(std::filesystem::path target);
    // Deletes the temporary file unless it was moved over the target.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Where the writer writes: a name of its own in the target's folder.
    const std::filesystem::path& GetPath() const { return m_path; }
    const std::filesystem::path& GetTarget() const { return m_target; }

    // Moves the written file over the target in one step (a reader sees the
    // old file or the new one, never a part), with the permissions of the
    // file it replaces. False when that fails; the target is unchanged then.
    bool Commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_path;
    bool m_committed = false;
};
