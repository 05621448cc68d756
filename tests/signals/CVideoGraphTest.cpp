// The VIDEO row: triangles, thumbnails where there is room, answers while
// the grabber works, and rows whose files or times name no frame.

#include "FakeVideoMedia.h"
#include "RenderTestSupport.h"
#include "VideoRowSupport.h"

#include "core/CXmlArchive.h"
#include "platform/MessageLoop.h"
#include "signals/plugins/CVideoGraph.h"
#include "ui/CIntProperty.h"
#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace testing_video;
using namespace testing_render;
using plugins::CVideoGraph;

namespace {

// Times are given in units where one second is 1e9; with kScale this gives 1e9 × 1e-7 = 100 pixels
// per second.
constexpr std::int64_t kSecond = 1000000000;
constexpr std::int64_t kFrameStep = 400000; // 25 frames per second, in 100 ns
// 100 pixels per second.
constexpr double kScale = 1e-7;
// The row is 400 wide and 150 high; the triangles sit at its bottom edge.
const RECT kRow{0, 0, 400, 150};
// Thumbnails are 144 high and, at 4:3, 192 wide.
constexpr int kThumbWidth = 192;
const std::string kOneFile = "<VideoFileList><File>a.mp4</File></VideoFileList>";

// Samples a pixel 2 right of x and 4 above the row bottom, which is black where a triangle was
// drawn.
bool IsTriangleAt(const plat::Bitmap& bitmap, int x) { return bitmap.GetPixel(x + 2, kRow.bottom - 4) == 0; }
bool IsFrameAt(const plat::Bitmap& bitmap, int x, int frame)
{
    // Samples the thumbnail's centre column at y 72, the middle of its 144 rows; FrameColour gives
    // each frame its own colour.
    return bitmap.GetPixel(x + kThumbWidth / 2, 72) == FrameColour(frame);
}

// Each test runs against fake media holding "a.mp4": 100 frames, one every 0.04 s. The fake is
// removed again in TearDown.
class VideoRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        media.Install();
        media.AddFilm(L"a.mp4", EvenFilm(100, kFrameStep));
    }
    void TearDown() override { media.Uninstall(); }

    RowRun Draw(CVideoGraph& plugin, const VideoChunk& chunk, const std::string& list = kOneFile,
                std::int64_t originTime = 0)
    {
        // Draws into the fixture's bitmap; originTime is the time placed at x 0.
        plat::DC dc(bitmap);
        return DrawVideoRow(plugin, dc, kRow, chunk, kScale, list, L"/recordings/run.kvtrace", originTime);
    }
    std::vector<std::int64_t> Seeks()
    {
        // The seek list is copied while media.lock is held, so the copy matches what the media has
        // recorded so far.
        std::lock_guard guard(media.lock);
        return media.seeks;
    }

    FakeMedia& media = FakeMedia::Get();
    plat::Bitmap bitmap = WhiteBitmap(400, 150);
};

TEST_F(VideoRowTest, ThumbnailsGoWhereThereIsRoomAndEverySampleGetsItsTriangle)
{
    CVideoGraph plugin;
    VideoChunk chunk;
    for (int i = 0; i < 4; ++i)
        chunk.Add(i * kSecond, 1, i * 0.4); // frames 0, 10, 20, 30 at x 0, 100, 200, 300
    const RowRun run = Draw(plugin, chunk);
    ASSERT_TRUE(run.finished);
    // Waits while the file opens and the frames are grabbed, then the chunk
    // and the closing call.
    EXPECT_EQ(run.answers.front(), 0);
    // The last two answers are 1 and 3; answer 0 before them means the row was waiting on the
    // grabber.
    EXPECT_EQ(std::vector<int>(run.answers.end() - 2, run.answers.end()), (std::vector<int>{1, 3}));
    bitmap.SaveAsPng(OutputPath("video_row_fake.png"));

    for (int x : {0, 100, 200, 300})
        EXPECT_TRUE(IsTriangleAt(bitmap, x)) << x;
    // Column 50 lies between two triangles and stays white.
    EXPECT_EQ(bitmap.GetPixel(50, kRow.bottom - 3), kWhite);
    // The sample at 100 lies under the first thumbnail, the one at 300 less
    // than 4 pixels right of the second: triangles only, no frame asked for.
    EXPECT_TRUE(IsFrameAt(bitmap, 0, 0));
    EXPECT_TRUE(IsFrameAt(bitmap, 200, 20));
    // Only frames 0 and 20 were sought, at times 0 and 20 × 400000.
    EXPECT_EQ(Seeks(), (std::vector<std::int64_t>{0, 20 * kFrameStep}));
    // The bevel, outside in.
    const COLORREF bevel[] = {0x000000, 0x202020, 0x303030, 0x404040};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bitmap.GetPixel(200 + k, 60), bevel[k]) << k;
        EXPECT_EQ(bitmap.GetPixel(200 + kThumbWidth - 1 - k, 60), bevel[k]) << k;
        // The bevel is also checked on the left and right edges of the thumbnail at x 200 and on
        // its bottom edge, rows 143 to 140.
        EXPECT_EQ(bitmap.GetPixel(300, 143 - k), bevel[k]) << k;
    }
    EXPECT_EQ(bitmap.GetPixel(250, 144), kWhite); // below the thumbnail, between triangles
    // All four samples share one open of the file.
    EXPECT_EQ(media.opens, 1);
}

TEST_F(VideoRowTest, AnswersForEmptyAndFarRightChunks)
{
    CVideoGraph plugin;
    const RowRun empty = Draw(plugin, VideoChunk());
    // An empty chunk gets only the closing answer.
    EXPECT_EQ(empty.answers, std::vector<int>{3});

    VideoChunk right;
    right.Add(5 * kSecond, 1, 0.0);
    right.Add(6 * kSecond, 1, 0.4);
    // Samples at 5 s and 6 s fall at x 500 and 600, past the row's width of 400: nothing is drawn
    // and no file is opened.
    const RowRun run = Draw(plugin, right);
    EXPECT_EQ(run.answers, (std::vector<int>{1, 3}));
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 400, 150), 0);
    EXPECT_EQ(media.opens, 0);
}

TEST_F(VideoRowTest, OfSamplesOnOneColumnTheLastWithAValueIsDrawn)
{
    CVideoGraph plugin;
    VideoChunk chunk;
    chunk.Add(0, 1, 0.0);
    // Both samples fall in column 0. The gap at x 0.3 has no value, so frame 10 from 0.4 s is the
    // one shown.
    chunk.Add(2000000, 1, 0.4); // x 0.2: still column 0
    chunk.AddGap(3000000);
    ASSERT_TRUE(Draw(plugin, chunk).finished);
    EXPECT_EQ(Seeks(), std::vector<std::int64_t>{10 * kFrameStep});
    EXPECT_TRUE(IsFrameAt(bitmap, 0, 10));
    EXPECT_TRUE(IsTriangleAt(bitmap, 0));
}

TEST_F(VideoRowTest, AThumbnailMayStartLeftOfTheRow)
{
    CVideoGraph plugin;
    VideoChunk chunk;
    chunk.Add(kSecond / 2, 1, 0.4); // x −50 with the origin at 1 s
    // With the origin at 1 s, the thumbnail spans x -50 to 141. Pixel 10 is inside it, and pixel
    // 144 lies past its right edge.
    ASSERT_TRUE(Draw(plugin, chunk, kOneFile, kSecond).finished);
    EXPECT_EQ(bitmap.GetPixel(10, 72), FrameColour(10));
    EXPECT_EQ(bitmap.GetPixel(kThumbWidth - 50 + 2, 72), kWhite);
}

TEST_F(VideoRowTest, FramesThatCannotBeHadLeaveTrianglesAndTheRowFinishes)
{
    FakeFilm broken = EvenFilm(100, kFrameStep);
    // failFrom 0 makes every grab from this film fail.
    broken.failFrom = 0;
    media.AddFilm(L"broken.mp4", broken);
    FakeFilm tall = EvenFilm(100, kFrameStep);
    // A negative height, as a top-down frame size, still gives a thumbnail, the last case below.
    tall.height = -30;
    media.AddFilm(L"b.mp4", tall);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::string list;
        std::uint16_t file;
        double seconds;
        bool thumbnail;
    } cases[] = {
        {"a grab that fails", "<VideoFileList><File>broken.mp4</File></VideoFileList>", 1, 0.4, false},
        {"no such file number", kOneFile, 2, 0.4, false},
        {"file number 0", kOneFile, 0, 0.4, false},
        {"a file being written", "<VideoFileList><File writing=\"\">a.mp4</File></VideoFileList>", 1, 0.4, false},
        {"no list", "", 1, 0.4, false},
        {"a missing file", "<VideoFileList><File>gone.mp4</File></VideoFileList>", 1, 0.4, false},
        {"NaN seconds", kOneFile, 1, nan, false},
        {"infinite seconds", kOneFile, 1, -inf, false},
        {"seconds beyond 64 bits", kOneFile, 1, 1e300, false},
        {"an infinite first-frame time", "<VideoFileList><File firstFrameTime=\"inf\">a.mp4</File></VideoFileList>",
         1, 0.4, false},
        {"a top-down frame size", "<VideoFileList><File>b.mp4</File></VideoFileList>", 1, 0.4, true},
    };
    for (const Case& c : cases) {
        bitmap.Fill(kWhite);
        CVideoGraph plugin;
        VideoChunk chunk;
        // Three samples at x 0, 100 and 300, all for the same file and time.
        chunk.Add(0, c.file, c.seconds);
        chunk.Add(kSecond, c.file, c.seconds);
        chunk.Add(3 * kSecond, c.file, c.seconds);
        const RowRun run = Draw(plugin, chunk, c.list);
        ASSERT_TRUE(run.finished) << c.what;
        for (int x : {0, 100, 300})
            EXPECT_TRUE(IsTriangleAt(bitmap, x)) << c.what << " " << x;
        EXPECT_EQ(IsFrameAt(bitmap, 0, 10), c.thumbnail) << c.what;
        // Pixel 150 is inside a 192-wide thumbnail at x 0, so it is white exactly when no
        // thumbnail was drawn.
        EXPECT_EQ(bitmap.GetPixel(150, 72) == kWhite, !c.thumbnail) << c.what;
    }
    // The failing frame was asked for once per sample and time, not again
    // and again.
    EXPECT_LE(media.framesRead, 200);
}

TEST_F(VideoRowTest, AFileNumberWithoutAFileStopsTheEarlierFilm)
{
    CVideoGraph plugin;
    VideoChunk chunk;
    chunk.Add(0, 1, 0.4);
    // The second sample's file number has no file in the list. It still gets a triangle, but no
    // thumbnail, and the grabber ends up idle.
    chunk.Add(2 * kSecond + kSecond / 2, 2, 0.8); // x 250, no second file in the list
    ASSERT_TRUE(Draw(plugin, chunk).finished);
    EXPECT_TRUE(IsFrameAt(bitmap, 0, 10));
    EXPECT_TRUE(IsTriangleAt(bitmap, 250));
    EXPECT_EQ(bitmap.GetPixel(250 + 60, 72), kWhite);
    EXPECT_EQ(plugin.GetGrabber().GetState(), VideoFrameGrabber::Idle);
}

TEST_F(VideoRowTest, ExtremeAspectRatiosDrawThumbnailsOfAtLeastOnePixel)
{
    // A film 1 × 10000 gives a thumbnail of one pixel, its outer bevel; one
    // 10000 × 1 runs past the row's right edge, the frame across it.
    FakeFilm narrow = EvenFilm(100, kFrameStep);
    narrow.width = 1;
    narrow.height = 10000;
    FakeFilm wide = EvenFilm(100, kFrameStep);
    wide.width = 10000;
    wide.height = 1;
    media.AddFilm(L"narrow.mp4", narrow);
    media.AddFilm(L"wide.mp4", wide);
    for (const char* film : {"narrow.mp4", "wide.mp4"}) {
        SCOPED_TRACE(film);
        bitmap = WhiteBitmap(400, 150);
        CVideoGraph plugin;
        VideoChunk chunk;
        chunk.Add(kSecond, 1, 0.4); // frame 10 at x 100
        ASSERT_TRUE(Draw(plugin, chunk, std::string("<VideoFileList><File>") + film + "</File></VideoFileList>")
                        .finished);
        EXPECT_TRUE(IsTriangleAt(bitmap, 100));
        // The thumbnail starts at x 100, so column 99 stays white.
        EXPECT_EQ(bitmap.GetPixel(99, 72), kWhite);
        if (std::string(film) == "narrow.mp4") {
            EXPECT_EQ(bitmap.GetPixel(100, 72), 0x000000u);
            // The narrow film's thumbnail is a single black bevel column at 100; nothing else is
            // drawn above the triangle band.
            EXPECT_EQ(CountOtherThan(bitmap, kWhite, 101, 0, 400, kRow.bottom - 6), 0);
        } else {
            EXPECT_EQ(bitmap.GetPixel(100, 72), 0x000000u);
            // The wide film's frame still shows at the row's last column.
            EXPECT_EQ(bitmap.GetPixel(399, 72), FrameColour(10));
        }
    }
}

TEST_F(VideoRowTest, WithoutMediaSupportOnlyTrianglesAreDrawn)
{
    media.Uninstall();
    // With the fake removed and this library unregistered, GraphEx_Init is run again so that Media
    // Foundation is reported unavailable.
    plat::UnregisterSystemLibrary(L"mfreadwrite.dll");
    GraphEx_Init();
    ASSERT_FALSE(IsMediaFoundationAvailable());
    CVideoGraph plugin;
    VideoChunk chunk;
    chunk.Add(0, 1, 0.0);
    chunk.Add(2 * kSecond, 1, 0.8);
    const RowRun run = Draw(plugin, chunk);
    // No answer 0: without media support the row never waits.
    EXPECT_EQ(run.answers, (std::vector<int>{1, 3}));
    EXPECT_TRUE(IsTriangleAt(bitmap, 0));
    EXPECT_TRUE(IsTriangleAt(bitmap, 200));
    EXPECT_EQ(bitmap.GetPixel(50, 72), kWhite);
    EXPECT_EQ(media.opens, 0);
}

TEST(VideoGraphSettings, HeightIsClampedAndSavedWithTheThumbnailSwitch)
{
    plat::InitUi();
    CVideoGraph plugin;
    EXPECT_EQ(plugin.GetHeightProperty()->GetValue(), 150);
    EXPECT_EQ(plugin.GetMinHeight(), 50);
    EXPECT_EQ(plugin.GetMaxHeight(), 400);
    std::wstring text;
    plugin.FormatValue(text, nullptr, 0, false, nullptr, nullptr);
    // With a null value the text is always "Frame".
    EXPECT_EQ(text, L"Frame");

    struct Case {
        const char* xml;
        std::int64_t height;
        unsigned errors;
    } cases[] = {{"<Height>1000</Height>", 400, 0}, {"<Height>10</Height>", 50, 0}, {"<Height>220</Height>", 220, 0},
                 {"<Thumbnails>0</Thumbnails>", 220, 1}};
    for (const Case& c : cases) {
        CXmlArchive reader = CXmlArchive::FromText(c.xml, true);
        plugin.LoadSettings(reader);
        EXPECT_EQ(plugin.GetHeightProperty()->GetValue(), c.height) << c.xml;
        EXPECT_EQ(reader.GetErrorCount(), c.errors) << c.xml;
    }
    CXmlArchive writer;
    plugin.SaveSettings(writer);
    const std::string saved = writer.GetOutput();
    EXPECT_NE(saved.find("<Height>220</Height>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Thumbnails>1</Thumbnails>"), std::string::npos) << saved;
}

} // namespace
