/*
 * Keeps a per-thread nesting depth and one shared settings object per file. While the depth is
 * above zero, GetBatchSettings hands out that object, creating it on first use. The outermost
 * destructor clears the map, and each object writes its file as it is destroyed.
 */
#include "platform/ProfileWriteBatch.h"
#include "platform/qt/ProfileBatchSettings.h"

#include <QSettings>

#include <map>
#include <memory>

namespace plat {

namespace {

struct HeldProfileWrites {
    int depth = 0;
    std::map<std::filesystem::path, std::unique_ptr<QSettings>> files;
};

thread_local HeldProfileWrites t_heldWrites;

} // namespace

ProfileWriteBatch::ProfileWriteBatch() { ++t_heldWrites.depth; }

ProfileWriteBatch::~ProfileWriteBatch()
{
    if (--t_heldWrites.depth > 0)
        return;
    // Each settings object writes its file (when anything changed) as it ends.
    t_heldWrites.files.clear();
}

QSettings* GetBatchSettings(const std::filesystem::path& file)
{
    if (t_heldWrites.depth == 0)
        return nullptr;
    // On the first request for a file, operator[] inserts an empty pointer, which is then filled.
    std::unique_ptr<QSettings>& settings = t_heldWrites.files[file];
    if (settings == nullptr)
        settings = std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat);
    return settings.get();
}

} // namespace plat
