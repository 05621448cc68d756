/*
 * Keeps the installed function in one atomic pointer, so installing it and reading it from
 * different threads never tears the pointer.
 */
#include "signals/plugins/AutoFormatIndexSource.h"

#include <atomic>

namespace plugins {

namespace {

std::atomic<NextAutoFormatIndexFunction> g_nextIndex{nullptr};

} // namespace

void SetNextAutoFormatIndexFunction(NextAutoFormatIndexFunction function)
{
    g_nextIndex.store(function);
}

std::int32_t NextAutoFormatIndex(IKelvoraDocument* document)
{
    const NextAutoFormatIndexFunction function = g_nextIndex.load();
    if (document == nullptr || function == nullptr)
        return -1;
    return function(*document);
}

} // namespace plugins
