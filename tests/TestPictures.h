#pragma once
// What becomes of the pictures that cases write (kvtest::PicturePath): those
// of a case that passed are removed when it ends; those of a case that
// failed, or that was running when its process ended early, are moved to a
// folder outside the scratch folder, which is named. KV_TEST_KEEP_PICTURES=1
// keeps every case's pictures, for a person who wants to look at them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

// In the cases' process: keeps or removes each case's pictures as it ends.
class PictureKeeper : public ::testing::EmptyTestEventListener {
public:
    explicit PictureKeeper(std::filesystem::path kept);
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    std::filesystem::path m_kept;
    bool m_keepAll;
};

// In the watcher, once the cases' process has ended: moves the pictures left
// in the scratch folder to the kept folder, and removes that folder when it
// holds none; answers the names of the cases whose pictures it holds.
std::vector<std::string> KeepLeftPictures(const std::filesystem::path& scratch, const std::filesystem::path& kept);

} // namespace kvtest
