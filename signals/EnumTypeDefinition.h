#pragma once

#include <cstdint>
#include <map>
#include <string>

class CXmlArchive;

// A named value table for integer signals: closed ranges of raw values map to
// a text and to a physical value raw × A + B; raw values no range covers take
// the default entry.
class EnumTypeDefinition
{
public:
    struct Entry
    {
        int64_t Min = 0;
        int64_t Max = 0;
        std::wstring Text;
        double A = 1.0;
        double B = 0.0;

        double ToPhysical(int64_t raw) const { return static_cast<double>(raw) * A + B; }
    };

    // The text of the entry that covers raw, else the default's.
    const std::wstring& GetText(int64_t raw, bool& isDefault) const;
    double ToPhysical(int64_t raw) const;

    // Reads one table from an archive scoped at its "EnumTypeDefinition"
    // element; true when that read counted no error.
    bool Read(CXmlArchive& archive);
    void Write(CXmlArchive& archive) const;

    // Recomputes rangeMin and rangeMax from the entries; Read calls it.
    void ComputeRange();

    std::wstring Name;
    // Keyed by each entry's Max, ascending.
    std::map<int64_t, Entry> Mapping;
    // Its Min and Max are not used.
    Entry Default;
    // Formatters show the raw number instead of the default text.
    bool RawAsDefault = false;
    // The span of physical values the table can produce; always holds 0.
    double rangeMin = 0.0;
    double rangeMax = 0.0;

private:
    const Entry& Lookup(int64_t raw, bool& isDefault) const;
};
