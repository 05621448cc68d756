// One import-filter descriptor through the single entry point; its
// multi-entry point must then go unused.
#include "core/CDllInfo.h"
#include "core/CDllList.h"

namespace {
CDllInfo g_single(nullptr);
CDllInfo g_unused(nullptr);
} // namespace

extern "C" __attribute__((visibility("default"))) int GetKelvoraImportDllInfo(CDllInfo** info)
{
    g_single.m_hModule = ModuleHandleFromAddress(&g_single);
    *info = &g_single;
    return kImportDllInterface;
}

extern "C" __attribute__((visibility("default"))) int GetKelvoraMultiImportDllInfo(CDllInfo** info, unsigned index)
{
    g_unused.m_hModule = ModuleHandleFromAddress(&g_unused);
    *info = index == 0 ? &g_unused : nullptr;
    return kImportDllInterface;
}
