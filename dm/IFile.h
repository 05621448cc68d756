#pragma once
// The storage engine's view of a file. Every operation but IsOpen and Abort
// may throw a FileException; Open reports through its error record instead.

#include "dm/FileException.h"

#include <cstdint>
#include <filesystem>

namespace DM {

class IFile {
public:
    virtual ~IFile() = default;

    // create replaces an existing file. A writer excludes every other opener;
    // readers exclude writers only.
    virtual bool Open(const std::filesystem::path& path, bool create, bool readOnly, FileError* error = nullptr) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    virtual void Abort() = 0;
    // Answers fewer bytes than asked only at the end of the file.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    virtual void Write(const void* buffer, std::uint32_t count) = 0;
    virtual void SetLength(std::uint64_t length) = 0;
    virtual std::uint64_t GetLength() = 0;
    virtual void Seek(std::uint64_t position) = 0;
    virtual std::uint64_t GetPosition() = 0;
    virtual void Flush() = 0;
};

} // namespace DM
