// A report database (".trf") imported into a document.

#include "ReportImport.h"
#include "ScratchFile.h"

#include "core/ResourceString.h"
#include "platform/Resources.h"

#include <cstddef>
#include <cstdint>

// Installs only the string table loader, once for all inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetStringTableLoader(&plat::LoadString);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is written as input.trf, imported, then the scratch folder is emptied.
    fuzz::ImportReport(fuzz::WriteScratchFile("input.trf", data, size));
    fuzz::ClearScratchFolder();
    return 0;
}
