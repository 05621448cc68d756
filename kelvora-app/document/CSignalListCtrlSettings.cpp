/*
 * Derives group paths for the Signals list and stores how the list is arranged. GetGroupPath
 * either passes the stored group text through or, with AutoGroup, takes the name or the symbol. It
 * then drops the identifier's last part and turns the remaining separators into tabs. ReadXml
 * updates the existing fields only where a child reads successfully. WriteXml writes every field,
 * the separator as a one-character text.
 */
#include "kelvora-app/document/CSignalListCtrlSettings.h"

#include "core/CXmlArchive.h"
#include "signals/ISignal.h"

#include <algorithm>

namespace {

constexpr const char* kElement = "CSignalListCtrlSettings";

void ReadBool(CXmlArchive& archive, const char* name, bool& value)
{
    std::int64_t number = 0;
    if (archive.FindElement(name, false, true) && archive.GetInt64(number))
        value = number != 0;
}

// Covers the UTF-16 surrogate range: a single unit from it is only half a character and cannot
// stand alone as the separator.
bool IsSurrogate(wchar_t character) { return character >= 0xD800 && character <= 0xDFFF; }

} // namespace

std::wstring CSignalListCtrlSettings::GetGroupPath(const ISignal& signal) const
{
    if (!AutoGroup)
        return signal.GetGroup();
    // The chosen identifier is passed as both name and symbol, so the overload uses it whichever
    // column is set.
    const std::wstring identifier = AutoGroupColumn != 0 ? signal.GetSymbolicName() : signal.GetName();
    std::wstring path;
    GetGroupPath(identifier, identifier, std::wstring_view(), path);
    return path;
}

void CSignalListCtrlSettings::GetGroupPath(std::wstring_view name, std::wstring_view symbol, std::wstring_view group,
                                           std::wstring& path) const
{
    if (!AutoGroup) {
        path.assign(group);
        return;
    }
    const std::wstring_view identifier = AutoGroupColumn != 0 ? symbol : name;
    // Separators and tabs both part the identifier; its last part names the
    // signal itself and forms no group.
    const wchar_t parting[] = {L'\t', AutoGroupSeparator};
    // Example with separator '/': "a/b\tc" has its last part "c" cut off, leaving "a/b", which
    // becomes "a\tb". An identifier with no separator or tab gives an empty path.
    const std::size_t last = identifier.find_last_of(std::wstring_view(parting, 2));
    path.assign(identifier.substr(0, last == std::wstring_view::npos ? 0 : last));
    if (AutoGroupSeparator != L'\t')
        std::replace(path.begin(), path.end(), AutoGroupSeparator, L'\t');
}

bool CSignalListCtrlSettings::ReadXml(CXmlArchive& archive)
{
    if (archive.FindElement(kElement, false, false)) {
        CXmlArchive element(false);
        if (archive.EnterElement(element, true)) {
            ReadBool(element, "IncludeSources", IncludeSources);
            ReadBool(element, "IncludeGroups", IncludeGroups);
            ReadBool(element, "AutoGroup", AutoGroup);
            std::int64_t column = 0;
            // A stored value outside the 32-bit range is truncated by the cast.
            if (element.FindElement("AutoGroupColumn", false, true) && element.GetInt64(column))
                AutoGroupColumn = std::int32_t(column);
            std::wstring separator;
            // A separator that could not be written back as text is kept out.
            if (element.FindElement("AutoGroupSeparator", false, true) && element.GetWString(separator) &&
                !separator.empty() && separator[0] != L'\0' && !IsSurrogate(separator[0]))
                AutoGroupSeparator = separator[0];
        }
    }
    return archive.GetErrorCount() == 0;
}

bool CSignalListCtrlSettings::WriteXml(CXmlArchive& archive) const
{
    archive.BeginElement(kElement, true);
    archive.AddElementInt64("IncludeSources", IncludeSources ? 1 : 0);
    archive.AddElementInt64("IncludeGroups", IncludeGroups ? 1 : 0);
    archive.AddElementInt64("AutoGroup", AutoGroup ? 1 : 0);
    archive.AddElementInt64("AutoGroupColumn", AutoGroupColumn);
    // The separator is written as a one-character, zero-terminated text.
    const wchar_t separator[2] = {AutoGroupSeparator, L'\0'};
    archive.AddElementWide("AutoGroupSeparator", separator);
    // The result is whatever closing the element reports.
    return archive.EndElement(true);
}
