#include "dm/Compressors.h"

#include "dm/StorageSettings.h"

namespace DM {

// Leaked on purpose: compressors may still be used by objects destroyed
// during static destruction.
NoCompression& GetNoCompression()
{
    static auto* instance = new NoCompression();
    return *instance;
}

ZlibCompression& GetZlibCompression()
{
    static auto* instance = new ZlibCompression(ZlibLevel);
    return *instance;
}

SnappyCompression& GetSnappyCompression()
{
    static auto* instance = new SnappyCompression();
    return *instance;
}

TimeCompression& GetZlibTimeCompression()
{
    static auto* instance = new TimeCompression(false, ZlibLevel);
    return *instance;
}

TimeCompression& GetSnappyTimeCompression()
{
    static auto* instance = new TimeCompression(true, 0);
    return *instance;
}

} // namespace DM
