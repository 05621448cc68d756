// Three import-filter descriptors through the multi-entry point only.
#include "core/CDllInfo.h"
#include "core/CDllList.h"

namespace {
CDllInfo g_infos[3] = {CDllInfo(nullptr), CDllInfo(nullptr), CDllInfo(nullptr)};
} // namespace

extern "C" __attribute__((visibility("default"))) int GetKelvoraMultiImportDllInfo(CDllInfo** info, unsigned index)
{
    if (index >= 3)
        return 0;
    g_infos[index].m_hModule = ModuleHandleFromAddress(&g_infos[index]);
    *info = &g_infos[index];
    return kImportDllInterface;
}
