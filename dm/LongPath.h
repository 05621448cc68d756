#pragma once
// Path forms of the storage engine. The file API gets the long form, users
// see the display form. Here both forms are the normalised absolute path, so
// the helpers only differ in intent; callers use them as if they did not.

#include <filesystem>

namespace DM {

std::filesystem::path MakeLongPath(const std::filesystem::path& path);
std::filesystem::path StripLongPathPrefix(const std::filesystem::path& path);
// Normalised absolute path in display form, for comparing and showing paths.
std::filesystem::path MakeFullPath(const std::filesystem::path& path);

} // namespace DM
