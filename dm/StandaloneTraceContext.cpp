/*
 * Puts the zlib and Snappy time coders into the borrowed store's compressor table, as the Trace
 * constructor does.
 */
#include "dm/StandaloneTraceContext.h"

#include "dm/BlockManager.h"
#include "dm/Compressors.h"

namespace DM {

StandaloneTraceContext::StandaloneTraceContext(BlockManager& blocks) : m_blocks(blocks)
{
    m_blocks.SetCompressor(CompressorId::TimeZlib, &GetZlibTimeCompression());
    m_blocks.SetCompressor(CompressorId::TimeSnappy, &GetSnappyTimeCompression());
}

} // namespace DM
