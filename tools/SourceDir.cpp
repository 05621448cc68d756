/*
 * Returns the checkout path from KV_SOURCE_DIR, which is read only in this object.
 */
#include "tools/SourceDir.h"

const char* KvSourceDir()
{
    return KV_SOURCE_DIR;
}
