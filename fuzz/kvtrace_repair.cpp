// A damaged trace file through the repairer, then its output opened and read
// as the viewer would; a copy that does not open is a fault.

#include "ScratchFile.h"
#include "TraceWalk.h"

#include "dm/CRepairer.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Repair(const std::filesystem::path& damaged, const std::filesystem::path& output)
{
    DM::CRepairer repairer;
    if (repairer.Begin(damaged, output) != 0)
        return false;
    int percent = 0;
    int last = 0;
    DM::ResultCode code;
    while ((code = repairer.Step(percent)) == DM::Result::Success) {
        // Progress only ever grows and stays a percentage.
        if (percent < last || percent > 100)
            __builtin_trap();
        last = percent;
    }
    const DM::ResultCode ended = repairer.End();
    return code == DM::Result::RepairFinished && ended == DM::Result::Success;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto damaged = fuzz::WriteScratchFile("damaged.kvtrace", data, size);
    const auto output = damaged.parent_path() / "repaired.kvtrace";
    // A finished repair's copy always opens.
    if (Repair(damaged, output) && !fuzz::OpenAndWalkTrace(output))
        __builtin_trap();
    fuzz::ClearScratchFolder();
    return 0;
}
