/*
 * Keeps one device DLL list, created on first use.
 */
#include "kelvora-app/CDeviceDllInfo.h"

CDllList& GetDeviceDllList()
{
    static CDllList list;
    return list;
}
