#pragma once
// A file error: a small error code and the system's message text. It is the
// error record of IFile::Open and the payload of every exception that the
// other file operations throw; the block manager turns it into result code 1
// and keeps the text for the user.

#include <cstdint>
#include <string>

namespace DM {

// Error codes of file errors; every system error maps to one of them.
namespace FileErrorCode {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t Generic = 1;
inline constexpr std::int32_t FileNotFound = 2;
inline constexpr std::int32_t BadPath = 3;
inline constexpr std::int32_t TooManyOpenFiles = 4;
inline constexpr std::int32_t AccessDenied = 5;
inline constexpr std::int32_t InvalidFile = 6;
inline constexpr std::int32_t CurrentDirectory = 7;
inline constexpr std::int32_t HardwareError = 8;
inline constexpr std::int32_t BadSeek = 9;
inline constexpr std::int32_t SharingViolation = 10;
inline constexpr std::int32_t LockViolation = 11;
inline constexpr std::int32_t EndOfFile = 12;
inline constexpr std::int32_t DiskFull = 13;
inline constexpr std::int32_t DirectoryFull = 14;
} // namespace FileErrorCode

struct FileError {
    std::int32_t code = FileErrorCode::Generic;
    std::wstring message;
};

class FileException {
public:
    FileException(std::int32_t code, std::wstring message);
    virtual ~FileException() = default;

    std::int32_t GetCode() const { return m_error.code; }
    const std::wstring& GetMessage() const { return m_error.message; }
    const FileError& GetError() const { return m_error; }

private:
    FileError m_error;
};

} // namespace DM
