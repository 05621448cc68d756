#pragma once
// IFile over a POSIX file descriptor. The share modes are kept with flock():
// its locks belong to the open file description, so they also exclude a
// second open of the same file inside this process (the registry of open
// traces relies on that refusal). Open keeps only a file that its name still
// reaches once the lock is taken, and opens the temporary name of a replace
// that this process stages (StagedFile) only as the file made there.

#include "dm/IFile.h"

namespace DM {

class PosixFile : public IFile {
public:
    PosixFile() = default;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    ~PosixFile() override;

    bool Open(const std::filesystem::path& path, bool create, bool readOnly, FileError* error = nullptr) override;
    bool IsOpen() const override;
    void Close() override;
    void Abort() override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    void SetLength(std::uint64_t length) override;
    std::uint64_t GetLength() override;
    void Seek(std::uint64_t position) override;
    std::uint64_t GetPosition() override;
    void Flush() override;

private:
    int m_fd = -1;
};

} // namespace DM
