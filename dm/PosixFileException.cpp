/*
 * Builds file exceptions and error records from errno values: MapSystemError groups system errors
 * into file error codes, and SystemText adds the system's message, decoded from UTF-8 into a wide
 * string.
 */
#include "dm/PosixFileException.h"

#include "core/TextCodec.h"

#include <cerrno>
#include <cstring>

namespace DM {

// errno is read before anything else runs that could change it.
PosixFileException::PosixFileException()
    : PosixFileException(errno)
{
}

PosixFileException::PosixFileException(int systemError)
    : FileException(MapSystemError(systemError), SystemText(systemError))
{
}

std::int32_t PosixFileException::MapSystemError(int systemError)
{
    switch (systemError) {
    case 0:
        return FileErrorCode::None;
    case ENOENT:
    case EBADF:
        return FileErrorCode::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EXDEV:
    case ENODEV:
    case ENXIO:
    case EISDIR:
        return FileErrorCode::BadPath;
    case EMFILE:
    case ENFILE:
        return FileErrorCode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    // PosixFile::Open reports EEXIST for a staged name that no longer reaches its file and EBUSY
    // for an object already open, both as access denied.
    case EEXIST:
    case EBUSY:
    case ETXTBSY:
        return FileErrorCode::AccessDenied;
    case ENOEXEC:
        return FileErrorCode::InvalidFile;
    case ENOTEMPTY:
        return FileErrorCode::CurrentDirectory;
    case EIO:
    case ECANCELED:
        return FileErrorCode::HardwareError;
    case ESPIPE:
    case EOVERFLOW:
    case EINVAL:
        return FileErrorCode::BadSeek;
    // A refused non-blocking flock gives EWOULDBLOCK, reported as a sharing violation.
    case EWOULDBLOCK:
        return FileErrorCode::SharingViolation;
    case ENOLCK:
    case EDEADLK:
        return FileErrorCode::LockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileErrorCode::DiskFull;
    default:
        return FileErrorCode::Generic;
    }
}

std::wstring PosixFileException::SystemText(int systemError)
{
    if (systemError == 0)
        return {};
    char buffer[256] = {};
    // GNU strerror_r may answer a static string instead of filling the buffer.
    const char* text = strerror_r(systemError, buffer, sizeof buffer);
    std::wstring result;
    textcodec::DecodeUtf8(text ? text : "", result, true);
    return result;
}

FileError PosixFileException::MakeError(int systemError)
{
    return FileError{MapSystemError(systemError), SystemText(systemError)};
}

} // namespace DM
