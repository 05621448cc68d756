/*
 * Holds the one process-wide host pointer; setting it answers the old one so a caller can restore
 * it.
 */
#include "kelvora-app/toolboxes/IToolBoxHost.h"

namespace {
IToolBoxHost* g_host = nullptr;
}

IToolBoxHost* SetToolBoxHost(IToolBoxHost* host)
{
    IToolBoxHost* previous = g_host;
    g_host = host;
    return previous;
}

IToolBoxHost* GetToolBoxHost() { return g_host; }
