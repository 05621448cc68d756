/*
 * Opens a report file for reading through SQLite and runs queries on it with bound parameters.
 * Open builds a percent-encoded file URI whose query depends on whether a write-ahead log beside
 * the report must be read, then sets the handle's schema options. Query first checks each named
 * table against sqlite_schema by calling itself, then prepares, binds and steps the statement,
 * handing each row to the caller as texts and types. m_db is the only state: Close resets it, and
 * Query answers SQLITE_MISUSE while it is null.
 */
#include "exchange/TrfReportDatabase.h"

#include <sqlite3.h>

#include <charconv>
#include <filesystem>

namespace {

// A file URI of the path: every byte outside the unreserved set and '/' is
// percent-encoded, so '?', '#' and '%' in a file name stay part of it.
std::string FileUri(const std::filesystem::path& path, const char* query)
{
    // Every other byte becomes '%' and two upper-case hex digits, high nibble first: a space
    // (0x20) gives "%20" and '#' (0x23) gives "%23".
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + query;
}

// A missing or unreadable file counts as empty, since file_size then sets error.
bool IsNonEmptyFile(const std::filesystem::path& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size > 0;
}

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    // NULL gives an empty text, so only the types handed to Row tell a NULL from an empty string.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB: {
        // Blob bytes are copied with their stored length, so zero bytes inside them are kept.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
    }
    default: {
        // SQLite turns an integer or real into text in this call, e.g. 42 into "42"; the length is
        // read after it so that it counts the converted text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
    }
    }
}

// Parameters are numbered from 1 as SQLite requires; the first failing bind ends the loop and its
// code is returned.
int Bind(sqlite3_stmt* statement, const std::vector<std::string>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        long long number = 0;
        // "42" and "-7" are bound as integers, "007" as the integer 7, and "4.2" or "abc" as text;
        // SQLITE_TRANSIENT makes SQLite keep its own copy of the text.
        const int code = TrfReportDatabase::IsWholeNumber(values[i], &number)
                             ? sqlite3_bind_int64(statement, index, number)
                             : sqlite3_bind_text(statement, index, values[i].data(), static_cast<int>(values[i].size()),
                                                 SQLITE_TRANSIENT);
        if (code != SQLITE_OK)
            return code;
    }
    return SQLITE_OK;
}

} // namespace

TrfReportDatabase::~TrfReportDatabase()
{
    Close();
}

int TrfReportDatabase::Open(const std::wstring& path)
{
    // Reopening first releases any earlier handle.
    Close();
    std::error_code error;
    // If no absolute path can be formed, the path is used as it was given.
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        absolute = std::filesystem::path(path);
    // Immutable, no lock, journal or shared-memory file is ever made beside
    // the report, but rows still in a write-ahead log go unseen. A log is read
    // only through the index its writer keeps; SQLite would make a missing
    // one, and would drop the log of a report without pages.
    const char* query = "?mode=ro&immutable=1";
    // A missing or empty "-wal" file keeps the immutable query.
    if (IsNonEmptyFile(absolute.string() + "-wal")) {
        std::error_code ignored;
        if (!std::filesystem::exists(absolute.string() + "-shm", ignored) || !IsNonEmptyFile(absolute))
            return SQLITE_BUSY;
        query = "?mode=ro";
    }
    const int code =
        sqlite3_open_v2(FileUri(absolute, query).c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails, so Close releases it and leaves
    // m_db null.
    if (code != SQLITE_OK) {
        Close();
        return code;
    }
    // The schema comes with the file: none of its functions or views run.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return SQLITE_OK;
}

void TrfReportDatabase::Close()
{
    // sqlite3_close_v2 defers the close until open statements are finalized; Query always
    // finalizes its own.
    if (m_db != nullptr)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

int TrfReportDatabase::Query(const std::string& sql, const std::vector<std::string>& tables,
                             const std::vector<std::string>& values, const Row& row)
{
    if (m_db == nullptr)
        return SQLITE_MISUSE;
    // Each name is looked up by a nested Query with no tables of its own, so the check goes one
    // level deep; the first missing name ends the call with SQLITE_ERROR before sql is prepared.
    for (const std::string& table : tables) {
        bool isTable = false;
        const int code = Query("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?", {}, {table},
                               [&](const auto&, const auto&, const auto&) { isTable = true; });
        if (code != SQLITE_OK)
            return code;
        if (!isTable)
            return SQLITE_ERROR;
    }
    sqlite3_stmt* statement = nullptr;
    // With -1 SQLite reads sql up to its terminating zero; only the first statement in it is
    // compiled and run.
    int code = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr);
    if (code == SQLITE_OK)
        code = Bind(statement, values);
    if (code == SQLITE_OK) {
        const int count = sqlite3_column_count(statement);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(statement, i);
            names.emplace_back(name ? name : "");
        }
        // texts and types are reused for every row, so the vectors given to Row hold their values
        // only during that call.
        std::vector<std::string> texts(static_cast<size_t>(count));
        std::vector<int> types(static_cast<size_t>(count));
        // Any step result other than SQLITE_ROW ends the loop; SQLITE_DONE becomes SQLITE_OK and
        // an error code is returned as it is.
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int i = 0; i < count; ++i) {
                types[static_cast<size_t>(i)] = sqlite3_column_type(statement, i);
                texts[static_cast<size_t>(i)] = ColumnText(statement, i);
            }
            row(names, texts, types);
        }
        if (code == SQLITE_DONE)
            code = SQLITE_OK;
    }
    // Also reached when prepare failed and statement is still null, which sqlite3_finalize
    // accepts.
    sqlite3_finalize(statement);
    return code;
}

bool TrfReportDatabase::IsWholeNumber(const std::string& text, long long* number)
{
    // An empty text or a lone "-" is no number.
    if (text.empty() || (text[0] == '-' && text.size() == 1))
        return false;
    // Only an optional '-' followed by decimal digits passes, so "+5", " 5" and "1.0" are bound as
    // text.
    for (size_t i = text[0] == '-' ? 1 : 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits beyond 64 bits give result_out_of_range: "9223372036854775808" is not whole and is
    // bound as text.
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    if (number != nullptr)
        *number = value;
    return true;
}
