// The "GuiSignal" record of a signal: its view state and the settings of its
// plug-in instances, kept in settings block 0 of the stored signal.

#include "signals/CSignal.h"

#include "core/CXmlArchive.h"
#include "dm/Signal.h"
#include "signals/CSignalTypePlugin.h"

#include <cctype>
#include <cfloat>
#include <set>

namespace {

// Root element of the record. LoadViewSettings looks for it, and ApplyPluginSettings copies its
// attributes.
constexpr const char* kRecord = "GuiSignal";
// One element per plug-in instance, with the instance's sub id in the attribute id.
constexpr const char* kPlugin = "Plugin";

// Adds the current element of reader to writer under its own name: a scalar
// with the given text, an element with children as it is.
void CopyElement(CXmlArchive& reader, const std::string& name, const std::string* text, CXmlArchive& writer)
{
    // An element with child elements and no replacement text is copied whole, with its attributes.
    // Otherwise only a scalar is written, with the replacement text or its own text, and its
    // attributes are dropped. For example, ViewPos with replacement "120" becomes a ViewPos
    // element holding 120.
    CXmlArchive content = reader.GetElementArchive(true);
    std::string child;
    if (!text && content.NextElement(child, false)) {
        writer.BeginElement(name.c_str(), true);
        reader.CopyAttributesTo(writer);
        writer.AppendArchive(content, true);
        writer.EndElement(true);
        return;
    }
    std::string own;
    if (!text)
        reader.GetText(own);
    writer.AddElementUtf8(name.c_str(), text ? text->c_str() : own.c_str());
}

// Keys handed in by modules become element names; only plain XML names may.
bool IsElementName(const std::string& name)
{
    // The unsigned char casts keep the ctype calls defined for bytes above 127. "_a.b-1" passes;
    // "1x" fails on its first character; "a b" fails on the space; an empty name fails.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

const std::string* Lookup(const std::map<std::string, std::string>& settings, const std::string& key)
{
    // The pointer points into the map and stays valid only while the map is unchanged.
    const auto it = settings.find(key);
    return it == settings.end() ? nullptr : &it->second;
}

} // namespace

void CSignal::ResetObservedRange()
{
    // Progress 0 means nothing has been scanned yet. With min at DBL_MAX and max at -DBL_MAX, the
    // first scanned sample sets both.
    m_observedProgress = 0;
    m_observedMin = DBL_MAX;
    m_observedMax = -DBL_MAX;
}

void CSignal::WriteViewSettings(CXmlArchive& writer)
{
    writer.BeginElement(kRecord, true);
    // The writer's order is the record's order: scalars, then ShowAxis only when the axis has a
    // range, then one Plugin element per instance in map order.
    writer.AddAttributeInt64("DirBlockId", GetDirBlockId());
    writer.AddElementInt64("ViewPos", m_viewPosition);
    writer.AddElementInt64("ColumnWidth", m_columnWidth);
    writer.AddElementInt64("CheckState", static_cast<std::int32_t>(m_checkState));
    writer.AddElementInt64("Background", m_background ? 1 : 0);
    writer.AddElementInt64("MinMaxProgress", m_observedProgress);
    writer.AddElementDouble("Min", m_observedMin);
    writer.AddElementDouble("Max", m_observedMax);
    writer.AddElementDouble("Offset", m_timeOffsetItem.GetValue());
    if (m_axis.HasRange())
        writer.AddElementInt64("ShowAxis", m_axis.IsVisible() ? 1 : 0);
    writer.AddElementInt64("CscIndex", m_autoFormatIndex);
    for (const auto& [subId, plugin] : m_plugins) {
        writer.BeginElement(kPlugin, true);
        // The id is written unsigned and read back as uint32 and cast to int32, so a sub id of -1
        // is stored as 4294967295 and comes back as -1.
        writer.AddAttributeInt64("id", static_cast<std::uint32_t>(subId));
        plugin->SaveSettings(writer);
        writer.EndElement(true);
    }
    writer.EndElement(true);
}

void CSignal::SaveViewSettings(bool onlyWhenChanged)
{
    CXmlArchive writer(true);
    WriteViewSettings(writer);
    // The text is compared with the last successful write, not the last attempt.
    if (onlyWhenChanged && m_writtenViewSettings == writer.GetOutputText())
        return;
    // A failed write stays in the trace's error state, which the document
    // reports as a storage error.
    if (m_stored->WriteMetaData(0, writer) == 0)
        m_writtenViewSettings = writer.GetOutputText();
}

bool CSignal::LoadViewSettings(CXmlArchive& reader, const PluginCreationContext* context)
{
    // Success means no new errors during the read. A record that is not there leaves every field
    // as it was.
    const unsigned errorsBefore = reader.GetErrorCount();
    if (reader.FindElement(kRecord, false, true)) {
        CXmlArchive record = reader.GetElementArchive(true);
        LoadElements(record, context);
    }
    return reader.GetErrorCount() == errorsBefore;
}

void CSignal::LoadElements(CXmlArchive& record, const PluginCreationContext* context)
{
    // A missing or unparsable element leaves target unchanged; the same holds for each field read
    // below.
    const auto readInt32 = [&record](const char* name, std::int32_t& target) {
        std::int32_t value = 0;
        if (record.FindElement(name, false, true) && record.GetInt32(value))
            target = value;
    };
    readInt32("ViewPos", m_viewPosition);
    readInt32("ColumnWidth", m_columnWidth);
    // Starts from the current state, so a missing CheckState keeps it.
    std::int32_t checkState = static_cast<std::int32_t>(m_checkState);
    readInt32("CheckState", checkState);
    m_checkState = static_cast<std::uint32_t>(checkState);
    bool background = false;
    if (record.FindElement("Background", false, true) && record.GetBool(background))
        m_background = background;
    std::int64_t progress = 0;
    if (record.FindElement("MinMaxProgress", false, true) && record.GetInt64(progress))
        m_observedProgress = progress;
    double number = 0.0;
    if (record.FindElement("Min", false, true) && record.GetDouble(number))
        m_observedMin = number;
    if (record.FindElement("Max", false, true) && record.GetDouble(number))
        m_observedMax = number;
    if (record.FindElement("Offset", false, false) && record.GetDouble(number)) {
        // An offset without nanosecond form is refused; the old one stays.
        if (IsValidTimeOffset(number)) {
            m_timeOffsetItem.SetValue(number);
            // Kept in nanoseconds: an offset of 1.5 gives 1500000000.
            m_offsetSeen = static_cast<std::int64_t>(number * 1e9);
        } else {
            record.CountError();
        }
    }
    std::int64_t showAxis = 0;
    if (record.FindElement("ShowAxis", false, false) && record.GetInt64(showAxis))
        m_axis.SetVisible(showAxis != 0);
    // A range the samples cannot have produced (a damaged record also gives
    // negative progress) is scanned again.
    if (m_observedProgress <= 0 || m_data->GetSampleCount() < m_observedProgress || m_observedMin > m_observedMax)
        ResetObservedRange();
    for (bool found = record.FindElement(kPlugin, false, false); found;
         found = record.FindElement(kPlugin, true, false)) {
        std::uint32_t subId = 0;
        // A Plugin element without an id is skipped.
        if (!record.GetAttributeUInt32("id", subId, true))
            continue;
        // m_plugin must be the instance SelectPlugin chose for subId before its settings are
        // loaded.
        SelectPlugin(static_cast<std::int32_t>(subId), context);
        CXmlArchive settings = record.GetElementArchive(true);
        m_plugin->LoadSettings(settings);
    }
    std::int32_t styleIndex = 0;
    if (record.FindElement("CscIndex", false, false) && record.GetInt32(styleIndex))
        m_autoFormatIndex = styleIndex;
}

bool CSignal::ApplyPluginSettings(const std::map<std::string, std::string>& settings)
{
    // An empty map changes nothing and counts as success.
    if (settings.empty())
        return true;
    CXmlArchive current;
    // The current state is serialised and reparsed so it can be walked as input; each override
    // then replaces the text it names.
    WriteViewSettings(current);
    current.Reparse();
    CXmlArchive merged;
    if (current.FindElement(kRecord, false, false)) {
        merged.BeginElement(kRecord, true);
        current.CopyAttributesTo(merged);
        CXmlArchive record = current.GetElementArchive(true);
        std::string name;
        for (bool found = record.NextElement(name, false); found; found = record.NextElement(name, true)) {
            if (name != kPlugin) {
                // Keys naming elements the record does not hold are not added.
                CopyElement(record, name, Lookup(settings, name), merged);
                continue;
            }
            merged.BeginElement(kPlugin, true);
            record.CopyAttributesTo(merged);
            std::string id;
            record.GetAttribute("id", id, false);
            // Plug-in keys take the form "id/name": "3/Color" targets child Color of the Plugin
            // with id 3. The slash keeps "1/" from matching "12/Color".
            const std::string prefix = id + "/";
            std::set<std::string> used;
            CXmlArchive plugin = record.GetElementArchive(true);
            std::string key;
            for (bool child = plugin.NextElement(key, false); child; child = plugin.NextElement(key, true)) {
                const std::string fullKey = prefix + key;
                CopyElement(plugin, key, Lookup(settings, fullKey), merged);
                used.insert(fullKey);
            }
            // The map is sorted, so every key with the prefix follows lower_bound(prefix) in one
            // run. Keys that matched no existing child are added as new children, or counted as
            // errors if the name is not a plain XML name.
            for (auto it = settings.lower_bound(prefix); it != settings.end() && it->first.starts_with(prefix); ++it) {
                if (used.contains(it->first))
                    continue;
                const std::string name = it->first.substr(prefix.size());
                if (IsElementName(name))
                    merged.AddElementUtf8(name.c_str(), it->second.c_str());
                else
                    merged.CountError();
            }
            merged.EndElement(true);
        }
        merged.EndElement(true);
    }
    // Any error stops here, before anything is loaded, so the signal stays as it was.
    if (current.GetErrorCount() != 0 || merged.GetErrorCount() != 0)
        return false;
    merged.Reparse();
    // The merged record is loaded through the same path as a stored one, with no creation context.
    // The result is true only if that load counts no errors.
    return LoadViewSettings(merged, nullptr);
}
