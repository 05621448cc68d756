#pragma once
// Imports the verdicts of a test-report database (".trf") into the open
// document: each result of a plot entity becomes a flag group, time ranges
// become shadings in the verdict's colour and points in time become flags;
// the entity's plot chooses and styles the shown signals, and the view then
// shows the imported ranges. Driven from the command line only.

#include "core/WinTypes.h"
#include "exchange/CImportFilter.h"
#include "exchange/TrfPlotModel.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TrfReportDatabase;

class CTrfImportFilter : public CImportFilter {
public:
    // One run adds at most this many flags.
    static constexpr std::int32_t kMaxAddedFlags = 9950;
    // Nested instances deeper than this are passed over.
    static constexpr int kMaxLevels = 64;

    explicit CTrfImportFilter(const wchar_t* path);
    ~CTrfImportFilter() override;

    std::wstring GetFileFilter() override;
    bool AcceptsFile() override;
    bool Import() override;

    void SetEntityId(const std::wstring& id);
    void SetReportItemId(const std::wstring& id);
    void SetSourceIndex(int index) { m_sourceIndex = index; }

private:
    // A plot-entity row that the run imports.
    struct PlotEntityRow {
        std::string entityId;
        // Only metadata stored as text can be a JSON object.
        bool hasTextMetadata = false;
        std::string metadata;
    };

    std::string QueryEntity(TrfReportDatabase& database, const char* column, const char* keyColumn,
                            const std::string& value);
    void FindTraceAnalysis(TrfReportDatabase& database);
    // Reads the rows of the entity (or of all entities) first: a row that
    // cannot be read, or a missing entity, is an error, and nothing is added.
    bool ReadPlotEntities(TrfReportDatabase& database);
    void OnPlotEntityRow(const std::vector<std::string>& names, const std::vector<std::string>& values,
                         const std::vector<int>& types, std::vector<PlotEntityRow>& rows) const;
    void ImportPlotEntity(const std::string& entityId, const rapidjson::Document& metadata);
    void ReadVerdictColours(const rapidjson::Value& metadata);
    void AddResultFlags(const std::wstring& groupName, const std::wstring& groupDescription,
                        const std::wstring& prefix, const rapidjson::Value& node, int level);
    void AddTableError(const wchar_t* table, int code);
    // Error text of the string table with its "%s" replaced by the value.
    void AddError(UINT text, const std::string& value);
    void ShowImportedRange();

    std::map<std::string, COLORREF> m_verdictColours;
    TrfPlotModel m_plot;
    std::uint32_t m_messageCounter = 1;
    std::string m_entityId;
    std::string m_reportItemId;
    std::int64_t m_earliest = 0x3FFFFFFFFFFFFFFF;
    std::int64_t m_latest = 0;
    std::string m_episodeSource;
    std::int32_t m_sourceIndex = -1;
    std::int32_t m_addedFlags = 0;
};
