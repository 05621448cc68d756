/*
 * Keeps the single process-wide host pointer; setting swaps it and answers the previous one.
 */
#include "kelvora-app/document/IDocumentHost.h"

namespace {

IDocumentHost* g_host = nullptr;

} // namespace

IDocumentHost* SetDocumentHost(IDocumentHost* host)
{
    IDocumentHost* previous = g_host;
    g_host = host;
    return previous;
}

IDocumentHost* GetDocumentHost()
{
    return g_host;
}
