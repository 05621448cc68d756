#pragma once

#include "core/CFileException.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// A line-oriented text file that knows its encoding from its byte order mark
// and converts every line between that encoding and the program's wide
// strings. The stream is always binary; line ends are translated here (CR LF
// on writing, LF or CR LF removed on reading) unless typeBinary is given.
// ANSI means windows-1252 on every machine, so files are portable.
class CStdioFileEx
{
public:
    // Open flags, with the values of the platform's file class.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = SEEK_SET, current = SEEK_CUR, end = SEEK_END };
    enum Encoding { ANSI = 0, UTF8 = 1, UTF16LE = 2, UTF16BE = 3, UTF32LE = 4, UTF32BE = 5 };

    // Process-wide: the encoding of new objects and the step by which line
    // buffers grow.
    static int s_defaultEncoding;
    static unsigned s_bufferGranule;

    CStdioFileEx();
    ~CStdioFileEx();
    CStdioFileEx(const CStdioFileEx&) = delete;
    CStdioFileEx& operator=(const CStdioFileEx&) = delete;

    // Reading detects the encoding from a byte order mark (a file without one
    // keeps the object's encoding); creating writes the mark of the object's
    // encoding into a new or empty file. On failure error, when given, holds
    // the cause.
    bool Open(const std::filesystem::path& fileName, unsigned flags, CFileException* error = nullptr);
    // Throws CFileException when buffered data cannot be written.
    void Close();
    bool IsOpen() const { return m_stream != nullptr; }
    int GetEncoding() const { return m_encoding; }

    // One line without its line end; false at the end of the file. UTF-16
    // big-endian and UTF-32 files throw std::logic_error.
    bool ReadString(std::wstring& line);
    bool ReadString(std::string& line);
    // The line cut to max - 1 characters and terminated; nullptr at the end
    // of the file. A null buffer throws std::invalid_argument.
    wchar_t* ReadString(wchar_t* buffer, unsigned max);
    char* ReadString(char* buffer, unsigned max);

    // A null text throws std::invalid_argument; a short write CFileException.
    void WriteString(const wchar_t* text);
    // Narrow text is windows-1252.
    void WriteString(const char* text);

    uint64_t GetPosition() const;
    uint64_t Seek(int64_t offset, int origin);
    uint64_t GetLength() const;

private:
    FILE* Stream() const;
    void ReadBytes();
    void ReadUnits();
    template <typename Char>
    Char* ReadIntoBuffer(Char* buffer, unsigned max);
    void WriteBytes(const void* data, size_t size);
    [[noreturn]] void Fail(int cause) const;
    void DetectMark();
    bool WriteMark();

    FILE* m_stream = nullptr;
    std::filesystem::path m_fileName;
    int m_encoding;
    char m_defaultChar = '?';
    // The current line: bytes for ANSI and UTF-8 files, 16-bit units for
    // UTF-16 files. Both only grow.
    std::string m_bytes;
    std::u16string m_units;
    bool m_textMode = true;
};
