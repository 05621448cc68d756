#pragma once
// A file that is written under a temporary name beside its target and moved
// over the target only once it is complete. Until then a file already at the
// target keeps its bytes: a write that fails, is aborted or is cut short by
// the program's end leaves the target as it was, and only the temporary file
// goes. A target that is a symbolic link stays one: the file it names is
// replaced, and the temporary file lies beside that file. Hard links to a
// replaced file keep its old content, as with any replace by rename.

#include <filesystem>
#include <optional>
#include <system_error>

#include <sys/types.h>

// What becomes of a file at the target: it stays, and the new file is not
// kept, unless the caller asked whether to replace it and was told yes.
enum class ExistingTarget { Keep, Replace };

class StagedFile {
public:
    // Creates the temporary file, empty, readable and writable by its owner
    // only, and under a name that no file had and that no other object
    // takes. Temporary files of this target that processes no longer running
    // left beside it are removed first. A target that a trace holds open, in
    // this process or another, is refused here already; Commit checks again.
    // So is any file at a target that is to be kept. source: the file that
    // the new one is a copy of, if any; a new target gets no permission that
    // its source lacks, as with cp.
    StagedFile(const std::filesystem::path& target, ExistingTarget existing,
               const std::filesystem::path& source = {});
    // Deletes the temporary file unless it was moved over the target.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // False when the target was refused or no temporary file could be made:
    // nothing is to be written then, and GetError says why.
    bool IsCreated() const { return m_fd >= 0; }
    // Where the writer writes: the temporary file, which it opens by name
    // and checks against FindStagedFile.
    const std::filesystem::path& GetPath() const { return m_path; }
    // What failed last; resource_unavailable_try_again for a target in use.
    std::error_code GetError() const { return m_error; }
    // The target was refused, here or at Commit, because a file is there
    // that was to be kept.
    bool IsTargetTaken() const { return m_targetTaken; }

    // Puts the written file on disk and then moves it over the target in one
    // step (a reader sees the old file or the new one, never a part), and
    // puts the folder's new entry on disk. The new file takes the replaced
    // file's permissions, and its owner and group where this process may set
    // them; a new target gets the permissions that a file created there now
    // gets (the umask, or the folder's default ACL, applies), no more than
    // its source has. Where the file system can neither rename without
    // replacing nor make hard links, a new target's name is first claimed by
    // an empty file, which the move then replaces. Refused while a trace
    // holds the target open: the lock that trace holds is taken for the
    // move. A trace that opens the target meanwhile finds the new file, as
    // long as it checks, once it has its lock, that the name still reaches
    // the file it opened. Refused as well when another file took the
    // temporary name, and when a file came at a target that is to be kept.
    // False when any of that fails; the target is unchanged then, unless
    // only the folder could not be put on disk (the new file is in place,
    // but a power cut may undo the move).
    bool Commit();

private:
    bool Fail(int systemError);
    // The temporary name still names the file this object created.
    bool NamesOwnFile() const;
    // Gives the temporary file the permissions (and owner) it keeps at the
    // target: those of replacedFd's file, or those of a new file for -1.
    int TakeOwnership(int replacedFd) const;
    void Release();

    // The file that is replaced: the target, or the file its links name.
    std::filesystem::path m_replaced;
    ExistingTarget m_existing;
    std::filesystem::path m_path;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    // What a new target is created with before the umask or the folder's
    // default ACL take their part: 0666, less what the source lacks.
    mode_t m_wantedMode = 0666;
    // Where the signal handler finds the temporary file.
    int m_listed = -1;
    // Where a writer that opens the temporary name finds what it must reach.
    std::filesystem::path m_registered;
    bool m_targetTaken = false;
    std::error_code m_error;
};

// The file that a StagedFile of this process made under the temporary name
// path (absolute and lexically normal), while that object has neither
// committed nor ended; none for any other name. A writer that opens the name
// checks that it still reaches this file: a link or another file put there
// since would take what it writes.
struct StagedFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};
std::optional<StagedFileIdentity> FindStagedFile(const std::filesystem::path& path);
