// One import-filter descriptor through the single entry point; its
// multi-entry point must then go unused.
#include "core/CDllInfo.h"
#include "core/CDllList.h"
#include "core/VersionResource.h"

namespace {
// g_single is handed out by the single entry point. g_unused is handed out only by the multi-entry
// point.
CDllInfo g_single(nullptr);
CDllInfo g_unused(nullptr);
} // namespace

extern "C" __attribute__((visibility("default"))) int GetKelvoraImportDllInfo(CDllInfo** info)
{
    // The module handle is filled in from the descriptor's own address before the descriptor is
    // handed out.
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

namespace {
const VersionTranslation kTranslations[] = {{0x0407, 1252}};
const VersionString kStrings[] = {
    {L"040704e4", L"ProductName", L"Einzelfilter"},
    {L"040904b0", L"ProductName", L"Single filter"},
};
} // namespace

// This resource has the fixed-information signature and one translation entry. It also has two
// strings, each under its own language block.
extern "C" __attribute__((visibility("default"))) const VersionResource KelvoraVersionResource = {
    {kFixedFileInfoSignature, 0x00010000, 0x00020003, 0x00040005, 0x00020003, 0x00040005, 0x3F, 0, 0, 2, 0, 0, 0},
    kTranslations, 1, kStrings, 2,
};
