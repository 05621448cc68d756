#pragma once
// Writes test-report databases (".trf") from a small description: report
// items with their data, plot entities and each entity's metadata JSON. Used
// by the report-import tests and by the sample-report tool.

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace trf_fixture {

struct ReportItem {
    std::string id;
    std::string parentId; // empty: no parent (NULL)
    std::string src;
    std::string srcType; // "EPISODE", "TRACE-ANALYSIS", ...
};

struct PlotEntity {
    std::string entityId;
    std::string reportItemId;
    std::string metadata;
};

struct Report {
    std::vector<ReportItem> items;
    std::vector<PlotEntity> entities;
};

// Runs sql (several statements) on the database at path, creating it.
inline bool ExecSql(const std::filesystem::path& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.string().c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Runs one statement once per row of values; an empty value is NULL.
inline bool InsertRows(sqlite3* db, const char* sql, const std::vector<std::vector<std::string>>& rows)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            if (row[i].empty())
                sqlite3_bind_null(statement, index);
            else
                sqlite3_bind_text(statement, index, row[i].c_str(), static_cast<int>(row[i].size()), SQLITE_TRANSIENT);
        }
        ok = ok && sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return ok;
}

// The report's tables as the test system lays them out; the integer
// columns turn whole-number texts into integers.
inline const char* ReportSchema()
{
    return "CREATE TABLE entity (id INTEGER PRIMARY KEY, reportitem_id INTEGER, type TEXT);"
           "CREATE TABLE reportitem (id INTEGER PRIMARY KEY, parent_id INTEGER);"
           "CREATE TABLE reportitem_data (reportitem_id INTEGER, src TEXT, src_type TEXT);"
           "CREATE TABLE plotentity (entity_id INTEGER, metadata TEXT);";
}

inline bool WriteReport(const std::filesystem::path& path, const Report& report, const char* schema = ReportSchema())
{
    std::filesystem::remove(path);
    if (!ExecSql(path, schema))
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.string().c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    std::vector<std::vector<std::string>> items, data, entities, plots;
    for (const ReportItem& item : report.items) {
        items.push_back({item.id, item.parentId});
        data.push_back({item.id, item.src, item.srcType});
    }
    for (const PlotEntity& entity : report.entities) {
        entities.push_back({entity.entityId, entity.reportItemId, "plotentity"});
        plots.push_back({entity.entityId, entity.metadata});
    }
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              InsertRows(db, "INSERT INTO reportitem (id, parent_id) VALUES (?, ?)", items) &&
              InsertRows(db, "INSERT INTO reportitem_data (reportitem_id, src, src_type) VALUES (?, ?, ?)", data) &&
              InsertRows(db, "INSERT INTO entity (id, reportitem_id, type) VALUES (?, ?, ?)", entities) &&
              InsertRows(db, "INSERT INTO plotentity (entity_id, metadata) VALUES (?, ?)", plots) &&
              sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// JSON pieces of a plot entity's metadata.
inline std::string Range(const std::string& verdict, const std::string& t0, const std::string& t1,
                         const std::string& more = {})
{
    return R"({"verdict":")" + verdict + R"(","type":"rangeInstance","t":[)" + t0 + "," + t1 + "]" +
           (more.empty() ? "" : "," + more) + "}";
}

inline std::string Spot(const std::string& verdict, const std::string& t, const std::string& more = {})
{
    return R"({"verdict":")" + verdict + R"(","type":"spotInstance","t":)" + t + (more.empty() ? "" : "," + more) +
           "}";
}

inline std::string Join(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : ",") + part;
    return joined;
}

// Metadata with verdict colours (name, "#RRGGBB") and results given as JSON
// objects; more is added as further members of the top level.
inline std::string Metadata(const std::vector<std::pair<std::string, std::string>>& colours,
                            const std::vector<std::string>& results, const std::string& more = {})
{
    std::vector<std::string> tags;
    for (const auto& [name, colour] : colours)
        tags.push_back("\"" + name + R"(":{"style":{"color":")" + colour + "\"}}");
    return R"({"views":[{"tagdata":{)" + Join(tags) + R"(}}],"results":[)" + Join(results) + "]" +
           (more.empty() ? "" : "," + more) + "}";
}

inline std::string Result(const std::string& name, const std::vector<std::string>& children)
{
    return R"({"name":")" + name + R"(","description":"about )" + name + R"(","children":[)" + Join(children) + "]}";
}

} // namespace trf_fixture
