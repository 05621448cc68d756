#pragma once
// A test-report database opened for reading only: nothing is created or
// written, so the report keeps its bytes and time stamp, and nothing is
// locked unless a write-ahead log beside it must be read. Texts from
// the command line and from the database itself only ever reach SQLite as
// bound values, and only real tables named in the schema are read.

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

class TrfReportDatabase {
public:
    // One row: the column names, their values as text (NULL as empty) and
    // the values' SQLite types (SQLITE_INTEGER … SQLITE_NULL).
    using Row = std::function<void(const std::vector<std::string>& names, const std::vector<std::string>& values,
                                   const std::vector<int>& types)>;

    TrfReportDatabase() = default;
    ~TrfReportDatabase();
    TrfReportDatabase(const TrfReportDatabase&) = delete;
    TrfReportDatabase& operator=(const TrfReportDatabase&) = delete;

    // SQLite's result code; a missing file gives SQLITE_CANTOPEN. A report
    // whose write-ahead log holds rows not yet written back is read through
    // the log and the shared-memory index that its writer keeps beside it;
    // without that index (or without the report's first pages) reading it
    // would mean making or changing files beside it, so it gives SQLITE_BUSY.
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
