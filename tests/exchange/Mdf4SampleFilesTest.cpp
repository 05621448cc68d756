/*
 * Opens every .mf4 file of a folder with the low-level MDF4 reader and follows its chain of data
 * groups, checking that each group reads without error or problem text and yields as many records
 * as each of its channel groups declares. Files named in kRefused must instead fail to open with
 * the listed code, and are then skipped. Two tests feed ReadFolder: one with the shared folder of
 * real files, one with the folder of mf4-rs files in the build directory. Each test skips when its
 * folder is absent.
 */
#include "Mdf4SampleFolder.h"
#include "Mdf4Walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include "TestPaths.h"

namespace {

using namespace mdf4_test;

// Files this reader refuses as a whole, with the code it answers.
struct Refusal {
    const char* file;
    MDF4::Result code;
};
// Matched by bare file name. A listed file must fail Open with exactly this code and is not read
// further.
constexpr Refusal kRefused[] = {
    {"mdf411-unfinalized-unsorted-bus.mf4", MDF4::FormatError}, // "UnFinMF "
};

// Reads every data group of every file of the folder to its end.
void ReadFolder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".mf4")
            files.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting keeps the order of failures and recorded
    // properties the same from run to run.
    std::sort(files.begin(), files.end());
    // An assertion here returns from ReadFolder, so an empty folder fails instead of passing with
    // nothing checked.
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        MDF4::Mdf4File file;
        const MDF4::Result open = file.Open(path, false);
        const auto refused = std::find_if(std::begin(kRefused), std::end(kRefused), [&](const Refusal& r) {
            return path.filename() == r.file;
        });
        if (refused != std::end(kRefused)) {
            EXPECT_EQ(open, refused->code);
            continue;
        }
        ASSERT_EQ(open, MDF4::Ok);
        std::set<std::uint64_t> seen;
        MDF4::CMdf4Block dg;
        std::size_t dataGroups = 0;
        std::uint64_t records = 0;
        // Link 0 of the header is the first data group and link 0 of each DG is the next one. The
        // walk ends on a zero link, or when seen already holds the address, so a chain that loops
        // back still ends. dg is overwritten each step before its own link is taken.
        for (std::uint64_t at = MDF4::GetBlockLink(*file.GetHeaderBlock(), 0); at && seen.insert(at).second;
             at = MDF4::GetBlockLink(dg, 0)) {
            ASSERT_EQ(file.ReadBlock(at, dg), MDF4::Ok);
            ASSERT_EQ(MDF4::GetBlockType(dg), kDG);
            const GroupRead read = ReadDataGroup(file, dg);
            EXPECT_EQ(read.result, MDF4::Ok) << "data group " << dataGroups;
            EXPECT_EQ(read.problem, "") << "data group " << dataGroups;
            for (const GroupFigures& g : read.groups) {
                // Compared per record id, so in an unsorted group each channel group's declared
                // cycle count is checked separately.
                EXPECT_EQ(g.recordsRead, g.cycleCount) << "data group " << dataGroups << " record id " << g.recordId;
                records += g.recordsRead;
            }
            ++dataGroups;
        }
        EXPECT_GT(dataGroups, 0u);
        // Every block and stream reads without harm, too.
        EXPECT_GT(WalkEverything(file, 100000), dataGroups);
        ::testing::Test::RecordProperty(path.filename().string(), std::to_string(records) + " records");
    }
}

TEST(Mdf4SampleFiles, RealFilesReadTheRecordsTheirGroupsDeclare)
{
    const std::filesystem::path folder = Mdf4SampleFolder();
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the MDF4 sample folder " << folder << " is missing";
    ReadFolder(folder);
}

TEST(Mdf4SampleFiles, FilesOfMf4RsReadTheRecordsTheirGroupsDeclare)
{
    const std::filesystem::path folder(kvtest::BuildDir() + "/mf4rs-samples");
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no files of mf4-rs in " << folder << ": ./dev test writes them where npm is present";
    ReadFolder(folder);
}

} // namespace
