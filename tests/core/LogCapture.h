#pragma once
// Sends the diagnostic log to a file of the calling test, with the given
// categories on, and restores the process-wide log settings afterwards.

#include "core/LogMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"

class LogCapture {
public:
    explicit LogCapture(uint32_t mask)
        : m_savedPath(GetLogFilePath()), m_savedMask(GetLogCategoryMask())
    {
        m_path = kvtest::ScratchDir() / "test-logs"
            / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log");
        std::filesystem::create_directories(m_path.parent_path());
        std::filesystem::remove(m_path);
        SetLogFilePath(m_path);
        SetLogCategoryMask(mask);
    }
    ~LogCapture()
    {
        SetLogFilePath(m_savedPath);
        SetLogCategoryMask(m_savedMask);
        std::filesystem::remove(m_path);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    std::string Bytes() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The lines after the byte order mark, each without its CR LF.
    std::vector<std::string> Lines() const
    {
        std::string bytes = Bytes();
        if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
            bytes.erase(0, 3);
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2)
            lines.push_back(bytes.substr(start, pos - start));
        EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
        return lines;
    }

    // The messages of the lines: what follows the thread id and ">  ".
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const std::string& line : Lines()) {
            const size_t at = line.find(">  ");
            messages.push_back(at == std::string::npos ? line : line.substr(at + 3));
        }
        return messages;
    }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_savedPath;
    uint32_t m_savedMask;
};
