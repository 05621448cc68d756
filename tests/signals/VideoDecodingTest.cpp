// Frames decoded by the media layer from a film made by tools/make-test-video,
// whose frames carry their numbers as black and white blocks.

#include "RenderTestSupport.h"
#include "VideoRowSupport.h"

#include "platform/MessageLoop.h"
#include "platform/SystemLibrary.h"
#include "platform/VideoMedia.h"
#include "signals/VideoFrameGrabber.h"
#include "signals/plugins/CVideoGraph.h"
#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include "TestPaths.h"
#include "../core/ScratchDir.h"

using namespace testing_video;
namespace fs = std::filesystem;

namespace {

constexpr int kFilmWidth = 320;
constexpr int kFilmHeight = 240;

// The number drawn into a frame: ten 32-pixel blocks along the bottom edge,
// bit 0 on the left, white for 1.
template <typename RedAt>
int FrameNumber(RedAt&& redAt)
{
    int number = 0;
    for (int bit = 0; bit < 10; ++bit)
        if (redAt(bit * 32 + 16, 224) > 128)
            number |= 1 << bit;
    return number;
}

// Made once per build; processes that run at the same time each write their
// own file and move it into place.
fs::path TestFilm()
{
    const fs::path film = fs::path(kvtest::BuildDir()) / "test-video" / "count-4s.mp4";
    if (fs::exists(film))
        return film;
    fs::create_directories(film.parent_path());
    const fs::path part = film.parent_path() / ("part-" + std::to_string(getpid()) + ".mp4");
    const std::string command = std::string("\"") + kvtest::SourceDir() + "/tools/make-test-video\" \"" +
                                part.string() + "\" 4 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    fs::rename(part, film);
    return film;
}

class VideoDecodingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        plat::ResetSystemLibraries();
        GraphEx_Init();
        if (!IsMediaFoundationAvailable())
            GTEST_SKIP() << plat::GetVideoBackendProblem();
        film = TestFilm();
        if (film.empty())
            GTEST_SKIP() << "tools/make-test-video could not write a film (is ffmpeg installed?)";
    }
    void TearDown() override { GraphEx_Exit(); }

    fs::path film;
};

TEST_F(VideoDecodingTest, TheGrabberGivesTheFirstFrameAtOrAfterTheTarget)
{
    VideoFrameGrabber grabber;
    ASSERT_EQ(grabber.Open(film.wstring()), S_OK);
    ASSERT_TRUE(Settled(grabber));
    ASSERT_EQ(grabber.GetState(), VideoFrameGrabber::Ready);
    EXPECT_NEAR(grabber.GetAspectRatio(), 4.0 / 3.0, 1e-9);
    struct Case {
        std::int64_t time;
        bool relative;
        std::int64_t base;
        int frame;
    } cases[] = {
        {15200000, false, 0, 38},               // on the stamp of frame 38
        {15300000, false, 0, 39},               // between 38 and 39
        {0, false, 0, 0},
        {1015000000, true, 1000000000, 38},     // 101.5 s where the film starts at 100 s: 1.5 s in
        {1010000000, true, 1000000000, 25},
        {39600000, false, 0, 99},               // the last frame
        {20200000, false, 0, 51},               // and back again
        {10000000, false, 0, 25},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(grabber.RequestFrame(c.time, c.relative, c.base), S_OK) << c.time;
        ASSERT_TRUE(Settled(grabber));
        const BYTE* frame = nullptr;
        ASSERT_EQ(grabber.TakeFrame(&frame), S_OK) << c.time;
        plat::BITMAPINFOHEADER header;
        std::memcpy(&header, frame, sizeof header);
        ASSERT_EQ(header.biWidth, kFilmWidth);
        ASSERT_EQ(header.biHeight, -kFilmHeight);
        const BYTE* pixels = frame + sizeof header;
        const int number = FrameNumber([&](int x, int y) { return pixels[(y * kFilmWidth + x) * 4 + 2]; });
        EXPECT_EQ(number, c.frame) << c.time;
    }
    // Past the end of the film there is no frame; the grabber is ready again.
    ASSERT_EQ(grabber.RequestFrame(90000000, false, 0), S_OK);
    ASSERT_TRUE(Settled(grabber));
    EXPECT_EQ(grabber.GetState(), VideoFrameGrabber::Ready);
    ASSERT_EQ(grabber.RequestFrame(5000000, false, 0), S_OK);
    ASSERT_TRUE(Settled(grabber));
    EXPECT_EQ(grabber.GetState(), VideoFrameGrabber::FrameReady);
}

TEST_F(VideoDecodingTest, TheRowShowsTheFramesOfItsSamples)
{
    const fs::path folder = MakeScratchDir("video-row");
    fs::copy_file(film, folder / "row.mp4");
    const std::wstring trace = (folder / "run.kvtrace").wstring();
    const std::string list = "<VideoFileList><File firstFrameTime=\"100.0\">row.mp4</File></VideoFileList>";
    plugins::CVideoGraph plugin;
    plat::Bitmap bitmap = testing_render::WhiteBitmap(1000, 150);
    plat::DC dc(bitmap);
    VideoChunk chunk;
    // A sample each second, 100 pixels per second: thumbnails at 0, 200, 400
    // and 600, the samples between them under the thumbnails.
    for (int i = 0; i < 8; ++i)
        chunk.Add(std::int64_t(i) * 1000000000, 1, 100.0 + 0.52 * i);
    const RECT row{0, 0, 1000, 150};
    const RowRun run = DrawVideoRow(plugin, dc, row, chunk, 1e-7, list, trace);
    ASSERT_TRUE(run.finished);
    const fs::path picture = kvtest::PicturePath("video_row.png");
    bitmap.SaveAsPng(picture);
    // Each thumbnail (192 × 144, the picture in its inner 184 × 136) shows
    // the number of its sample's frame: 0.52 s × i is frame 13 × i.
    const double sx = 184.0 / kFilmWidth;
    const double sy = 136.0 / kFilmHeight;
    for (int i : {0, 2, 4, 6}) {
        const int left = i * 100;
        const int number = FrameNumber([&](int x, int y) {
            return GetRValue(bitmap.GetPixel(left + 4 + int(x * sx), 4 + int(y * sy)));
        });
        EXPECT_EQ(number, 13 * i) << "thumbnail at " << left << " in " << picture;
    }
}

} // namespace
