// Which video file a VIDEO sample's file number names.

#include "core/CXmlArchive.h"
#include "signals/VideoFileList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include "../core/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

// SetUp writes one-byte files a.mp4, sub/b.mp4 and moved.mp4 into a fresh scratch folder so that
// lookups find them on disk. trace names a run.kvtrace there that is never written; the expected
// paths show that relative names are completed against its folder.
class VideoFileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeScratchDir("video-file-list");
        fs::create_directories(folder / "sub");
        for (const char* name : {"a.mp4", "sub/b.mp4", "moved.mp4"})
            std::ofstream(folder / name) << "x";
        trace = folder / "run.kvtrace";
    }

    // Parses the XML text into an archive and looks up the 1-based file number in it; an empty
    // optional means no entry.
    std::optional<VideoFileEntry> Find(const std::string& xml, std::uint16_t number)
    {
        CXmlArchive list = CXmlArchive::FromText(xml.c_str(), true);
        return FindVideoFile(&list, number, trace);
    }

    fs::path folder;
    fs::path trace;
};

TEST_F(VideoFileListTest, PathsCompleteAgainstTheTraceFolder)
{
    // Five entries in order: a plain relative name, a relative name with a backslash, an absolute
    // drive path whose file is not here, a share path, and the absolute path of a file that
    // exists.
    const std::string xml = "<VideoFileList>"
                            "<File firstFrameTime=\"100,5\">a.mp4</File>"
                            "<File>sub\\b.mp4</File>"
                            "<File>D:\\rec\\moved.mp4</File>"
                            "<File>\\\\host\\share\\gone.mp4</File>"
                            "<File>" + (folder / "a.mp4").string() + "</File>"
                            "</VideoFileList>";
    struct Case {
        std::uint16_t number;
        fs::path path;
        double firstFrameTime;
    } cases[] = {
        {1, folder / "a.mp4", 100.5},      // relative; a comma is a decimal point
        {2, folder / "sub/b.mp4", NAN},    // a Windows relative path
        {3, folder / "moved.mp4", NAN},    // absolute but missing: its bare name here
        {4, folder / "gone.mp4", NAN},     // a share path counts as absolute
        {5, folder / "a.mp4", NAN},        // absolute and present
    };
    for (const Case& c : cases) {
        const auto entry = Find(xml, c.number);
        ASSERT_TRUE(entry) << c.number;
        EXPECT_EQ(fs::path(entry->path), c.path) << c.number;
        // NaN stands for an entry without firstFrameTime; since NaN never compares equal, it is
        // checked with isnan.
        if (std::isnan(c.firstFrameTime))
            EXPECT_TRUE(std::isnan(entry->firstFrameTime)) << c.number;
        else
            EXPECT_DOUBLE_EQ(entry->firstFrameTime, c.firstFrameTime);
    }
}

TEST_F(VideoFileListTest, WritingFilesHaveNoPathAndBadEntriesNoLookup)
{
    // A file marked writing is still found, but it gets an empty path.
    const auto writing =
        Find("<VideoFileList><File writing=\"0\" firstFrameTime=\"3\">a.mp4</File></VideoFileList>", 1);
    ASSERT_TRUE(writing);
    EXPECT_TRUE(writing->path.empty());

    // The cases are number 0, a number past the last file, a wrong root, an empty name, a
    // firstFrameTime that is not a number or is empty, and a number that would only exist if the
    // Note elements were counted.
    struct Case {
        const char* xml;
        std::uint16_t number;
    } failing[] = {
        {"<VideoFileList><File>a.mp4</File></VideoFileList>", 0},
        {"<VideoFileList><File>a.mp4</File></VideoFileList>", 2},
        {"<Other><File>a.mp4</File></Other>", 1},
        {"<VideoFileList><File></File></VideoFileList>", 1},
        {"<VideoFileList><File firstFrameTime=\"soon\">a.mp4</File></VideoFileList>", 1},
        {"<VideoFileList><File firstFrameTime=\"\">a.mp4</File></VideoFileList>", 1},
        {"<VideoFileList><Note/><File>a.mp4</File><Note/></VideoFileList>", 2},
    };
    for (const Case& c : failing)
        EXPECT_FALSE(Find(c.xml, c.number)) << c.xml << " #" << c.number;
    // A null list also finds nothing.
    EXPECT_FALSE(FindVideoFile(nullptr, 1, trace));
    // Other elements between the files do not count.
    const auto second = Find("<VideoFileList><File>x.mp4</File><Note/><File>a.mp4</File></VideoFileList>", 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(fs::path(second->path), folder / "a.mp4");
}

// A drive letter, a leading double backslash or a leading slash makes a path absolute; a digit
// before the colon does not. The bare name is what follows the last separator, backslash or slash
// alike.
TEST(VideoFilePaths, WindowsPathsAreAbsoluteAndNamesFollowTheLastSeparator)
{
    EXPECT_TRUE(IsAbsoluteVideoPath(L"D:\\rec\\a.mp4"));
    EXPECT_TRUE(IsAbsoluteVideoPath(L"\\\\host\\s\\a.mp4"));
    EXPECT_TRUE(IsAbsoluteVideoPath(L"/home/a.mp4"));
    EXPECT_FALSE(IsAbsoluteVideoPath(L"rec\\a.mp4"));
    EXPECT_FALSE(IsAbsoluteVideoPath(L"1:a.mp4"));
    EXPECT_FALSE(IsAbsoluteVideoPath(L""));
    EXPECT_EQ(BareVideoFileName(L"D:\\rec/x\\a.mp4"), L"a.mp4");
    EXPECT_EQ(BareVideoFileName(L"a.mp4"), L"a.mp4");
}

} // namespace
