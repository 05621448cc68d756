/*
 * Tests CStdioFileEx, a text file class that detects the encoding from a byte-order mark when
 * reading and writes a mark when it creates a file. Each test works in a fresh scratch folder.
 * TearDown puts s_defaultEncoding back to UTF8, because some tests change this shared static. Line
 * reading is checked for mark detection, line-end handling in text and binary mode, and
 * replacement of invalid bytes. Writing is checked byte for byte for each encoding. The tests also
 * cover narrow strings taken as Windows-1252, fixed-size buffers, keeping an existing file, and
 * how open failures are reported.
 */
#include "core/CStdioFileEx.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class CStdioFileExTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = MakeScratchDir("tests/stdiofile");
    }
    void TearDown() override
    {
        // s_defaultEncoding is static and shared by all files, so a test that changes it would
        // otherwise affect the tests that follow.
        CStdioFileEx::s_defaultEncoding = CStdioFileEx::UTF8;
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path Write(const std::string& bytes, const char* name = "f.txt")
    {
        const auto path = m_dir / name;
        // Binary mode keeps the bytes exactly as given, with no newline translation.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Bytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every line until ReadString answers false.
    static std::vector<std::wstring> Lines(CStdioFileEx& file)
    {
        std::vector<std::wstring> lines;
        std::wstring line;
        // The 100-line limit stops a ReadString that never returns false from looping forever.
        while (file.ReadString(line) && lines.size() < 100)
            lines.push_back(line);
        return lines;
    }

    std::filesystem::path m_dir;
};

TEST_F(CStdioFileExTest, ReadsLinesByByteOrderMark)
{
    using L = std::vector<std::wstring>;
    struct Case { std::string bytes; unsigned flags; int encoding; L lines; };
    // A trailing newline gives a last empty line, and an empty file gives one empty line. In text
    // mode a lone trailing CR stays in the line, while binary mode keeps CR LF. The invalid byte
    // FF becomes U+FFFD. A UTF-16 surrogate pair becomes one wide character, and a single leftover
    // byte after the last newline is dropped.
    const Case cases[] = {
        {"\xEF\xBB\xBF" "a\r\nb", 0, 1, L{L"a", L"b"}},
        {"a\n", 0, 1, L{L"a", L""}},
        {"", 0, 1, L{L""}},
        {"x", 0, 1, L{L"x"}},
        {"a\r\nb\r", CStdioFileEx::typeText, 1, L{L"a", L"b\r"}},
        {"a\r\nb", CStdioFileEx::typeBinary, 1, L{L"a\r\n", L"b"}},
        {"\xC3\xA4\xFF!", 0, 1, L{L"\u00E4\uFFFD!"}},
        {std::string("\xFF\xFE" "a\0\r\0\n\0\x3D\xD8\x00\xDE", 12), 0, 2, L{L"a", L"\U0001F600"}},
        {std::string("\xFF\xFE" "z\0\n\0" "c", 7), 0, 2, L{L"z", L""}},
    };
    for (const Case& c : cases) {
        const auto path = Write(c.bytes);
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, CStdioFileEx::modeRead | c.flags));
        EXPECT_EQ(file.GetEncoding(), c.encoding) << c.bytes;
        EXPECT_EQ(Lines(file), c.lines) << c.bytes;
        // A read past the end must return false and leave the output string as it was.
        std::wstring line = L"kept";
        EXPECT_FALSE(file.ReadString(line));
        EXPECT_EQ(line, L"kept");
    }
}

TEST_F(CStdioFileExTest, AnsiIsWindows1252)
{
    CStdioFileEx::s_defaultEncoding = CStdioFileEx::ANSI;
    // Decoded as Windows-1252: E4 becomes ä, 80 becomes €, 9F becomes Ÿ and FF becomes ÿ.
    const auto path = Write("\xE4\x80\x9F\n\xFF");
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(path, CStdioFileEx::modeRead));
    EXPECT_EQ(Lines(file), (std::vector<std::wstring>{L"\u00E4\u20AC\u0178", L"\u00FF"}));
}

TEST_F(CStdioFileExTest, UnsupportedEncodingsThrowOnReadAndWrite)
{
    const std::pair<std::string, int> marks[] = {
        {"\xFE\xFF\x00" "a", 3}, {std::string("\xFF\xFE\0\0", 4), 4}, {std::string("\0\0\xFE\xFF", 4), 5}};
    for (const auto& [bytes, encoding] : marks) {
        const auto path = Write(bytes);
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, CStdioFileEx::modeRead));
        EXPECT_EQ(file.GetEncoding(), encoding);
        std::wstring line;
        try {
            file.ReadString(line);
            ADD_FAILURE() << "no exception for encoding " << encoding;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Reading files with this encoding is not yet implemented.");
        }
    }
    CStdioFileEx::s_defaultEncoding = CStdioFileEx::UTF16BE;
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(m_dir / "be.txt", CStdioFileEx::modeCreate | CStdioFileEx::modeWrite));
    try {
        file.WriteString(L"x");
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Writing files with this encoding is not yet implemented.");
    }
    file.Close();
    // Open already wrote the two-byte mark when it created the file, so only the text is missing
    // after the failed write.
    EXPECT_EQ(Bytes(m_dir / "be.txt"), "\xFE\xFF");
}

TEST_F(CStdioFileExTest, WritesEncodedBytes)
{
    struct Case { int encoding; unsigned flags; const wchar_t* text; std::string bytes; };
    // Text mode writes "\n" as "\r\n" and binary mode does not. Encoding 0 writes ä and € as
    // single bytes and writes '?' for 一, which it cannot map. It combines a + U+0308 into ä and
    // writes '?' for a combining mark with nothing before it. Empty text still gets the mark.
    const Case cases[] = {
        {1, 0, L"\u00E4\n", "\xEF\xBB\xBF\xC3\xA4\r\n"},
        {1, CStdioFileEx::typeBinary, L"a\nb", "\xEF\xBB\xBF" "a\nb"},
        {0, 0, L"\u00E4\u20AC\u4E00\n", "\xE4\x80?\r\n"},
        {0, 0, L"a\u0308 \u0308", "\xE4 ?"},
        {2, 0, L"a\n\U0001F600", std::string("\xFF\xFE" "a\0\r\0\n\0\x3D\xD8\x00\xDE", 12)},
        {1, 0, L"", "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases) {
        CStdioFileEx::s_defaultEncoding = c.encoding;
        const auto path = m_dir / "out.txt";
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | c.flags));
        file.WriteString(c.text);
        file.Close();
        EXPECT_EQ(Bytes(path), c.bytes) << c.encoding;
    }
}

TEST_F(CStdioFileExTest, NarrowTextIsWindows1252)
{
    const auto path = m_dir / "n.txt";
    {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite));
        // A narrow string is taken as Windows-1252, so E4 80 reaches the file as UTF-8 for ä and
        // €.
        file.WriteString("\xE4\x80\n");
        file.WriteString(L"\u4E00");
    }
    EXPECT_EQ(Bytes(path), "\xEF\xBB\xBF\xC3\xA4\xE2\x82\xAC\r\n\xE4\xB8\x80");
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(path, CStdioFileEx::modeRead));
    std::string line;
    EXPECT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "\xE4\x80");
    EXPECT_TRUE(file.ReadString(line));
    // Reading into a narrow string maps back to Windows-1252, and 一 has no byte there, so it
    // becomes '?'.
    EXPECT_EQ(line, "?");
    EXPECT_FALSE(file.ReadString(line));
}

TEST_F(CStdioFileExTest, ReadIntoBuffers)
{
    const auto path = Write("\xEF\xBB\xBF" "abcdef\nxy\n" + std::string(1000, 'z'));
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(path, CStdioFileEx::modeRead));
    wchar_t wide[4] = {L'#', L'#', L'#', L'#'};
    // A buffer of 4 holds 3 characters and the terminating null, so only "abc" of the first line
    // is returned.
    EXPECT_EQ(file.ReadString(wide, 4), wide);
    EXPECT_EQ(std::wstring(wide), L"abc");
    char narrow[8];
    std::fill(std::begin(narrow), std::end(narrow), '#');
    EXPECT_EQ(file.ReadString(narrow, 0), narrow);  // reads nothing
    EXPECT_EQ(narrow[0], '#');
    // The next line comes back without its newline. The "def" left over from the truncated line is
    // not returned by either of these calls.
    EXPECT_EQ(file.ReadString(narrow, 8), narrow);
    EXPECT_STREQ(narrow, "xy");
    std::wstring last;
    EXPECT_TRUE(file.ReadString(last));
    EXPECT_EQ(last, std::wstring(1000, L'z'));
    // At the end of the file the buffer form returns nullptr, while the string form returns false.
    EXPECT_EQ(file.ReadString(wide, 4), nullptr);
    EXPECT_THROW(file.ReadString(static_cast<wchar_t*>(nullptr), 4), std::invalid_argument);
    EXPECT_THROW(file.WriteString(static_cast<const wchar_t*>(nullptr)), std::invalid_argument);
}

TEST_F(CStdioFileExTest, KeepingAnExistingFileNeverOverwritesIt)
{
    // With modeNoTruncate, modeCreate opens an existing file as it is, so a log can keep appending
    // to it.
    constexpr unsigned kLogFlags = CStdioFileEx::modeWrite | CStdioFileEx::shareExclusive |
                                   CStdioFileEx::modeCreate | CStdioFileEx::modeNoTruncate;
    // A file that does not start with the mark keeps its first bytes.
    const auto plain = Write("old text\r\n", "plain.log");
    {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(plain, kLogFlags));
        // No mark is inserted before the old content, so the length is still the 10 bytes that
        // were written.
        EXPECT_EQ(file.GetLength(), 10u);
        file.Seek(0, CStdioFileEx::end);
        file.WriteString(L"new\n");
    }
    EXPECT_EQ(Bytes(plain), "old text\r\nnew\r\n");

    // A new or empty file starts with the mark; the log appends after it.
    const auto log = m_dir / "Kelvora.log";
    for (const wchar_t* line : {L"one\n", L"two\n"}) {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(log, kLogFlags));
        // Seek returns the new position, so seeking to the end returns the length.
        EXPECT_EQ(file.Seek(0, CStdioFileEx::end), file.GetLength());
        file.WriteString(line);
        EXPECT_EQ(file.GetPosition(), file.GetLength());
    }
    // Only the first open writes the mark. The second open finds the file not empty and appends
    // after what is already there.
    EXPECT_EQ(Bytes(log), "\xEF\xBB\xBFone\r\ntwo\r\n");
}

TEST_F(CStdioFileExTest, OpenFailures)
{
    CStdioFileEx file;
    CFileException error;
    EXPECT_FALSE(file.Open(m_dir / "missing.txt", CStdioFileEx::modeRead, &error));
    // The cause and the file name are stored in the exception object the caller passes in.
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, m_dir / "missing.txt");
    EXPECT_FALSE(file.IsOpen());

    // Creating without write access cannot write the mark: no open file.
    EXPECT_FALSE(file.Open(m_dir / "ro.txt", CStdioFileEx::modeRead | CStdioFileEx::modeCreate, &error));
    EXPECT_EQ(error.m_cause, CFileException::invalidFile);
    EXPECT_FALSE(file.IsOpen());

    const auto path = Write("x");
    CStdioFileEx holder;
    ASSERT_TRUE(holder.Open(path, CStdioFileEx::modeWrite | CStdioFileEx::shareExclusive));
    // The exclusive holder blocks any other open, so this one reports a sharing violation.
    EXPECT_FALSE(file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::shareDenyWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    holder.Close();
    EXPECT_TRUE(file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::shareDenyWrite, &error));
    // Writing to a closed file throws CFileException instead of failing silently.
    EXPECT_THROW(holder.WriteString(L"closed"), CFileException);
}

} // namespace
