// The "metadata" JSON of one plot entity, in a report database written
// around it, imported into a document. Mutating whole databases seldom gets
// a valid page through to the JSON reader; this target starts there.

#include "ReportImport.h"
#include "ScratchFile.h"

#include "core/ResourceString.h"
#include "platform/Resources.h"
#include "tests/exchange/TrfReportWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetStringTableLoader(&plat::LoadString);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The column holds text: an empty one would be stored as NULL.
    std::string metadata(reinterpret_cast<const char*>(data), size);
    if (metadata.empty())
        return 0;
    const auto report = fuzz::ScratchFolder() / "input.trf";
    const trf_fixture::Report layout{{{"1", "", "", "TEST-RUN"},
                                      {"2", "1", "analysis/engine.py", "TRACE-ANALYSIS"},
                                      {"3", "2", "episode-engine", "EPISODE"}},
                                     {{"100", "2", metadata}}};
    if (!trf_fixture::WriteReport(report, layout))
        std::abort();
    fuzz::ImportReport(report);
    fuzz::ClearScratchFolder();
    return 0;
}
