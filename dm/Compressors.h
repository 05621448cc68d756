#pragma once
// The process-wide compressors, made on first use and never deleted. Every
// block manager's table starts with none, zlib and Snappy; the trace installs
// the two time coders, which all open traces share.

#include "dm/NoCompression.h"
#include "dm/SnappyCompression.h"
#include "dm/TimeCompression.h"
#include "dm/ZlibCompression.h"

namespace DM {

NoCompression& GetNoCompression();
ZlibCompression& GetZlibCompression();        // at DM::ZlibLevel
SnappyCompression& GetSnappyCompression();
TimeCompression& GetZlibTimeCompression();    // id 2, at DM::ZlibLevel
TimeCompression& GetSnappyTimeCompression();  // id 4

} // namespace DM
