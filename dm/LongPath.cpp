/*
 * MakeLongPath normalises the absolute form of a path; StripLongPathPrefix returns its argument,
 * so MakeFullPath yields that same path.
 */
#include "dm/LongPath.h"

#include <system_error>

namespace DM {

std::filesystem::path MakeLongPath(const std::filesystem::path& path)
{
    const std::filesystem::path plain = StripLongPathPrefix(path);
    if (plain.empty())
        return plain;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(plain, ec);
    // When the absolute form cannot be built, the plain path is returned without normalising.
    if (ec)
        return plain;
    return full.lexically_normal();
}

std::filesystem::path StripLongPathPrefix(const std::filesystem::path& path)
{
    return path;
}

std::filesystem::path MakeFullPath(const std::filesystem::path& path)
{
    return StripLongPathPrefix(MakeLongPath(path));
}

} // namespace DM
