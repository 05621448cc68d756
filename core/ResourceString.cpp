/*
 * Routes each string look-up through the installed loader, or falls back to the English table when
 * none is installed.
 */
#include "core/ResourceString.h"

#include "core/StringTable.h"

#include <atomic>

namespace {
// Atomic, so a loader swapped while other threads read it is seen whole.
std::atomic<StringTableLoader> g_loader{nullptr};
}

StringTableLoader SetStringTableLoader(StringTableLoader loader)
{
    return g_loader.exchange(loader);
}

std::wstring LoadResourceString(UINT id)
{
    const StringTableLoader loader = g_loader.load();
    return loader ? loader(id) : LoadEnglishString(id);
}
