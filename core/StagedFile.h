#pragma once
// A file that is written under a temporary name beside its target and moved
// over the target only once it is complete. Until then a file already at the
// target keeps its bytes: a write that fails, is aborted or is cut short by
// the program's end leaves the target as it was, and only the temporary file
// goes. A target that is a symbolic link stays one: the file it names is
// replaced, and the temporary file lies beside that file.

#include <filesystem>
#include <system_error>

#include <sys/types.h>

class StagedFile {
public:
    // Creates the temporary file, empty and under a name that no file had and
    // that no other object takes. Temporary files of this target that
    // processes no longer running left beside it are removed first. A target
    // that a trace holds open, in this process or another, is refused here
    // already; Commit checks again.
    explicit StagedFile(const std::filesystem::path& target);
    // Deletes the temporary file unless it was moved over the target.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // False when the target was refused or no temporary file could be made:
    // nothing is to be written then, and GetError says why.
    bool IsCreated() const { return m_fd >= 0; }
    // Where the writer writes: the temporary file, which it opens by name.
    const std::filesystem::path& GetPath() const { return m_path; }
    // What failed last; resource_unavailable_try_again for a target in use.
    std::error_code GetError() const { return m_error; }

    // Puts the written file on disk and then moves it over the target in one
    // step (a reader sees the old file or the new one, never a part), with
    // the permissions of the file it replaces, and puts the folder's new
    // entry on disk. Refused while a trace holds the target open: the lock
    // that trace holds is taken for the move, so that none opens it
    // meanwhile. Refused as well when another file took the temporary name.
    // False when any of that fails; the target is unchanged then, unless only
    // the folder could not be put on disk (the new file is in place, but a
    // power cut may undo the move).
    bool Commit();

private:
    bool Fail(int systemError);
    // The temporary name still names the file this object created.
    bool NamesOwnFile() const;
    void Release();

    // The file that is replaced: the target, or the file its links name.
    std::filesystem::path m_replaced;
    std::filesystem::path m_path;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    // Where the signal handler finds the temporary file.
    int m_listed = -1;
    std::error_code m_error;
};
