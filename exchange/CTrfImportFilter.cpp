/*
 * Imports the results of a test report, an SQLite database, as flags into the target trace
 * document. Import opens the database and resolves an entity id or a report item id to the plot
 * entity to read, walking the item's parents to its trace analysis and keeping an episode source
 * on the way. It then reads the plotentity rows, parses every row's JSON metadata before any is
 * applied, and adds a shaded range flag or a spot flag for each result instance whose verdict has
 * a colour. Every run ends by showing the time range the flags cover.
 */
#include "exchange/CTrfImportFilter.h"

#include "core/OutsideText.h"
#include "core/ResourceString.h"
#include "core/TextHelpers.h"
#include "exchange/TrfJson.h"
#include "exchange/TrfReportDatabase.h"
#include "kelvora-app/document/IKelvoraDocument.h"

#include <sqlite3.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr UINT kOpenFailedText = 550;
constexpr UINT kTableFailedText = 551;
constexpr UINT kNoColourText = 552;
constexpr UINT kParentText = 553;
constexpr UINT kSpotText = 554;
constexpr UINT kRangeText = 555;
constexpr UINT kBeingWrittenText = 556;
constexpr UINT kNoPlotText = 557;
constexpr UINT kNoEntityText = 558;
constexpr UINT kUnreadableEntityText = 559;
constexpr UINT kWrongTypeEntityText = 560;

// Report times count from the trace's start when it is absolute, else from
// the base that relative traces use.
constexpr std::int64_t kAbsoluteTimeThreshold = 631148400000000000;
// Both are in nanoseconds, since ReportTime adds seconds × 1e9 to them.
constexpr std::int64_t kRelativeTimeBase = 315529200000000000;
// The largest time ReportTime accepts.
constexpr std::int64_t kLatestTime = 0x3FFFFFFFFFFFFFFF;

// Kinds handed to AddFlag: spots are flags, ranges are shadings.
constexpr std::uint8_t kFlagKind = 1;
constexpr std::uint8_t kShadingKind = 4;

bool EqualsAsciiNoCase(const std::string& a, const char* b)
{
    // Folds only A to Z, so other bytes must be equal, and both texts must end together: "episode"
    // equals "EPISODE", but "EPISODE2" does not.
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

// base + trunc(seconds × 1e9), or nothing when the time is not finite or
// falls outside the times a trace can hold.
std::optional<std::int64_t> ReportTime(std::int64_t base, const rapidjson::Value& seconds)
{
    if (!seconds.IsNumber())
        return std::nullopt;
    // E.g. base 1000 and 1.5 s give 1000 + 1500000000; the 9e18 bound keeps the cast to int64 in
    // range, and the addition is checked for overflow as well.
    const double nanoseconds = seconds.GetDouble() * 1e9;
    if (!std::isfinite(nanoseconds) || std::fabs(nanoseconds) > 9.0e18)
        return std::nullopt;
    std::int64_t time = 0;
    if (__builtin_add_overflow(base, static_cast<std::int64_t>(nanoseconds), &time))
        return std::nullopt;
    // Negative times and those above kLatestTime are refused.
    if (time < 0 || time > kLatestTime)
        return std::nullopt;
    return time;
}

// The text of the string table with its "%s" replaced by the values in
// turn; a value is never read as a format.
std::wstring TextWith(UINT id, std::initializer_list<std::wstring> values)
{
    std::wstring text = LoadResourceString(id);
    size_t from = 0;
    for (const std::wstring& value : values) {
        // Searching on from past the inserted value keeps a "%s" inside a value from being filled;
        // surplus values are dropped, and missing ones leave "%s" in the text.
        const size_t slot = text.find(L"%s", from);
        if (slot == std::wstring::npos)
            break;
        text.replace(slot, 2, value);
        from = slot + value.size();
    }
    return text;
}

// The first of the plot's lists that the metadata holds as something else
// than an array; such a row is no plot, even though it parses.
const char* WrongTypedList(const rapidjson::Value& metadata)
{
    // A missing list is fine; only a list that is present but not an array counts.
    for (const char* name : {"views", "traces", "results"}) {
        const rapidjson::Value* member = trf_json::Member(metadata, name);
        if (member != nullptr && !member->IsArray())
            return name;
    }
    return nullptr;
}

// A text member of the report, cut to the limit where it enters.
std::wstring WideMember(const rapidjson::Value& value, const char* name, std::size_t limit,
                        const std::wstring& fallback = {})
{
    const rapidjson::Value* member = trf_json::Member(value, name);
    if (member == nullptr || !member->IsString())
        return fallback;
    // The label handed on is "Report " plus the member name, e.g. "Report description".
    const std::wstring what = L"Report " + Utf8ToWide(name);
    return BoundOutsideText(std::string_view(member->GetString(), member->GetStringLength()), limit, what.c_str());
}

// A name from the report's tables, cut as the report's member names are.
std::wstring ReportName(const std::string& text, const wchar_t* what)
{
    return BoundOutsideText(std::string_view(text), kMaxOutsideNameLength, what);
}

} // namespace

CTrfImportFilter::CTrfImportFilter(const wchar_t* path)
    : CImportFilter(path)
{
}

CTrfImportFilter::~CTrfImportFilter() = default;

std::wstring CTrfImportFilter::GetFileFilter()
{
    // With an empty text the filter fills none of the legacy converter slots.
    return {};
}

bool CTrfImportFilter::AcceptsFile()
{
    // Only the last path component is looked at, so a dot in a folder name does not count:
    // C:\x.d\report.trf is accepted, C:\x.trf\report is not.
    const size_t slash = m_sourcePath.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? m_sourcePath : m_sourcePath.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring::npos && EqualsNoCase(name.substr(dot), L".trf");
}

void CTrfImportFilter::SetEntityId(const std::wstring& id)
{
    // Stored as UTF-8, the form in which ids are handed to the database queries.
    m_entityId = WideToUtf8(id);
}

void CTrfImportFilter::SetReportItemId(const std::wstring& id)
{
    m_reportItemId = WideToUtf8(id);
}

bool CTrfImportFilter::Import()
{
    bool result = false;
    TrfReportDatabase database;
    const int openCode = database.Open(m_sourcePath);
    // A busy database gets its own text; any other failure appends its code to the general open
    // text.
    if (openCode == SQLITE_BUSY) {
        m_messages.Add(true, 0, false, LoadResourceString(kBeingWrittenText));
    } else if (openCode != SQLITE_OK) {
        m_messages.Add(true, 0, false, LoadResourceString(kOpenFailedText) + std::to_wstring(openCode));
    } else {
        // An entity id, when set, decides the report item and overwrites any item id given.
        if (!m_entityId.empty())
            m_reportItemId = QueryEntity(database, "reportitem_id", "id", m_entityId);
        bool entityFound = true;
        if (!m_reportItemId.empty()) {
            // Kept for the error text, since FindTraceAnalysis overwrites the item id.
            const std::string givenItem = m_reportItemId;
            FindTraceAnalysis(database);
            if (m_entityId.empty()) {
                // With only an item id, the trace-analysis item found leads to its plot entity;
                // when the walk found none, the item id is empty here and the error follows.
                if (!m_reportItemId.empty())
                    m_entityId = QueryEntity(database, "id", "reportitem_id", m_reportItemId);
                // An item that leads to no plot entity (its analysis has none, a
                // parent is missing, the parents run in a circle) imports
                // nothing, rather than every plot entity of the report.
                if (m_entityId.empty()) {
                    AddError(kNoPlotText, givenItem);
                    entityFound = false;
                }
            }
        }
        // With neither id, every plot entity of the report is read.
        if (entityFound)
            result = ReadPlotEntities(database);
    }
    // Runs on every path, failures included.
    database.Close();
    ShowImportedRange();
    return result;
}

std::string CTrfImportFilter::QueryEntity(TrfReportDatabase& database, const char* column, const char* keyColumn,
                                          const std::string& value)
{
    std::string answer;
    // Only the fixed column names are joined into the SQL; the value goes to the query separately
    // for the "?".
    const std::string sql =
        std::string("SELECT ") + column + " FROM entity WHERE " + keyColumn + " = ? and type = 'plotentity'";
    // With several matching rows the last wins; with none the answer stays empty. A failing query
    // adds a table error and still answers what was read.
    const int code = database.Query(sql, {"entity"}, {value},
                                    [&](const auto&, const auto& values, const auto&) { answer = values.at(0); });
    if (code != SQLITE_OK)
        AddTableError(L"entity", code);
    return answer;
}

void CTrfImportFilter::FindTraceAnalysis(TrfReportDatabase& database)
{
    static const char* const sql = "SELECT parent_id, reportitem_id, src, src_type FROM reportitem JOIN "
                                   "reportitem_data ON id = reportitem_id WHERE id = ?";
    std::set<std::string> visited;
    std::string id = m_reportItemId;
    // An EPISODE item records its source and moves to its parent; a TRACE-ANALYSIS item ends the
    // walk with its id; others move to their parent. A missing item, a loop or an empty parent
    // ends the walk empty; a query error keeps the current id. E.g. item 7 (EPISODE, parent 3)
    // then item 3 (TRACE-ANALYSIS) leaves 3 and the source of 7.
    while (!id.empty()) {
        // A parent chain that comes back to an item would never end.
        if (!visited.insert(id).second) {
            id.clear();
            break;
        }
        bool found = false;
        std::string parent, item, source, sourceType;
        const int code = database.Query(sql, {"reportitem", "reportitem_data"}, {id},
                                        [&](const auto&, const auto& values, const auto&) {
                                            found = true;
                                            parent = values.at(0);
                                            item = values.at(1);
                                            source = values.at(2);
                                            sourceType = values.at(3);
                                        });
        if (code != SQLITE_OK) {
            AddTableError(L"reportitem', 'reportitem_data", code);
            break;
        }
        if (!found) {
            id.clear();
            break;
        }
        if (EqualsAsciiNoCase(sourceType, "EPISODE")) {
            m_episodeSource = source;
            id = parent;
        } else if (EqualsAsciiNoCase(sourceType, "TRACE-ANALYSIS")) {
            id = item;
            break;
        } else {
            id = parent;
        }
    }
    m_reportItemId = id;
}

bool CTrfImportFilter::ReadPlotEntities(TrfReportDatabase& database)
{
    std::vector<PlotEntityRow> rows;
    const int code = database.Query("SELECT * FROM plotentity", {"plotentity"}, {},
                                    [&](const auto& names, const auto& values, const auto& types) {
                                        OnPlotEntityRow(names, values, types, rows);
                                    });
    if (code != SQLITE_OK) {
        AddTableError(L"plotentity", code);
        return false;
    }
    // An asked-for entity without a row is an error; with no entity id an empty table just imports
    // nothing.
    if (!m_entityId.empty() && rows.empty()) {
        AddError(kNoEntityText, m_entityId);
        return false;
    }
    // Every row is parsed and checked before any flag is added, so one bad row imports nothing.
    std::vector<std::unique_ptr<rapidjson::Document>> plots;
    for (PlotEntityRow& row : rows) {
        auto metadata = std::make_unique<rapidjson::Document>();
        if (!row.hasTextMetadata || !trf_json::Parse(row.metadata, *metadata) || !metadata->IsObject()) {
            AddError(kUnreadableEntityText, row.entityId);
            return false;
        }
        if (const char* list = WrongTypedList(*metadata)) {
            m_messages.Add(true, 0, false,
                           TextWith(kWrongTypeEntityText, {ReportName(row.entityId, L"Report entity id"), Utf8ToWide(list)}));
            return false;
        }
        // The raw JSON text is released once parsed; only the parsed document is used from here.
        row.metadata = std::string();
        plots.push_back(std::move(metadata));
    }
    // Rows and plots line up by index, as each row pushed exactly one plot.
    for (std::size_t i = 0; i < rows.size(); ++i)
        ImportPlotEntity(rows[i].entityId, *plots[i]);
    return true;
}

void CTrfImportFilter::OnPlotEntityRow(const std::vector<std::string>& names, const std::vector<std::string>& values,
                                       const std::vector<int>& types, std::vector<PlotEntityRow>& rows) const
{
    // The row's entity id decides about every other column, wherever it stands.
    PlotEntityRow row;
    // names.size() stands for no metadata column. Only columns present in all three lists are
    // read, and the first entity_id and first metadata columns count; later ones are ignored.
    std::size_t metadata = names.size();
    for (std::size_t i = 0; i < names.size() && i < values.size() && i < types.size(); ++i) {
        if (names[i] == "entity_id" && row.entityId.empty())
            row.entityId = values[i];
        else if (names[i] == "metadata" && metadata == names.size())
            metadata = i;
    }
    // With an entity id set, rows of other entities are dropped.
    if (!m_entityId.empty() && m_entityId != row.entityId)
        return;
    if (metadata < names.size()) {
        // A row whose metadata column is not TEXT is refused later by ReadPlotEntities.
        row.hasTextMetadata = types[metadata] == SQLITE_TEXT;
        row.metadata = values[metadata];
    }
    rows.push_back(std::move(row));
}

void CTrfImportFilter::ImportPlotEntity(const std::string& entityId, const rapidjson::Document& metadata)
{
    // Without a target document nothing is added.
    if (m_targetDocument == nullptr)
        return;
    // ApplyPlot runs only when an entity id or an episode source is known, not for an import of
    // every entity.
    if (!m_entityId.empty() || !m_episodeSource.empty())
        m_plot.ApplyPlot(*m_targetDocument, metadata, m_episodeSource);
    // A plot without results adds no flags.
    if (!metadata.HasMember("results"))
        return;
    ReadVerdictColours(metadata);
    const rapidjson::Value* results = trf_json::ArrayMember(metadata, "results");
    if (results == nullptr)
        return;
    for (const rapidjson::Value& result : results->GetArray()) {
        std::wstring groupName = WideMember(result, "name", kMaxOutsideNameLength);
        const std::wstring groupDescription = WideMember(result, "description", kMaxOutsideTextLength);
        // With every entity imported, group names start with the entity id, e.g. "42 Checks", so
        // groups of different entities stay apart.
        if (m_entityId.empty())
            groupName = ReportName(entityId, L"Report entity id") + L" " + groupName;
        AddResultFlags(groupName, groupDescription, std::wstring(), result, 0);
    }
}

void CTrfImportFilter::ReadVerdictColours(const rapidjson::Value& metadata)
{
    // Colours come from the first view's tagdata only: each tag whose style colour the hex parser
    // accepts maps the tag name to it, and result verdicts are looked up by that name.
    m_verdictColours.clear();
    const rapidjson::Value* views = trf_json::ArrayMember(metadata, "views");
    if (views == nullptr || views->Empty())
        return;
    const rapidjson::Value* tagData = trf_json::ObjectMember((*views)[0], "tagdata");
    if (tagData == nullptr)
        return;
    for (const auto& tag : tagData->GetObject()) {
        const rapidjson::Value* style = trf_json::ObjectMember(tag.value, "style");
        const auto text = style != nullptr ? trf_json::StringMember(*style, "color") : std::nullopt;
        if (const auto colour = text ? trf_json::HexColour(*text) : std::nullopt)
            m_verdictColours[trf_json::String(tag.name)] = *colour;
    }
}

void CTrfImportFilter::AddResultFlags(const std::wstring& groupName, const std::wstring& groupDescription,
                                      const std::wstring& prefix, const rapidjson::Value& node, int level)
{
    const rapidjson::Value* children = trf_json::ArrayMember(node, "children");
    // Every level adds blanks to the names below it; deeper nesting is not a report.
    if (children == nullptr || level >= kMaxLevels)
        return;
    for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
        const rapidjson::Value& instance = (*children)[i];
        const auto verdict = trf_json::StringMember(instance, "verdict");
        const auto type = trf_json::StringMember(instance, "type");
        // Instances without a verdict or a type text are skipped together with their children.
        if (!verdict || !type)
            continue;
        const auto colour = m_verdictColours.find(*verdict);
        if (colour == m_verdictColours.end()) {
            // Each missing colour is logged under the next value of m_messageCounter, and the
            // instance is skipped with its children.
            m_messages.Add(false, static_cast<std::int32_t>(m_messageCounter++), false,
                           LoadResourceString(kNoColourText) + ReportName(*verdict, L"Report verdict"));
            continue;
        }
        const std::int64_t startTime = m_targetDocument->GetStartTime();
        // A document starting at or after the threshold counts report times from its own start; an
        // earlier start takes the fixed relative base.
        const std::int64_t base = startTime >= kAbsoluteTimeThreshold ? startTime : kRelativeTimeBase;
        const rapidjson::Value* tags = trf_json::ArrayMember(instance, "tags");
        // Two tags give 0.4, one gives 0.15, none or more give 0.2; e.g. 0.4 puts 255 × 0.4 = 102
        // in the colour's top byte.
        const double alpha = tags != nullptr && tags->Size() == 2 ? 0.4 : tags != nullptr && tags->Size() == 1 ? 0.15 : 0.2;
        const COLORREF shaded = colour->second | static_cast<COLORREF>(static_cast<int>(255 * alpha)) << 24;
        const std::wstring description = WideMember(instance, "description", kMaxOutsideTextLength);
        const rapidjson::Value* rightOpenValue = trf_json::Member(instance, "rightOpen");
        const bool rightOpen = rightOpenValue != nullptr && rightOpenValue->IsBool() && rightOpenValue->GetBool();

        if (*type == "rangeInstance") {
            // At level 0 only the instance at m_sourceIndex is taken, unless that is -1; nested
            // levels take every instance.
            const bool taken = level >= 1 || m_sourceIndex == -1 || m_sourceIndex == static_cast<std::int32_t>(i);
            const rapidjson::Value* t = trf_json::ArrayMember(instance, "t");
            // m_addedFlags counts over every entity of the run, so kMaxAddedFlags caps the whole
            // import.
            if (!taken || m_addedFlags >= kMaxAddedFlags || t == nullptr || t->Size() != 2)
                continue;
            const auto start = ReportTime(base, (*t)[0]);
            const auto end = ReportTime(base, (*t)[1]);
            if (!start || !end)
                continue;
            // Each range taken widens the range shown at the end; spots do not.
            m_earliest = std::min(m_earliest, *start);
            m_latest = std::max(m_latest, *end);
            const rapidjson::Value* nested = trf_json::ArrayMember(instance, "children");
            // A top-level range with a rightOpen member whose first child also has one is named
            // with the parent text instead of the prefix.
            const bool parent = level == 0 && rightOpenValue != nullptr && nested != nullptr && !nested->Empty() &&
                                trf_json::Member((*nested)[0], "rightOpen") != nullptr;
            const std::wstring name = (parent ? LoadResourceString(kParentText) : prefix) +
                                      WideMember(instance, "name", kMaxOutsideNameLength, LoadResourceString(kRangeText));
            m_targetDocument->AddFlag(name, *start, shaded, true, description, kShadingKind, *end - *start, groupName,
                                      groupDescription, true, rightOpen);
            ++m_addedFlags;
            // Children are indented four blanks per level, down to kMaxLevels.
            AddResultFlags(groupName, groupDescription, prefix + L"    ", instance, level + 1);
        } else if (*type == "spotInstance") {
            const rapidjson::Value* t = trf_json::Member(instance, "t");
            const auto time = t != nullptr ? ReportTime(base, *t) : std::nullopt;
            if (m_addedFlags >= kMaxAddedFlags || !time)
                continue;
            // Spots take the colour without its alpha byte and a zero duration.
            m_targetDocument->AddFlag(prefix + WideMember(instance, "name", kMaxOutsideNameLength, LoadResourceString(kSpotText)), *time,
                                      shaded & 0xFFFFFF, true, description, kFlagKind, 0, groupName,
                                      groupDescription, true, rightOpen);
            ++m_addedFlags;
        }
    }
}

void CTrfImportFilter::AddTableError(const wchar_t* table, int code)
{
    // Every error of this filter uses code 0 without replace, so the log keeps only the first of
    // them.
    m_messages.Add(true, 0, false, TextWith(kTableFailedText, {table}) + std::to_wstring(code));
}

void CTrfImportFilter::AddError(UINT text, const std::string& value)
{
    // The id is cut like a report name before it enters the text.
    m_messages.Add(true, 0, false, TextWith(text, {ReportName(value, L"Report id")}));
}

void CTrfImportFilter::ShowImportedRange()
{
    if (m_targetDocument == nullptr)
        return;
    // E.g. ranges from 100 to 1100 give a margin of 100 and show 0 to 1200; with no span the shown
    // range is set again to itself.
    if (m_latest - m_earliest > 0) {
        const std::int64_t margin = (m_latest - m_earliest) / 10;
        m_targetDocument->ShowTimeRange(m_earliest - margin, m_latest + margin);
    } else {
        const auto [first, last] = m_targetDocument->GetShownTimeRange();
        m_targetDocument->ShowTimeRange(first, last);
    }
}
