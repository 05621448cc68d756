/*
 * Reads and writes text files line by line in ANSI, UTF-8 or UTF-16 LE over a stdio stream built
 * on a file descriptor. Open maps the flags onto open(2) and flock, then either detects the byte
 * order mark of a file opened for reading or writes one into a newly created file, which settles
 * m_encoding. Every read and write goes through Stream(). Line reading fills m_bytes or m_units
 * and decodes them, while writing encodes a whole string before one fwrite. Failures throw
 * CFileException; other encodings throw std::logic_error.
 */
#include "core/CStdioFileEx.h"

#include "core/TextCodec.h"
#include "core/Windows1252.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Read only by the constructor, so a change affects only objects created afterwards.
int CStdioFileEx::s_defaultEncoding = CStdioFileEx::UTF8;
// Line buffers grow in multiples of this many units; 0 is treated as 1.
unsigned CStdioFileEx::s_bufferGranule = 256;

namespace {

constexpr const char* kReadNotImplemented = "Reading files with this encoding is not yet implemented.";
constexpr const char* kWriteNotImplemented = "Writing files with this encoding is not yet implemented.";

std::string_view MarkOf(int encoding)
{
    switch (encoding) {
    case CStdioFileEx::UTF8: return {"\xEF\xBB\xBF", 3};
    case CStdioFileEx::UTF16LE: return {"\xFF\xFE", 2};
    case CStdioFileEx::UTF16BE: return {"\xFE\xFF", 2};
    // The UTF-32 LE mark begins with the UTF-16 LE mark, which is why DetectMark tests the
    // four-byte marks first.
    case CStdioFileEx::UTF32LE: return {"\xFF\xFE\x00\x00", 4};
    case CStdioFileEx::UTF32BE: return {"\x00\x00\xFE\xFF", 4};
    default: return {};
    }
}

bool IsSupported(int encoding)
{
    return encoding == CStdioFileEx::ANSI || encoding == CStdioFileEx::UTF8 || encoding == CStdioFileEx::UTF16LE;
}

// Grows a line buffer to at least size, in whole granules.
template <typename String>
void Reserve(String& buffer, size_t size)
{
    if (buffer.capacity() >= size)
        return;
    const size_t granule = CStdioFileEx::s_bufferGranule == 0 ? 1 : CStdioFileEx::s_bufferGranule;
    // Rounds up to whole granules: a size of 300 with a granule of 256 reserves 512.
    buffer.reserve((size + granule - 1) / granule * granule);
}

// Removes the line end of a text-mode line: LF, and a CR right before it.
template <typename String>
void StripLineEnd(String& line)
{
    if (line.empty() || line.back() != '\n')
        return;
    line.pop_back();
    // "abc" followed by CR LF, and "abc" followed by LF, both become "abc"; a CR not followed by
    // LF stays.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

// Text mode writes every LF as CR LF.
template <typename Char>
std::basic_string<Char> WithCarriageReturns(const Char* text, bool textMode)
{
    std::basic_string<Char> out;
    const size_t length = std::char_traits<Char>::length(text);
    // Room for the worst case, in which every character is an LF.
    Reserve(out, 2 * length + 1);
    for (const Char* p = text; *p != 0; ++p) {
        if (*p == '\n' && textMode)
            out += static_cast<Char>('\r');
        out += *p;
    }
    return out;
}

std::string Utf16Bytes(std::wstring_view text)
{
    const std::u16string units = textcodec::EncodeUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t u : units) {
        // Low byte first: the unit 0x20AC becomes the bytes 0xAC, 0x20.
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// Copies a line and its terminator into a caller's buffer of max units; a
// longer line is cut to max - 1 units.
template <typename Char>
Char* CopyToBuffer(const std::basic_string<Char>& line, Char* buffer, unsigned max)
{
    // max is at least 1 here, because ReadIntoBuffer answers early for 0: with max 4, "hello" is
    // stored as "hel" and a terminating zero.
    const size_t count = std::min<size_t>(line.size(), max - 1);
    std::char_traits<Char>::copy(buffer, line.data(), count);
    buffer[count] = 0;
    buffer[max - 1] = 0;
    return buffer;
}

} // namespace

CStdioFileEx::CStdioFileEx() : m_encoding(s_defaultEncoding) {}

CStdioFileEx::~CStdioFileEx()
{
    if (m_stream != nullptr)
        std::fclose(m_stream);
}

bool CStdioFileEx::Open(const std::filesystem::path& fileName, unsigned flags, CFileException* error)
{
    // Fills the optional CFileException and answers false instead of throwing.
    const auto fail = [&](int cause, int osError) {
        if (error != nullptr)
            *error = CFileException(cause, osError, fileName);
        return false;
    };
    // A second Open on an open object fails with EBUSY and leaves the first file open.
    if (m_stream != nullptr)
        return fail(CFileException::genericException, EBUSY);

    m_textMode = (flags & typeBinary) == 0;
    const unsigned access = flags & 0x3;
    int oflags = access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    // modeCreate truncates unless modeNoTruncate is given; 0666 is reduced by the process umask.
    if (flags & modeCreate)
        oflags |= O_CREAT | ((flags & modeNoTruncate) ? 0 : O_TRUNC);
    if (flags & modeNoInherit)
        oflags |= O_CLOEXEC;
    const int fd = ::open(fileName.c_str(), oflags, 0666);
    if (fd < 0)
        return fail(CFileException::CauseFromErrno(errno), errno);

    // Sharing: advisory locks, which every instance of this program honours.
    const unsigned share = flags & 0x70;
    // shareExclusive takes an exclusive lock, shareDenyWrite and shareDenyRead a shared one, other
    // share modes none; LOCK_NB makes a lock held elsewhere fail at once as sharingViolation.
    const int lock = share == shareExclusive ? LOCK_EX : (share == shareDenyWrite || share == shareDenyRead) ? LOCK_SH : 0;
    if (lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
        const int lockError = errno;
        ::close(fd);
        return fail(CFileException::sharingViolation, lockError);
    }
    const char* mode = access == modeWrite ? "wb" : access == modeReadWrite ? "r+b" : "rb";
    m_stream = ::fdopen(fd, mode);
    if (m_stream == nullptr) {
        const int openError = errno;
        ::close(fd);
        return fail(CFileException::CauseFromErrno(openError), openError);
    }
    m_fileName = fileName;

    // Without the modeWrite and modeCreate bits, the encoding comes from the file's mark. Created
    // files get the mark of the current encoding. A file opened for writing without create keeps
    // the encoding it was constructed with.
    if ((flags & (modeWrite | modeCreate)) == 0) {
        DetectMark();
    } else if ((flags & modeCreate) && !WriteMark()) {
        const int writeError = errno;
        std::fclose(m_stream);
        m_stream = nullptr;
        return fail(CFileException::CauseFromErrno(writeError), writeError);
    }
    return true;
}

void CStdioFileEx::DetectMark()
{
    unsigned char head[4] = {};
    const size_t got = std::fread(head, 1, sizeof head, m_stream);
    int found = -1;
    if (got >= 2) {
        // A file of fewer than two bytes has no mark; a file starting with FF FE 00 00 is UTF-32
        // LE, and reading resumes at byte 4.
        if (got == 4 && std::memcmp(head, "\xFF\xFE\x00\x00", 4) == 0)
            found = UTF32LE;
        else if (got == 4 && std::memcmp(head, "\x00\x00\xFE\xFF", 4) == 0)
            found = UTF32BE;
        else if (std::memcmp(head, "\xFF\xFE", 2) == 0)
            found = UTF16LE;
        else if (std::memcmp(head, "\xFE\xFF", 2) == 0)
            found = UTF16BE;
        else if (got >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0)
            found = UTF8;
    }
    if (found >= 0)
        m_encoding = found;
    // The short read may have set end of file; clearing it keeps ReadString from reporting the end
    // early. The seek then skips the mark or returns to byte 0.
    std::clearerr(m_stream);
    std::fseek(m_stream, found >= 0 ? static_cast<long>(MarkOf(found).size()) : 0, SEEK_SET);
}

bool CStdioFileEx::WriteMark()
{
    // A kept file that already holds text gets no mark: writing one would
    // overwrite its first bytes.
    struct stat info {};
    if (::fstat(::fileno(m_stream), &info) == 0 && info.st_size > 0)
        return true;
    const std::string_view mark = MarkOf(m_encoding);
    if (mark.empty())
        return true;
    // Flushed here so that a failed write shows up while Open can still report it.
    return std::fwrite(mark.data(), 1, mark.size(), m_stream) == mark.size() && std::fflush(m_stream) == 0;
}

void CStdioFileEx::Close()
{
    if (m_stream == nullptr)
        return;
    FILE* stream = m_stream;
    // The member is cleared before fclose, so even a failed close leaves the object closed.
    m_stream = nullptr;
    if (std::fclose(stream) != 0)
        throw CFileException(CFileException::genericException, errno, m_fileName);
}

FILE* CStdioFileEx::Stream() const
{
    // Every stream operation goes through here, so using a closed object throws invalidFile
    // instead of touching a null stream.
    if (m_stream == nullptr)
        throw CFileException(CFileException::invalidFile, EBADF, m_fileName);
    return m_stream;
}

void CStdioFileEx::Fail(int cause) const
{
    // Takes errno as it stands at the call, so this must follow the failing call directly.
    throw CFileException(cause, errno, m_fileName);
}

void CStdioFileEx::ReadBytes()
{
    FILE* stream = Stream();
    m_bytes.clear();
    int c;
    // Reads byte by byte up to and including the LF, or to end of file; a full buffer grows by
    // about two granules.
    while ((c = std::getc(stream)) != EOF) {
        if (m_bytes.size() == m_bytes.capacity())
            Reserve(m_bytes, m_bytes.size() + 2 * s_bufferGranule - 1);
        m_bytes += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (std::ferror(stream))
        Fail(CFileException::genericException);
    if (m_textMode)
        StripLineEnd(m_bytes);
}

// UTF-16 files are read in units of two bytes, low byte first; a lone last
// byte is no unit and is dropped.
void CStdioFileEx::ReadUnits()
{
    FILE* stream = Stream();
    m_units.clear();
    for (;;) {
        const int lo = std::getc(stream);
        const int hi = lo == EOF ? EOF : std::getc(stream);
        if (hi == EOF)
            break;
        if (m_units.size() == m_units.capacity())
            Reserve(m_units, m_units.size() + 2 * s_bufferGranule - 1);
        const auto unit = static_cast<char16_t>(lo | (hi << 8));
        m_units += unit;
        // A unit with the value of LF ends the line, as the byte does in ReadBytes.
        if (unit == '\n')
            break;
    }
    if (std::ferror(stream))
        Fail(CFileException::genericException);
    if (m_textMode)
        StripLineEnd(m_units);
}

bool CStdioFileEx::ReadString(std::wstring& line)
{
    // feof turns true only after a read has met the end, so for a file holding "a" and an LF the
    // calls answer "a", then an empty line, then false.
    if (std::feof(Stream()))
        return false;
    switch (m_encoding) {
    case ANSI:
        ReadBytes();
        line = windows1252::Decode(m_bytes);
        return true;
    case UTF8:
        ReadBytes();
        textcodec::DecodeUtf8(m_bytes, line, true);
        return true;
    case UTF16LE:
        ReadUnits();
        line = textcodec::DecodeUtf16(m_units);
        return true;
    default:
        throw std::logic_error(kReadNotImplemented);
    }
}

bool CStdioFileEx::ReadString(std::string& line)
{
    if (std::feof(Stream()))
        return false;
    if (m_encoding == ANSI) {
        ReadBytes();
        line = m_bytes;
        return true;
    }
    if (!IsSupported(m_encoding))
        throw std::logic_error(kReadNotImplemented);
    std::wstring wide;
    ReadString(wide);
    // Decoded to wide first, then narrowed to Windows-1252 with m_defaultChar passed for the
    // conversion.
    line = windows1252::Encode(wide, m_defaultChar);
    return true;
}

template <typename Char>
Char* CStdioFileEx::ReadIntoBuffer(Char* buffer, unsigned max)
{
    if (buffer == nullptr)
        throw std::invalid_argument("CStdioFileEx::ReadString: no buffer");
    if (std::feof(Stream()))
        return nullptr;
    // With max 0 the buffer is left as it is and no line is consumed.
    if (max == 0)
        return buffer;
    std::basic_string<Char> line;
    ReadString(line);
    return CopyToBuffer(line, buffer, max);
}

wchar_t* CStdioFileEx::ReadString(wchar_t* buffer, unsigned max)
{
    return ReadIntoBuffer(buffer, max);
}

char* CStdioFileEx::ReadString(char* buffer, unsigned max)
{
    return ReadIntoBuffer(buffer, max);
}

void CStdioFileEx::WriteString(const wchar_t* text)
{
    if (text == nullptr)
        throw std::invalid_argument("CStdioFileEx::WriteString: no text");
    // Carriage returns are added before encoding, so they are encoded like the rest of the text.
    const std::wstring wide = WithCarriageReturns(text, m_textMode);
    std::string bytes;
    switch (m_encoding) {
    case ANSI: bytes = windows1252::Encode(wide, m_defaultChar); break;
    case UTF8: bytes = textcodec::EncodeUtf8(wide, true); break;
    case UTF16LE: bytes = Utf16Bytes(wide); break;
    default: throw std::logic_error(kWriteNotImplemented);
    }
    WriteBytes(bytes.data(), bytes.size());
}

void CStdioFileEx::WriteString(const char* text)
{
    if (text == nullptr)
        throw std::invalid_argument("CStdioFileEx::WriteString: no text");
    const std::string narrow = WithCarriageReturns(text, m_textMode);
    std::string bytes;
    switch (m_encoding) {
    case ANSI: bytes = narrow; break;
    // Narrow text counts as Windows-1252 when it has to become UTF-8 or UTF-16.
    case UTF8: bytes = textcodec::EncodeUtf8(windows1252::Decode(narrow), true); break;
    case UTF16LE: bytes = Utf16Bytes(windows1252::Decode(narrow)); break;
    default: throw std::logic_error(kWriteNotImplemented);
    }
    WriteBytes(bytes.data(), bytes.size());
}

void CStdioFileEx::WriteBytes(const void* data, size_t size)
{
    // Called before the size test, so even an empty write on a closed file throws.
    FILE* stream = Stream();
    if (size == 0)
        return;
    if (std::fwrite(data, 1, size, stream) != size)
        Fail(CFileException::genericException);
}

uint64_t CStdioFileEx::GetPosition() const
{
    const off_t position = ::ftello(Stream());
    if (position < 0)
        Fail(CFileException::invalidFile);
    return static_cast<uint64_t>(position);
}

uint64_t CStdioFileEx::Seek(int64_t offset, int origin)
{
    // origin is SEEK_SET, SEEK_CUR or SEEK_END; a successful seek also clears end of file, so
    // reading can resume.
    if (::fseeko(Stream(), static_cast<off_t>(offset), origin) != 0)
        Fail(CFileException::badSeek);
    return GetPosition();
}

uint64_t CStdioFileEx::GetLength() const
{
    FILE* stream = Stream();
    // Remembers the position, seeks to the end to read the length, then seeks back; the stream
    // moves in between although the method is const.
    const uint64_t position = GetPosition();
    if (::fseeko(stream, 0, SEEK_END) != 0)
        Fail(CFileException::badSeek);
    const uint64_t length = GetPosition();
    if (::fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
        Fail(CFileException::badSeek);
    return length;
}
