#pragma once
// Holds the profile writes of the calling thread in memory while it lives
// and writes each file they touched once, when it ends. Without it every
// value rewrites and syncs the whole file: the window layout saved at quit,
// well over a hundred values, took seconds. Within the batch reads see the
// values written; a write answers success once the value is held, and a
// file that cannot be written stays as it was. Batches nest: the outermost
// one writes.

namespace plat {

class ProfileWriteBatch {
public:
    ProfileWriteBatch();
    ~ProfileWriteBatch();
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;
};

} // namespace plat
