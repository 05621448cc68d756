#pragma once
// Inside the layer only: the settings object of the profile file that the
// calling thread's ProfileWriteBatch holds; null while none runs.

#include <filesystem>

class QSettings;

namespace plat {

QSettings* GetBatchSettings(const std::filesystem::path& file);

} // namespace plat
