// Three import-filter descriptors through the multi-entry point only.
#include "core/CDllInfo.h"
#include "core/CDllList.h"
#include "core/VersionResource.h"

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

// A resource without translation table and without the fixed-information
// signature.
namespace {
const VersionString kStrings[] = {
    {L"040904e4", L"ProductName", L"Multi filter"},
};
} // namespace

extern "C" __attribute__((visibility("default"))) const VersionResource KelvoraVersionResource = {
    {0, 0, 0x00070000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0, kStrings, 1,
};
