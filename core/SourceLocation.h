#pragma once
// Where a call was written: its file and line, as std::source_location
// answers them. Clang before 15 cannot build std::source_location with the
// standard library of Debian 12, and the fuzz build uses clang, so the
// program keeps its own, filled by the builtins both compilers have.

#include <cstdint>

class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            std::uint_least32_t line = __builtin_LINE())
    {
        return SourceLocation(file, line);
    }
    constexpr const char* file_name() const { return m_file; }
    constexpr std::uint_least32_t line() const { return m_line; }

private:
    constexpr SourceLocation(const char* file, std::uint_least32_t line) : m_file(file), m_line(line) {}

    const char* m_file;
    std::uint_least32_t m_line;
};
