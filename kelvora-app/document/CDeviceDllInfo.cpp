/*
 * Created on first call and shared by the whole process.
 */
#include "kelvora-app/document/CDeviceDllInfo.h"

CDllList& GetDeviceDllList()
{
    static CDllList list;
    return list;
}
