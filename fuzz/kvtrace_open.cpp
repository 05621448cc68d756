// A trace file as the viewer opens it for reading: every source, signal,
// block and record of it is read.

#include "ScratchFile.h"
#include "TraceWalk.h"

#include "dm/Trace.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("input.kvtrace", data, size);
    {
        DM::Trace trace;
        if (trace.Open(path, false, true) == 0) {
            fuzz::WalkTrace(trace);
            (void)trace.Close();
        }
    }
    fuzz::ClearScratchFolder();
    return 0;
}
