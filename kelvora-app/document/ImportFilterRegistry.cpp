#include "kelvora-app/document/ImportFilterRegistry.h"

namespace {

std::vector<std::wstring>& Names()
{
    static std::vector<std::wstring> names;
    return names;
}

} // namespace

void RegisterMdf4ImportFilter(const std::wstring& displayName)
{
    // The MDF4 filter is the first and, in this edition, the only one.
    if (Names().empty())
        Names().push_back(displayName);
    else
        Names().front() = displayName;
}

const std::vector<std::wstring>& GetImportFilterNames() { return Names(); }
