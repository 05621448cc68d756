// The payload another instance hands over with the path of a file to open.

#include "kelvora-app/shell/CopyDataPayload.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::wstring path;
    if (ParseCopyDataPath(data, static_cast<DWORD>(size), path)) {
        // What was parsed must hand over unchanged again.
        std::wstring again;
        const auto payload = MakeCopyDataPath(path);
        if (!ParseCopyDataPath(payload.data(), static_cast<DWORD>(payload.size()), again) || again != path)
            __builtin_trap();
    }
    return 0;
}
