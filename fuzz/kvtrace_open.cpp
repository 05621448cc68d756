// A trace file as the viewer opens it for reading: every source, signal,
// block and record of it is read.

#include "ScratchFile.h"
#include "TraceWalk.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("input.kvtrace", data, size);
    fuzz::OpenAndWalkTrace(path);
    fuzz::ClearScratchFolder();
    return 0;
}
