#pragma once
// A file exception built from a system error number (errno).

#include "dm/FileException.h"

namespace DM {

class PosixFileException : public FileException {
public:
    // Takes the calling thread's errno.
    PosixFileException();
    explicit PosixFileException(int systemError);

    // Maps a system error to a file error code; 0 maps to 0, unknown errors to 1.
    static std::int32_t MapSystemError(int systemError);
    // The system's text for the error, empty for 0.
    static std::wstring SystemText(int systemError);
    static FileError MakeError(int systemError);
};

} // namespace DM
