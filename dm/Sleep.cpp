/*
 * Pauses the calling thread for whole milliseconds, where zero only gives up the time slice.
 */
#include "dm/Sleep.h"

#include <chrono>
#include <thread>

namespace DM {

void Sleep(std::uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Yield()
{
    Sleep(0);
}

} // namespace DM
