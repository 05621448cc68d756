#pragma once
// Pauses of the storage engine's threads.

#include <cstdint>

namespace DM {

void Sleep(std::uint32_t milliseconds);
// Gives up the rest of the time slice; used while a block is busy.
void Yield();

} // namespace DM
