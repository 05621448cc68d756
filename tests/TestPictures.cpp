/*
 * Decides, when each case ends, whether its folder of pictures below the scratch folder is removed
 * or moved to the kept folder. PictureKeeper does this as a googletest listener in the cases'
 * process. KeepLeftPictures runs in the watcher after that process has ended, so folders of a case
 * that was cut short still reach the kept folder.
 */
#include "TestPictures.h"

#include "TestPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace kvtest {

namespace fs = std::filesystem;

namespace {

// Renames the folder, or copies it where the kept folder is on another file
// system; a picture that cannot be kept must not fail the run.
void MoveFolder(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    // A rename fails across file systems; the recursive copy and removal then take its place, and
    // every failure is swallowed in the one error_code.
    fs::rename(from, to, error);
    if (!error)
        return;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    fs::remove_all(from, error);
}

} // namespace

PictureKeeper::PictureKeeper(fs::path kept) : m_kept(std::move(kept))
{
    const char* keepAll = std::getenv("KV_TEST_KEEP_PICTURES");
    // Only the exact text "1" keeps every case's pictures; "true" or "yes" do not.
    m_keepAll = keepAll != nullptr && std::string(keepAll) == "1";
}

void PictureKeeper::OnTestEnd(const ::testing::TestInfo& test)
{
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    const fs::path folder = PictureFolder(name);
    std::error_code error;
    if (!fs::exists(folder, error))
        return;
    if (!test.result()->Failed() && !m_keepAll) {
        fs::remove_all(folder, error);
        return;
    }
    const fs::path kept = m_kept / folder.filename();
    MoveFolder(folder, kept);
    if (test.result()->Failed())
        std::printf("kvtest: the pictures of %s, which failed, are kept in %s\n", name.c_str(), kept.c_str());
    std::fflush(stdout);
}

std::vector<std::string> KeepLeftPictures(const fs::path& scratch, const fs::path& kept)
{
    std::error_code error;
    const fs::path left = scratch / "pictures";
    if (fs::exists(left, error))
        for (const fs::directory_entry& entry : fs::directory_iterator(left, error))
            MoveFolder(entry.path(), kept / entry.path().filename());
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kept, error))
        names.push_back(entry.path().filename().string());
    // A run with nothing to keep leaves no empty kept folder behind.
    if (names.empty())
        fs::remove(kept, error);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kvtest
