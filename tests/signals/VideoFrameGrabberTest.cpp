// The frame grabber against an in-memory film: its states, which frame a
// target gets, failures, and a stop while the worker hangs.

#include "FakeVideoMedia.h"
#include "VideoRowSupport.h"

#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "signals/VideoFrameGrabber.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstring>
#include <thread>

using namespace testing_video;

namespace {

// Stamps count 100 ns ticks: at 25 frames a second, 10,000,000 / 25 = 400,000 ticks per frame.
constexpr std::int64_t kFrameStep = 400000; // 25 frames per second

// Polls every millisecond for up to ten seconds. The last call to done decides, so a condition met
// just at the deadline still counts.
template <typename Done>
bool WaitUntil(Done&& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// The index of the frame handed out, read from its colour.
int TakeFrameIndex(VideoFrameGrabber& grabber)
{
    // Returns -1 when no frame can be taken. Otherwise it returns the fake film's frame index,
    // read from bits 16 to 23 of the first pixel after the header, less 10.
    const BYTE* frame = nullptr;
    if (grabber.TakeFrame(&frame) != S_OK)
        return -1;
    std::uint32_t word = 0;
    std::memcpy(&word, frame + sizeof(plat::BITMAPINFOHEADER), 4);
    return int((word >> 16) & 0xFF) - 10;
}

// Installs the FakeMedia singleton before each test and uninstalls it after. media refers to that
// singleton, so tests add films to it and read its counters.
class VideoFrameGrabberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        FakeMedia::Get().Install();
    }
    void TearDown() override { FakeMedia::Get().Uninstall(); }

    FakeMedia& media = FakeMedia::Get();
};

// States run Idle, Opening, Ready, FrameReady and back to Ready on TakeFrame. A call in the wrong
// state gets MF_E_INVALIDREQUEST, and before any open the aspect is 1.333.
TEST_F(VideoFrameGrabberTest, StatesRunFromOpeningToAFrameAndBack)
{
    media.AddFilm(L"a.mp4", EvenFilm(50, kFrameStep));
    VideoFrameGrabber grabber;
    const BYTE* frame = nullptr;
    EXPECT_EQ(grabber.GetState(), VideoFrameGrabber::Idle);
    EXPECT_EQ(grabber.RequestFrame(0, false, 0), plat::MF_E_INVALIDREQUEST);
    EXPECT_EQ(grabber.TakeFrame(&frame), plat::MF_E_INVALIDREQUEST);
    EXPECT_DOUBLE_EQ(grabber.GetAspectRatio(), 1.333);

    // Holding openGate keeps the fake open from finishing, so the Opening state can be seen and a
    // second Open or a request is refused; Set lets the open end.
    media.openGate.Reset();
    ASSERT_EQ(grabber.Open(L"/films/a.mp4"), S_OK);
    EXPECT_EQ(grabber.GetState(), VideoFrameGrabber::Opening);
    EXPECT_EQ(grabber.Open(L"/films/a.mp4"), plat::MF_E_INVALIDREQUEST);
    EXPECT_EQ(grabber.RequestFrame(0, false, 0), plat::MF_E_INVALIDREQUEST);
    media.openGate.Set();
    ASSERT_TRUE(Settled(grabber));
    EXPECT_EQ(grabber.GetState(), VideoFrameGrabber::Ready);
    EXPECT_NEAR(grabber.GetAspectRatio(), 40.0 / 30.0, 1e-12);

    ASSERT_EQ(grabber.RequestFrame(7 * kFrameStep, false, 0), S_OK);
    ASSERT_TRUE(Settled(grabber));
    ASSERT_EQ(grabber.GetState(), VideoFrameGrabber::FrameReady);
    // A null out pointer gets E_POINTER and leaves the frame waiting, as the next TakeFrame shows.
    EXPECT_EQ(grabber.TakeFrame(nullptr), plat::E_POINTER);
    ASSERT_EQ(grabber.TakeFrame(&frame), S_OK);
    EXPECT_EQ(grabber.GetState(), VideoFrameGrabber::Ready);
    plat::BITMAPINFOHEADER header;
    std::memcpy(&header, frame, sizeof header);
    // A 40-byte header for a 40 by 30 frame of 32-bit pixels; the negative height marks top-down
    // rows.
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 40);
    EXPECT_EQ(header.biHeight, -30); // rows top-down
    EXPECT_EQ(header.biBitCount, 32);
    EXPECT_EQ(header.biCompression, plat::BI_RGB);

    // A frame ready may be replaced by a new request.
    ASSERT_EQ(grabber.RequestFrame(kFrameStep, false, 0), S_OK);
    ASSERT_TRUE(Settled(grabber));
    // The frame for one step is never taken, and the one handed out after the second request is
    // frame 2.
    ASSERT_EQ(grabber.RequestFrame(2 * kFrameStep, false, 0), S_OK);
    ASSERT_TRUE(Settled(grabber));
    EXPECT_EQ(TakeFrameIndex(grabber), 2);
}

TEST_F(VideoFrameGrabberTest, TheFrameIsTheFirstAtOrAfterTheTargetDecodedFromTheKeyFrame)
{
    // The film's first stamp is 2,000,000 ticks (0.2 s), and every tenth frame is a key frame.
    FakeFilm film = EvenFilm(50, kFrameStep, 2000000); // the first frame at 0.2 s
    film.keyFrameEvery = 10;
    media.AddFilm(L"a.mp4", film);
    VideoFrameGrabber grabber;
    ASSERT_EQ(grabber.Open(L"a.mp4"), S_OK);
    ASSERT_TRUE(Settled(grabber));
    struct Case {
        std::int64_t time;
        bool relative;
        std::int64_t base;
        int frame;
    } cases[] = {
        {2000000 + 12 * kFrameStep, false, 0, 12},       // on a stamp
        {2000000 + 12 * kFrameStep + 1, false, 0, 13},   // just after it
        {0, false, 0, 0},                                // before the first frame
        {1015000000, true, 1000000000, 38},              // 101.5 s where 100 s is the first frame: 0.2 + 1.5 s
        {1000000000, true, 1000000000, 0},
        {2000000 + 49 * kFrameStep, false, 0, 49},       // the last frame
        {2000000 + 80 * kFrameStep, false, 0, 49},       // beyond the end: the last frame
    };
    // In the relative case, 1,015,000,000 − 1,000,000,000 = 15,000,000 ticks past the first frame
    // gives a target of 17,000,000. Then (17,000,000 − 2,000,000) / 400,000 = 37.5, so the first
    // frame at or after it is 38.
    for (const Case& c : cases) {
        // With key frames at 0, 10, …, 40, frame 49 is ten reads from key frame 40. The bound of
        // 11 allows one read more, where decoding from the start would need up to 50.
        const int readBefore = media.framesRead;
        ASSERT_EQ(grabber.RequestFrame(c.time, c.relative, c.base), S_OK);
        ASSERT_TRUE(Settled(grabber));
        EXPECT_EQ(TakeFrameIndex(grabber), c.frame) << c.time;
        // From the key frame at or before the target, never from the start.
        EXPECT_LE(media.framesRead - readBefore, 11) << c.time;
    }
    // All seven requests were served from a single open.
    EXPECT_EQ(media.opens, 1);
}

// From frame 10 on, each film's frames fail, either with a decoding error or by coming short of
// their size, and the target is frame 12.
TEST_F(VideoFrameGrabberTest, AFailedGrabIsAnsweredAtOnceWhenAskedAgain)
{
    struct Case {
        const char* what;
        FakeFilm film;
        std::int64_t target;
    };
    FakeFilm broken = EvenFilm(20, kFrameStep);
    broken.failFrom = 10;
    FakeFilm shortFrames = EvenFilm(20, kFrameStep);
    shortFrames.shortFrom = 10;
    const Case cases[] = {
        {"decoding error", broken, 12 * kFrameStep},
        {"frame short of its size", shortFrames, 12 * kFrameStep},
    };
    for (const Case& c : cases) {
        media.AddFilm(L"a.mp4", c.film);
        VideoFrameGrabber grabber;
        ASSERT_EQ(grabber.Open(L"a.mp4"), S_OK);
        ASSERT_TRUE(Settled(grabber));
        ASSERT_EQ(grabber.RequestFrame(c.target, false, 0), S_OK) << c.what;
        ASSERT_TRUE(Settled(grabber));
        EXPECT_EQ(grabber.GetState(), VideoFrameGrabber::Ready) << c.what;
        const std::size_t seeks = media.seeks.size();
        // Asking again for the target that failed gets a negative result at once: the state stays
        // Ready and no seek is added.
        EXPECT_LT(grabber.RequestFrame(c.target, false, 0), 0) << c.what;
        EXPECT_EQ(grabber.GetState(), VideoFrameGrabber::Ready) << c.what;
        EXPECT_EQ(media.seeks.size(), seeks) << c.what;
        // Other frames still come.
        ASSERT_EQ(grabber.RequestFrame(3 * kFrameStep, false, 0), S_OK) << c.what;
        ASSERT_TRUE(Settled(grabber));
        EXPECT_EQ(TakeFrameIndex(grabber), 3) << c.what;
    }
}

// Open answers S_OK even for a missing or empty path; the failure shows only once the grabber
// settles, as the Idle state.
TEST_F(VideoFrameGrabberTest, OpensThatFailLeaveItIdleAndAspectsStaySensible)
{
    media.AddFilm(L"a.mp4", EvenFilm(5, kFrameStep));
    for (const wchar_t* path : {L"missing.mp4", L""}) {
        VideoFrameGrabber grabber;
        ASSERT_EQ(grabber.Open(path), S_OK);
        ASSERT_TRUE(Settled(grabber));
        EXPECT_EQ(grabber.GetState(), VideoFrameGrabber::Idle);
        EXPECT_EQ(grabber.RequestFrame(0, false, 0), plat::MF_E_INVALIDREQUEST);
    }
    // A negative height counts by its size and a pixel aspect of 2:1 doubles the width. A zero
    // height or numerator falls back to 1.333, and a zero denominator treats pixels as square.
    struct Case {
        std::int32_t width, height;
        std::uint32_t numerator, denominator;
        double aspect;
    } cases[] = {
        {40, -30, 1, 1, 40.0 / 30.0}, // a top-down size
        {40, 30, 2, 1, 80.0 / 30.0},  // wide pixels
        {40, 0, 1, 1, 1.333},         // no height
        {40, 30, 0, 1, 1.333},        // a zero pixel aspect
        {40, 30, 1, 0, 40.0 / 30.0},  // no denominator: pixels taken as square
    };
    for (const Case& c : cases) {
        FakeFilm film = EvenFilm(5, kFrameStep);
        film.width = c.width;
        film.height = c.height;
        film.aspectNumerator = c.numerator;
        film.aspectDenominator = c.denominator;
        media.AddFilm(L"b.mp4", film);
        VideoFrameGrabber grabber;
        ASSERT_EQ(grabber.Open(L"b.mp4"), S_OK);
        ASSERT_TRUE(Settled(grabber));
        EXPECT_NEAR(grabber.GetAspectRatio(), c.aspect, 1e-12) << c.width << "x" << c.height;
    }
}

TEST_F(VideoFrameGrabberTest, AStopLeavesAHangingWorkerItsStateUntilItEnds)
{
    media.AddFilm(L"a.mp4", EvenFilm(5, kFrameStep));
    media.openGate.Reset();
    auto grabber = std::make_unique<VideoFrameGrabber>(50);
    ASSERT_EQ(grabber->Open(L"a.mp4"), S_OK);
    // Waiting for opens == 1 makes sure the worker is inside the held open before the grabber is
    // destroyed.
    ASSERT_TRUE(WaitUntil([&] { return media.opens == 1; }));
    EXPECT_TRUE(grabber->IsWorkerRunning());
    // The grabber goes while its worker still opens the file, after the
    // stop's wait and not later.
    const auto before = std::chrono::steady_clock::now();
    grabber.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    // openEnds still at 0 shows the destructor returned while the open was held.
    EXPECT_EQ(media.openEnds, 0);
    media.openGate.Set();
    // The worker finishes the open into the state it kept, then ends and
    // frees the reader on its own thread.
    EXPECT_TRUE(WaitUntil([&] { return media.openEnds == 1 && media.readersAlive == 0; }));
}

TEST_F(VideoFrameGrabberTest, AStopEndsAnIdleWorkerAndFreesItsReader)
{
    media.AddFilm(L"a.mp4", EvenFilm(5, kFrameStep));
    {
        VideoFrameGrabber grabber;
        ASSERT_EQ(grabber.Open(L"a.mp4"), S_OK);
        ASSERT_TRUE(Settled(grabber));
        EXPECT_EQ(media.readersAlive, 1);
    }
    // readersAlive is checked right after the grabber's scope, with no wait, so the reader is
    // already freed when the destructor returns.
    EXPECT_EQ(media.readersAlive, 0);
}

} // namespace
