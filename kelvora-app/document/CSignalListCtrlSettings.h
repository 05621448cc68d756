#pragma once
// How the Signals tool window arranges one document's signals: a group per
// data source, groups from the signals' group texts, or groups taken from the
// signals' identifiers cut at a separator. Kept in the document settings as
// the "CSignalListCtrlSettings" element.

#include <cstdint>
#include <string>
#include <string_view>

class CXmlArchive;
class ISignal;

class CSignalListCtrlSettings {
public:
    CSignalListCtrlSettings(bool includeSources, bool includeGroups)
        : IncludeSources(includeSources), IncludeGroups(includeGroups)
    {
    }

    // The signal's place below its data source: tab-separated group names.
    // With AutoGroup the identifier up to its last separator, else the
    // signal's group text as stored.
    std::wstring GetGroupPath(const ISignal& signal) const;
    // The same from the signal's texts, into path (its storage reused).
    void GetGroupPath(std::wstring_view name, std::wstring_view symbol, std::wstring_view group,
                      std::wstring& path) const;

    // A missing element keeps the values and counts no error; a missing child
    // counts one and keeps its field. True when the archive holds no error.
    bool ReadXml(CXmlArchive& archive);
    bool WriteXml(CXmlArchive& archive) const;

    bool operator==(const CSignalListCtrlSettings&) const = default;

    bool IncludeSources;
    bool IncludeGroups;
    bool AutoGroup = false;
    // 0 groups by the name, any other value by the symbol.
    std::int32_t AutoGroupColumn = 0;
    wchar_t AutoGroupSeparator = L'/';
};
