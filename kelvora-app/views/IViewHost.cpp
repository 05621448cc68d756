/*
 * One process-wide host pointer, set and read without locking; setting it returns the one it
 * replaced.
 */
#include "kelvora-app/views/IViewHost.h"

namespace {

IViewHost* g_host = nullptr;

} // namespace

IViewHost* SetViewHost(IViewHost* host)
{
    IViewHost* previous = g_host;
    g_host = host;
    return previous;
}

IViewHost* GetViewHost() { return g_host; }
