// Answers the export-filter interface code to an import-filter query.
#include "core/CDllInfo.h"
#include "core/CDllList.h"

namespace {
CDllInfo g_info(nullptr);
} // namespace

extern "C" __attribute__((visibility("default"))) int GetKelvoraImportDllInfo(CDllInfo** info)
{
    g_info.m_hModule = ModuleHandleFromAddress(&g_info);
    *info = &g_info;
    return kExportDllInterface;
}
