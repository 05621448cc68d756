#include "core/InstallationContext.h"

#include "core/PathHelpers.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace {

bool FileExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

int ComputeInstallationContext(const std::filesystem::path& programFile)
{
    const std::filesystem::path folder = GetPathFolder(programFile);
    // Only the package test ignores case: the file system here does not, so
    // the executables are looked for under the folder as it is spelled.
    std::string lower = folder.native();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });

    if (FileExists((folder / ".." / "vardelix").lexically_normal()))
        return 1;
    const std::size_t package = lower.find("lib/site-packages/kelvora");
    if (package != std::string::npos && package > 0)
        return 1;
    if (FileExists((folder / ".." / "zantrevolis").lexically_normal()))
        return 2;
    return 0;
}

int GetInstallationContext()
{
    static std::atomic<int> cached{-1};
    int context = cached.load();
    if (context == -1) {
        context = ComputeInstallationContext(GetModuleFilePath(nullptr));
        cached.store(context);
    }
    return context;
}
