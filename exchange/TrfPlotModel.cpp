/*
 * Turns a report plot's JSON into per-signal display settings and hands them to the document.
 * ApplyPlot drives the order. ReadViews reads the first view's signal order and matches trace
 * signals to document signals, recording their ranges and attributes. ReadSubPlots then groups the
 * records into axes that share a value range. CollectSettings then builds a key/value map for each
 * matched directory block id. Records in m_signals point into m_axes through their axis field.
 */
#include "exchange/TrfPlotModel.h"

#include "core/TextHelpers.h"
#include "exchange/TrfJson.h"
#include "kelvora-app/document/IKelvoraDocument.h"
#include "signals/CSignal.h"
#include "signals/EnumTypeDefinitionStore.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <set>

namespace {

// "%f" without the locale: six decimals and always a point.
std::string Fixed(double value)
{
    // Large enough for the widest finite double in fixed notation: about 309 integer digits plus
    // sign, point and six decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// A bound only when it is known: never-read extremes and NaN stay unknown.
double KnownOrNan(double value)
{
    return std::isfinite(value) ? value : NAN;
}

// Settings is an ordered list of pairs. An existing key is overwritten in place and keeps its
// position; a new key is appended.
void Set(TrfPlotModel::Settings& settings, const std::string& key, std::string value)
{
    for (auto& entry : settings) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    settings.emplace_back(key, std::move(value));
}

// Linear search; a missing key yields an empty string.
std::string Lookup(const TrfPlotModel::Settings& settings, const std::string& key)
{
    for (const auto& entry : settings) {
        if (entry.first == key)
            return entry.second;
    }
    return {};
}

void Reset(TrfPlotSignal& record, std::int32_t index)
{
    record = TrfPlotSignal{};
    record.index = index;
}

std::optional<double> PositiveFloat(const rapidjson::Value& attributes, const char* name)
{
    const rapidjson::Value* member = trf_json::Member(attributes, name);
    // The negated comparison also rejects NaN. IsDouble is false for a JSON integer, so
    // "linewidth": 2 is ignored while 2.0 is taken.
    if (member == nullptr || !member->IsDouble() || !(member->GetDouble() > 0))
        return std::nullopt;
    return member->GetDouble();
}

// With no attributes object every field stays empty, and BuildSettings then keeps its defaults.
TrfPlotAttributes ReadAttributes(const rapidjson::Value* attributes)
{
    TrfPlotAttributes read;
    if (attributes == nullptr)
        return read;
    read.lineStyle = trf_json::StringMember(*attributes, "linestyle");
    read.color = trf_json::StringMember(*attributes, "color");
    read.lineWidth = PositiveFloat(*attributes, "linewidth");
    read.drawStyle = trf_json::StringMember(*attributes, "drawstyle");
    read.markerStyle = trf_json::StringMember(*attributes, "markerstyle");
    read.markerSize = PositiveFloat(*attributes, "markersize");
    return read;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The parts of text between separators made of an optional comma and one or
// more blanks. Written out: a regular expression would recurse per character.
std::vector<std::string> SplitNameList(const std::string& text)
{
    // Example: "a, b  c" gives "a", "b", "c". A comma not followed by a blank stays inside its
    // part ("a,b" is one part). A leading blank yields an empty first part.
    std::vector<std::string> parts;
    std::string part;
    size_t i = 0;
    while (i < text.size()) {
        const bool commaSeparator = text[i] == ',' && i + 1 < text.size() && IsBlank(text[i + 1]);
        if (commaSeparator || IsBlank(text[i])) {
            parts.push_back(std::move(part));
            part.clear();
            i += commaSeparator ? 1 : 0;
            while (i < text.size() && IsBlank(text[i]))
                ++i;
            continue;
        }
        part += text[i++];
    }
    parts.push_back(std::move(part));
    return parts;
}

// A marker by the first character of "markerstyle". '+', '.' and 'x' draw
// in the line's colour, the others in black.
struct MarkerStyle {
    char first;
    const char* number;
    bool inLineColour;
};
// A first character not listed here makes BuildSettings set marker style 0.
constexpr MarkerStyle kMarkerStyles[] = {
    {'*', "2", false}, {'+', "3", true}, {'.', "7", true}, {'o', "6", false}, {'x', "1", true},
};

// Any style not listed, including "-" and the empty text, maps to "1", the same value
// BuildSettings writes by default.
std::string LineStyle(const std::string& style)
{
    if (style == "--")
        return "2";
    if (style == "-.")
        return "4";
    if (style == ":")
        return "3";
    if (style == " ")
        return "0";
    return "1";
}

} // namespace

// Reads only the first view. The episode source selects at most one source index; an empty or
// unmapped episode source passes an empty set.
void TrfPlotModel::ApplyPlot(IKelvoraDocument& document, const rapidjson::Value& metadata,
                             const std::string& episodeSource)
{
    ReadViews(document, metadata);
    std::set<int> sources;
    if (!episodeSource.empty()) {
        const auto mapping = document.GetEpisodeToSourceMapping();
        const auto found = mapping.find(episodeSource);
        if (found != mapping.end())
            sources.insert(found->second);
    }
    document.ApplySignalVisibility(sources, CollectSettings(document.GetEnumTypes()), true);
}

void TrfPlotModel::ReadViews(IKelvoraDocument& document, const rapidjson::Value& metadata)
{
    const rapidjson::Value* views = trf_json::ArrayMember(metadata, "views");
    const rapidjson::Value* traces = trf_json::ArrayMember(metadata, "traces");
    // Needs a non-empty views array whose first element is an object, and a traces array.
    // Otherwise nothing is read and only the visibility call follows.
    if (views == nullptr || views->Empty() || !(*views)[0].IsObject() || traces == nullptr)
        return;
    const rapidjson::Value& view = (*views)[0];
    // Ids come first so matching can give trace signals their view positions. Sub-plots come last
    // because they look up the records that matching filled in.
    ReadSignalIds(view);
    MapTraceSignals(document, *traces);
    if (const rapidjson::Value* subPlots = trf_json::ArrayMember(view, "subPlots"))
        ReadSubPlots(*subPlots);
}

void TrfPlotModel::ReadSignalIds(const rapidjson::Value& view)
{
    const rapidjson::Value* ids = trf_json::ArrayMember(view, "signalIds");
    if (ids == nullptr)
        return;
    for (rapidjson::SizeType i = 0; i < ids->Size(); ++i) {
        // Each integer id gets a fresh record indexed by its array position. A non-integer entry
        // is skipped but still uses up a position. A repeated id ends with its later position.
        if (const auto id = trf_json::Id((*ids)[i]))
            Reset(m_signals[*id], static_cast<std::int32_t>(i));
    }
}

void TrfPlotModel::MapTraceSignals(IKelvoraDocument& document, const rapidjson::Value& traces)
{
    struct TraceSignal {
        long long id;
        std::string uuid, path, name;
        const rapidjson::Value* attributes;
    };
    std::vector<TraceSignal> signalList;
    // Traces without a uuid string or a signals array are skipped, and so are signals lacking an
    // integer id, a path or a name.
    for (const rapidjson::Value& trace : traces.GetArray()) {
        const auto uuid = trf_json::StringMember(trace, "uuid");
        const rapidjson::Value* signalArray = trf_json::ArrayMember(trace, "signals");
        if (!uuid || signalArray == nullptr)
            continue;
        for (const rapidjson::Value& signal : signalArray->GetArray()) {
            const rapidjson::Value* idValue = trf_json::Member(signal, "id");
            const auto id = idValue != nullptr ? trf_json::Id(*idValue) : std::nullopt;
            const auto path = trf_json::StringMember(signal, "path");
            const auto name = trf_json::StringMember(signal, "name");
            if (id && path && name)
                signalList.push_back({*id, *uuid, *path, *name, trf_json::ObjectMember(signal, "attributes")});
        }
    }

    // Maps names to view positions of listed signals. A trace signal missing from the view then
    // takes the position of a listed one with the same name. When several share a name, the last
    // in trace order wins.
    std::map<std::string, std::int32_t> indexByName;
    for (const TraceSignal& signal : signalList) {
        const auto record = m_signals.find(signal.id);
        if (record != m_signals.end())
            indexByName[signal.name] = record->second.index;
    }
    const std::multimap<std::string, std::int32_t> mapping = document.GetSignalMapping();
    for (const TraceSignal& signal : signalList) {
        auto record = m_signals.find(signal.id);
        if (record == m_signals.end()) {
            record = m_signals.emplace(signal.id, TrfPlotSignal{}).first;
            const auto named = indexByName.find(signal.name);
            // Index -1 when no listed signal shares the name.
            Reset(record->second, named != indexByName.end() ? named->second : -1);
        }
        // The name key is tried first, and the path key only when the name matches nothing.
        // Example: uuid "u", name "n", path "p" looks up "u/n", then "u/p".
        auto [first, last] = mapping.equal_range(signal.uuid + "/" + signal.name);
        if (first == last)
            std::tie(first, last) = mapping.equal_range(signal.uuid + "/" + signal.path);
        // Each matched document signal adds its dir block id. Name, attributes and range are
        // overwritten per match, so the last matched signal's range stands.
        for (auto entry = first; entry != last; ++entry) {
            const CSignal* matched = document.FindSignalByDirBlockId(entry->second);
            if (matched == nullptr)
                continue;
            TrfPlotSignal& target = record->second;
            target.name = signal.name;
            target.attributes = ReadAttributes(signal.attributes);
            target.dirBlockIds.insert(entry->second);
            // A signal not yet scanned has its extremes crossed (min > max).
            const bool known = matched->GetMin() <= matched->GetMax();
            target.min = known ? KnownOrNan(matched->GetMin()) : NAN;
            target.max = known ? KnownOrNan(matched->GetMax()) : NAN;
        }
    }
}

void TrfPlotModel::ReadSubPlots(const rapidjson::Value& subPlots)
{
    for (const rapidjson::Value& subPlot : subPlots.GetArray()) {
        const rapidjson::Value* axes = trf_json::ArrayMember(subPlot, "axes");
        if (axes == nullptr)
            continue;
        // Tracks, across all axes of this sub-plot, the signal with the highest view index. Only
        // that one gets closesRow, which BuildSettings turns into Background 0, while other axis
        // signals get 1.
        TrfPlotSignal* closer = nullptr;
        for (const rapidjson::Value& axisValue : axes->GetArray()) {
            if (!axisValue.IsObject())
                continue;
            // An axis is added even when none of its listed ids match a record.
            TrfPlotAxis& axis = m_axes.emplace_back();
            if (const rapidjson::Value* ids = trf_json::ArrayMember(axisValue, "signals")) {
                for (const rapidjson::Value& idValue : ids->GetArray()) {
                    const auto id = trf_json::Id(idValue);
                    const auto record = id ? m_signals.find(*id) : m_signals.end();
                    if (record == m_signals.end())
                        continue;
                    TrfPlotSignal& signal = record->second;
                    signal.axis = &axis;
                    axis.signalIds.push_back(*id);
                    // The axis range is the union of its signals' ranges. Signals [0,5] and [-2,3]
                    // give [-2,5]. A NaN signal bound is taken only while the axis bound is still
                    // NaN, because comparisons with NaN are false.
                    if (std::isnan(axis.min) || axis.min > signal.min)
                        axis.min = signal.min;
                    if (std::isnan(axis.max) || axis.max < signal.max)
                        axis.max = signal.max;
                    if (closer == nullptr || signal.index > closer->index)
                        closer = &signal;
                }
            }
            const rapidjson::Value* limits = trf_json::ArrayMember(axisValue, "valueLimits");
            // Two limits replace the data range; when valueLimitsOptional is true they may only
            // narrow it. Data [-2,5] with limits [0,10] gives [0,5] if optional and [0,10] if not.
            // An integer limit such as 10 is not a double and leaves its bound unchanged. An
            // optional limit is never taken over a NaN data bound.
            if (limits != nullptr && limits->Size() == 2) {
                axis.noLimits = false;
                const rapidjson::Value* optionalFlag = trf_json::Member(axisValue, "valueLimitsOptional");
                const bool optional = optionalFlag != nullptr && optionalFlag->IsBool() && optionalFlag->GetBool();
                if ((*limits)[0].IsDouble() && (!optional || (*limits)[0].GetDouble() > axis.min))
                    axis.min = (*limits)[0].GetDouble();
                if ((*limits)[1].IsDouble() && (!optional || (*limits)[1].GetDouble() < axis.max))
                    axis.max = (*limits)[1].GetDouble();
            }
            const rapidjson::Value* textValues = trf_json::Member(axisValue, "depictTextValues");
            if (textValues != nullptr && textValues->IsBool())
                axis.textValues = textValues->GetBool();
        }
        if (closer != nullptr)
            closer->closesRow = true;
    }
}

std::map<std::int32_t, std::map<std::string, std::string>> TrfPlotModel::CollectSettings(
    EnumTypeDefinitionStore& enums) const
{
    std::map<std::int32_t, std::map<std::string, std::string>> result;
    // Attributes are set only when a record was matched to a document signal, so ids never matched
    // produce no settings.
    for (const auto& [id, record] : m_signals) {
        if (!record.attributes)
            continue;
        const Settings settings = BuildSettings(record, enums);
        // Every dir block id of the record receives the same map. A dir block id shared by two
        // records keeps the settings of the later record in id order.
        for (std::int32_t dirBlockId : record.dirBlockIds)
            result[dirBlockId] = std::map<std::string, std::string>(settings.begin(), settings.end());
    }
    return result;
}

TrfPlotModel::Settings TrfPlotModel::BuildSettings(const TrfPlotSignal& record, EnumTypeDefinitionStore& enums)
{
    Settings settings;
    // Defaults are written first, so attribute values later overwrite them in place and the key
    // order stays fixed.
    Set(settings, "1/AutoFormat", "0");
    Set(settings, "1/LineStyle", "1");
    Set(settings, "1/LineColor", "0");
    Set(settings, "1/Width", "1");
    Set(settings, "1/Fill", "0");
    Set(settings, "1/MarkerStyle", "0");
    Set(settings, "ViewPos", std::to_string(record.index));
    const TrfPlotAxis* axis = record.axis;
    Set(settings, "Background", axis != nullptr && !record.closesRow ? "1" : "0");
    // Two signals on an axis without valueLimits get AutoRange 0 and the union's Min and Max. A
    // lone signal without limits, or one with no axis, scales itself.
    const bool autoRange = axis == nullptr || (axis->noLimits && axis->signalIds.size() == 1);
    Set(settings, "1/AutoRange", autoRange ? "1" : "0");
    if (axis != nullptr) {
        // Enum is written for every signal on an axis, empty unless the axis shows text values and
        // a table lists the signal's name.
        Set(settings, "1/Enum", axis->textValues ? FindEnumName(enums, record.name) : std::string());
        // A bound that is not known is left to the signal; with neither the
        // signal scales itself rather than drawing nothing.
        if (std::isfinite(axis->min))
            Set(settings, "1/Min", Fixed(axis->min));
        if (std::isfinite(axis->max))
            Set(settings, "1/Max", Fixed(axis->max));
        if (!std::isfinite(axis->min) && !std::isfinite(axis->max))
            Set(settings, "1/AutoRange", "1");
    }
    if (!record.attributes)
        return settings;
    const TrfPlotAttributes& attributes = *record.attributes;
    if (attributes.lineStyle)
        Set(settings, "1/LineStyle", LineStyle(*attributes.lineStyle));
    if (attributes.color) {
        if (const auto colour = trf_json::HexColour(*attributes.color))
            Set(settings, "1/LineColor", std::to_string(*colour));
    }
    if (attributes.lineWidth)
        Set(settings, "1/Width", Fixed(*attributes.lineWidth));
    if (attributes.drawStyle)
        Set(settings, "1/Interpolate", *attributes.drawStyle == "default" ? "1" : "0");
    if (attributes.markerStyle) {
        // An empty markerstyle gives '\0', which matches no entry and so yields style 0.
        const char marker = attributes.markerStyle->empty() ? '\0' : (*attributes.markerStyle)[0];
        const MarkerStyle* style = std::find_if(std::begin(kMarkerStyles), std::end(kMarkerStyles),
                                                [marker](const MarkerStyle& m) { return m.first == marker; });
        if (style == std::end(kMarkerStyles)) {
            Set(settings, "1/MarkerStyle", "0");
        } else {
            // LineColor is read after the colour attribute was applied, so the marker takes the
            // attribute colour, or the default "0" when none was given.
            const std::string colour = style->inLineColour ? Lookup(settings, "1/LineColor") : "0";
            Set(settings, "1/MarkerStyle", style->number);
            Set(settings, "1/MarkerColor", colour);
        }
    }
    if (attributes.markerSize)
        Set(settings, "1/MarkerSize", Fixed(*attributes.markerSize));
    return settings;
}

std::string TrfPlotModel::FindEnumName(const EnumTypeDefinitionStore& enums, const std::string& name)
{
    // The first table with a part equal to the signal's name wins, and its whole name is returned.
    // Table "Gear, Mode" matches signal "Mode" and returns "Gear, Mode". Empty parts are skipped,
    // so an empty name never matches.
    for (const EnumTypeDefinition& table : enums.GetEnumTypeDefinitions()) {
        const std::string tableName = WideToUtf8(table.Name);
        for (const std::string& part : SplitNameList(tableName)) {
            if (!part.empty() && part == name)
                return tableName;
        }
    }
    return {};
}
