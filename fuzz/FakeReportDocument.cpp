/*
 * Stands in for the document by counting what it is given rather than keeping it: flags by text
 * length, flag-list elements and signal-setting values. The episode and signal mappings are fixed
 * pairs.
 */
#include "FakeReportDocument.h"

#include "core/CXmlArchive.h"

namespace fuzz {

void FakeReportDocument::AddFlag(const std::wstring& name, std::int64_t, COLORREF, bool, const std::wstring& description,
                                 std::uint8_t, std::int64_t, const std::wstring& groupName,
                                 const std::wstring& groupDescription, bool, bool)
{
    // The added one makes even a flag whose texts are all empty raise the count.
    m_flags += name.size() + description.size() + groupName.size() + groupDescription.size() + 1;
}

void FakeReportDocument::MergeFlagList(CXmlArchive& archive)
{
    // The list's text is read back as the flag list's loader reads it.
    CXmlArchive reader = CXmlArchive::FromText(archive.GetOutputText(), true);
    std::string name;
    // The first lookup passes false and every later one passes true, and each element found counts
    // as one.
    for (bool more = reader.NextElement(name, false); more; more = reader.NextElement(name, true))
        ++m_flags;
}

std::map<std::string, std::int32_t> FakeReportDocument::GetEpisodeToSourceMapping()
{
    return {{"episode-engine", 0}, {"episode-1", 1}};
}

std::multimap<std::string, std::int32_t> FakeReportDocument::GetSignalMapping()
{
    // Both names start with the same first part, and the second adds a nested level.
    return {{"bench-run-1/EngineSpeed", 7}, {"bench-run-1/Powertrain/Torque", 8}};
}

void FakeReportDocument::ApplySignalVisibility(const std::set<int>& sources,
                                               const std::map<std::int32_t, SignalPluginSettings>& settings, bool)
{
    // Counts the chosen sources plus the values of each source's settings.
    m_settings += sources.size();
    for (const auto& [index, values] : settings)
        m_settings += values.size();
}

} // namespace fuzz
