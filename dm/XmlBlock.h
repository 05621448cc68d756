#pragma once

#include <cstdint>
#include <string>

#include "dm/ResultCodes.h"

class CXmlArchive;

// XML blocks (kind 2) hold NUL-terminated UTF-8 records: the trace's, each
// source's and the metadata records.
namespace DM {

class BlockManager;

// The block's text up to its first NUL (or its end), read with shared access.
[[nodiscard]] ResultCode ReadXmlBlockText(BlockManager& blocks, uint32_t id, std::string& text);

// Writes the writer's output plus a NUL into block id, creating the block when
// id is 0 (id then takes its id) and waiting while another user holds it
// exclusively. The block gets cache priority 0.
[[nodiscard]] ResultCode WriteXmlBlock(BlockManager& blocks, uint32_t& id, const CXmlArchive& writer);

} // namespace DM
