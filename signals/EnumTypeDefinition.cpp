#include "signals/EnumTypeDefinition.h"

#include "core/CXmlArchive.h"

#include <algorithm>

namespace {

// Reads the fields of one "Entry" or "Default" element. Min and Max are
// required for a range entry; Text, A and B fall back to their defaults.
// Answers whether the element was complete.
bool ReadEntry(CXmlArchive& archive, EnumTypeDefinition::Entry& entry, bool withRange)
{
    CXmlArchive element = archive.GetElementArchive(false);
    entry = EnumTypeDefinition::Entry();
    if (element.FindElement("Min", false, withRange))
        element.GetInt64(entry.Min);
    if (element.FindElement("Max", false, withRange))
        element.GetInt64(entry.Max);
    if (element.FindElement("Text", false, false))
        element.GetCString(entry.Text);
    if (element.FindElement("A", false, false))
        element.GetDouble(entry.A);
    if (element.FindElement("B", false, false))
        element.GetDouble(entry.B);
    return element.GetErrorCount() == 0;
}

// Text, A and B are written only when they differ from the defaults (a NaN
// always differs).
void WriteEntryValues(CXmlArchive& archive, const EnumTypeDefinition::Entry& entry)
{
    if (!entry.Text.empty())
        archive.AddElementWide("Text", entry.Text.c_str());
    if (!(entry.A == 1.0))
        archive.AddElementDouble("A", entry.A);
    if (!(entry.B == 0.0))
        archive.AddElementDouble("B", entry.B);
}

} // namespace

const EnumTypeDefinition::Entry& EnumTypeDefinition::Lookup(int64_t raw, bool& isDefault) const
{
    // Only the entry with the smallest Max >= raw is tested, so with
    // overlapping ranges a raw value below its Min takes the default.
    const auto it = Mapping.lower_bound(raw);
    isDefault = it == Mapping.end() || raw < it->second.Min;
    return isDefault ? Default : it->second;
}

const std::wstring& EnumTypeDefinition::GetText(int64_t raw, bool& isDefault) const
{
    return Lookup(raw, isDefault).Text;
}

double EnumTypeDefinition::ToPhysical(int64_t raw) const
{
    bool isDefault;
    return Lookup(raw, isDefault).ToPhysical(raw);
}

void EnumTypeDefinition::ComputeRange()
{
    rangeMin = rangeMax = 0.0;
    const auto widen = [this](double v) {
        rangeMin = std::min(rangeMin, v);
        rangeMax = std::max(rangeMax, v);
    };
    for (const auto& [max, entry] : Mapping) {
        widen(entry.ToPhysical(entry.Min));
        widen(entry.ToPhysical(entry.Max));
    }
    // A default with text and A = 0 produces exactly B.
    if (!Default.Text.empty() && Default.A == 0.0)
        widen(Default.B);
}

bool EnumTypeDefinition::Read(CXmlArchive& archive)
{
    const unsigned errorsBefore = archive.GetErrorCount();
    Name.clear();
    Mapping.clear();
    Default = Entry();
    RawAsDefault = false;
    rangeMin = rangeMax = 0.0;

    if (archive.FindElement("Name", false, true))
        archive.GetCString(Name);
    if (archive.FindElement("Mapping", false, true)) {
        CXmlArchive mapping = archive.GetElementArchive(true);
        for (bool found = mapping.FindElement("Entry", false, false); found;
             found = mapping.FindElement("Entry", true, false)) {
            Entry entry;
            if (ReadEntry(mapping, entry, true))
                Mapping[entry.Max] = entry;
            else
                archive.CountError();
        }
        if (mapping.FindElement("Default", false, false) && !ReadEntry(mapping, Default, false)) {
            archive.CountError();
            Default = Entry();
        }
    }
    if (archive.FindElement("RawAsDefault", false, false))
        archive.GetBool(RawAsDefault);
    ComputeRange();
    return archive.GetErrorCount() == errorsBefore;
}

void EnumTypeDefinition::Write(CXmlArchive& archive) const
{
    archive.BeginElement("EnumTypeDefinition", true);
    archive.AddElementWide("Name", Name.c_str());
    archive.BeginElement("Mapping", true);
    for (const auto& [max, entry] : Mapping) {
        archive.BeginElement("Entry", true);
        archive.AddElementInt64("Min", entry.Min);
        archive.AddElementInt64("Max", entry.Max);
        WriteEntryValues(archive, entry);
        archive.EndElement(true);
    }
    archive.BeginElement("Default", true);
    WriteEntryValues(archive, Default);
    archive.EndElement(true);
    archive.EndElement(true);
    archive.AddElementInt64("RawAsDefault", RawAsDefault ? 1 : 0);
    archive.EndElement(true);
}
