#pragma once

#include <exception>
#include <filesystem>
#include <string>

// A failed file operation: the cause, the system error number and the file.
class CFileException : public std::exception
{
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException() = default;
    CFileException(int cause, long osError, const std::filesystem::path& fileName);

    // Cause for a system error number of open(2) and friends.
    static int CauseFromErrno(int error);

    const char* what() const noexcept override { return m_message.c_str(); }

    int m_cause = none;
    long m_lOsError = -1;
    std::filesystem::path m_strFileName;

private:
    std::string m_message;
};
