/*
 * Builds the readable message of a file error and maps POSIX error numbers onto the Cause values.
 */
#include "core/CFileException.h"

#include <cerrno>
#include <cstring>

CFileException::CFileException(int cause, long osError, const std::filesystem::path& fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
    m_message = "file error " + std::to_string(cause) + " on '" + fileName.string() + "'";
    // An osError of 0 or the default -1 adds no system text: cause 2 on /tmp/a gives "file error 2
    // on '/tmp/a'".
    if (osError > 0)
        m_message += std::string(": ") + std::strerror(static_cast<int>(osError));
}

int CFileException::CauseFromErrno(int error)
{
    switch (error) {
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return accessDenied;
    case EBADF: return invalidFile;
    case EIO: return hardIO;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EWOULDBLOCK: return sharingViolation;
    // Any number not listed counts as a generic error.
    default: return genericException;
    }
}
