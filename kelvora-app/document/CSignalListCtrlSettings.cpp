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

bool IsSurrogate(wchar_t character) { return character >= 0xD800 && character <= 0xDFFF; }

} // namespace

std::wstring CSignalListCtrlSettings::GetGroupPath(const ISignal& signal) const
{
    if (!AutoGroup)
        return signal.GetGroup();
    std::wstring identifier = AutoGroupColumn != 0 ? signal.GetSymbolicName() : signal.GetName();
    if (AutoGroupSeparator != L'\t')
        std::replace(identifier.begin(), identifier.end(), AutoGroupSeparator, L'\t');
    const std::size_t last = identifier.rfind(L'\t');
    return last == std::wstring::npos ? std::wstring() : identifier.substr(0, last);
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
    const wchar_t separator[2] = {AutoGroupSeparator, L'\0'};
    archive.AddElementWide("AutoGroupSeparator", separator);
    return archive.EndElement(true);
}
