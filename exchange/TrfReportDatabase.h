#pragma once
// A test-report database opened for reading only: nothing is created,
// written or locked, so the report keeps its bytes and time stamp. Texts from
// the command line and from the database itself only ever reach SQLite as
// bound values, and only real tables named in the schema are read.

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

class TrfReportDatabase {
public:
    // One row: the column names and their values as text (NULL as empty).
    using Row = std::function<void(const std::vector<std::string>& names, const std::vector<std::string>& values)>;

    TrfReportDatabase() = default;
    ~TrfReportDatabase();
    TrfReportDatabase(const TrfReportDatabase&) = delete;
    TrfReportDatabase& operator=(const TrfReportDatabase&) = delete;

    // SQLite's result code; a missing file gives SQLITE_CANTOPEN.
    int Open(const std::wstring& path);
    void Close();

    // Runs sql with the parameters bound (a whole decimal number as an
    // integer, anything else as text) after checking that every table in
    // `tables` is a real table of the schema. Answers SQLite's result code;
    // a missing table gives SQLITE_ERROR.
    int Query(const std::string& sql, const std::vector<std::string>& tables, const std::vector<std::string>& values,
              const Row& row);

    // True for an optional '-' followed by decimal digits that fit in 64 bits.
    static bool IsWholeNumber(const std::string& text, long long* number = nullptr);

private:
    bool IsTable(const std::string& name);

    sqlite3* m_db = nullptr;
};
