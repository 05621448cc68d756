/*
 * Keeps one process-wide link in an atomic pointer; Set swaps it in and answers the previous one.
 */
#include "signals/ISignalDocumentLink.h"

#include <atomic>

namespace {
std::atomic<ISignalDocumentLink*> g_link{nullptr};
}

ISignalDocumentLink* SetSignalDocumentLink(ISignalDocumentLink* link)
{
    return g_link.exchange(link);
}

ISignalDocumentLink* GetSignalDocumentLink()
{
    return g_link.load();
}
