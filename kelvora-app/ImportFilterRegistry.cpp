/*
 * Keeps one process-wide list of import filter display names in a function-local static, each name
 * added once, in registration order.
 */
#include "kelvora-app/ImportFilterRegistry.h"

namespace {

std::vector<std::wstring>& Names()
{
    static std::vector<std::wstring> names;
    return names;
}

} // namespace

void RegisterMdf4ImportFilter(const std::wstring& displayName)
{
    for (const std::wstring& name : Names())
        if (name == displayName)
            return;
    Names().push_back(displayName);
}

const std::vector<std::wstring>& GetImportFilterNames() { return Names(); }
