// The video player's states against a session that only records what it is
// told; the test plays the session's events.

#include "PumpUntil.h"

#include "kelvora-app/toolboxes/video/CVideoPlayer.h"
#include "kelvora-app/toolboxes/video/CVideoStatic.h"
#include "platform/MessageLoop.h"
#include "platform/SystemLibrary.h"
#include "platform/VideoMedia.h"
#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using plat::MediaEvent;

#include "FakePlaybackSession.h"

using namespace video_test;

namespace {

// Events handed straight to HandleEvent as if the session had sent them: the presentation ready, a
// scrub sample shown, and the end reached.
const MediaEvent kReady{plat::MESessionTopologyStatus, S_OK, plat::MF_TOPOSTATUS_READY};
const MediaEvent kScrubDone{plat::MESessionScrubSampleComplete};
const MediaEvent kEnd{plat::MEEndOfPresentation};

class VideoPlayerTest : public ::testing::Test {
protected:
    // The fake sessions are installed before the player exists, so the session it opens is one
    // whose calls the tests read back.
    void SetUp() override
    {
        plat::InitUi();
        InstallFakeSessions();
        ASSERT_EQ(CVideoPlayer::CreateInstance(nullptr, nullptr, &player), S_OK);
    }
    void TearDown() override
    {
        player.reset();
        UninstallFakeSessions();
    }

    // Opened and shown at the start: Scrubbed.
    void OpenToStill()
    {
        ASSERT_EQ(player->Open(L"a.mp4"), S_OK);
        player->HandleEvent(kReady);
        player->HandleEvent(kScrubDone);
        ASSERT_EQ(player->GetState(), VideoPlayerState::Scrubbed);
        // Clearing the record leaves each test only the calls made after the still frame.
        Session().calls.clear();
    }
    // Both dereference FakeSession::last, so they belong after an Open; SessionCalls returns a
    // copy so it can be compared whole.
    FakeSession& Session() { return *FakeSession::last; }
    std::vector<std::string> SessionCalls() const { return FakeSession::last->calls; }

    std::unique_ptr<CVideoPlayer> player;
};

using Calls = std::vector<std::string>;

TEST_F(VideoPlayerTest, OnlyTheLastSeekWhileOpeningCounts)
{
    ASSERT_EQ(player->Open(L"a.mp4"), S_OK);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Opening);
    // While opening, a seek returns 1 and is only kept, and each seek replaces the one before.
    // Once ready, the session is told rate 0 and start 20000000, never 10000000.
    EXPECT_EQ(player->Seek(10000000, false, 0), 1);
    EXPECT_EQ(player->Seek(20000000, false, 0), 1);
    EXPECT_FALSE(player->HasVideoDisplay());
    player->HandleEvent(kReady);
    EXPECT_TRUE(player->HasVideoDisplay());
    EXPECT_EQ(player->GetState(), VideoPlayerState::Scrubbing);
    EXPECT_EQ(SessionCalls(), (Calls{"open", "rate 0", "start 20000000"}));
}

TEST_F(VideoPlayerTest, PlayWhileOpeningWaitsForThePresentationAndPauseCancelsIt)
{
    ASSERT_EQ(player->Open(L"a.mp4"), S_OK);
    // Play while opening also returns 1 and waits for the ready event. In the second open, a Pause
    // before ready turns it back into a scrub at rate 0.
    EXPECT_EQ(player->Play(), 1);
    player->HandleEvent(kReady);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Playing);
    EXPECT_EQ(SessionCalls(), (Calls{"open", "rate 1", "start 0"}));

    ASSERT_EQ(player->Open(L"b.mp4"), S_OK);
    EXPECT_EQ(player->Play(), 1);
    EXPECT_EQ(player->Pause(), 1);
    player->HandleEvent(kReady);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Scrubbing);
    EXPECT_EQ(SessionCalls(), (Calls{"open", "rate 0", "start 0"}));
}

TEST_F(VideoPlayerTest, ASeekDuringAScrubRunsWhenTheScrubCompletes)
{
    ASSERT_EQ(player->Open(L"a.mp4"), S_OK);
    player->HandleEvent(kReady);
    Session().calls.clear();
    // During a scrub, seeks return 1 and reach the session only when the scrub completes. The
    // state stays Scrubbing until the scrub they start completes too.
    EXPECT_EQ(player->Seek(5000000, false, 0), 1);
    EXPECT_EQ(player->Seek(6000000, false, 0), 1);
    EXPECT_TRUE(SessionCalls().empty());
    player->HandleEvent(kScrubDone);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Scrubbing);
    EXPECT_EQ(SessionCalls(), (Calls{"rate 0", "start 6000000"}));
    player->HandleEvent(kScrubDone);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Scrubbed);
}

TEST_F(VideoPlayerTest, ASeekInAStillFrameIsRefusedUntilPaused)
{
    OpenToStill();
    // A still frame refuses a seek with MF_E_INVALIDREQUEST; after Pause the same seek is accepted
    // and starts a scrub.
    EXPECT_EQ(player->Seek(1000000, false, 0), plat::MF_E_INVALIDREQUEST);
    EXPECT_EQ(player->Pause(), S_OK);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Paused);
    EXPECT_EQ(player->Seek(1000000, false, 0), S_OK);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Scrubbing);
    EXPECT_EQ(SessionCalls(), (Calls{"pause", "rate 0", "start 1000000"}));

    // Playing from a still frame pauses first; a seek while playing plays on.
    player->HandleEvent(kScrubDone);
    Session().calls.clear();
    EXPECT_EQ(player->Play(), S_OK);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Playing);
    EXPECT_EQ(player->Seek(3000000, false, 0), S_OK);
    // Play from the still frame gives rate 1 and start here. A seek while playing keeps rate 1
    // instead of scrubbing, and the end of the presentation leaves the player Ready.
    EXPECT_EQ(SessionCalls(), (Calls{"pause", "rate 1", "start here", "rate 1", "start 3000000"}));
    player->HandleEvent(kEnd);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Ready);
}

// Starts are clamped to 0 through 42000000: -5 becomes 0 and 90000000 becomes the end. The extreme
// mapped positions with small offsets land on the same two bounds. For example, 1015000000 less
// the offset 1000000000 is 15000000, and adding the 2000000 first stamp gives 17000000.
TEST_F(VideoPlayerTest, PositionsAreMappedAndClampedToTheFilm)
{
    // The film lasts 4 s, its first frame stamped 0.2 s: 4.2 s in all.
    struct Case {
        // Position in the session's 100 ns units. When mapped, it lies on the trace's line, and
        // offset is where the film's first frame stands on that line.
        std::int64_t position;
        bool mapped;
        std::int64_t offset;
        std::string start;
    } cases[] = {
        {10000000, false, 0, "start 10000000"},
        {-5, false, 0, "start 0"},
        {90000000, false, 0, "start 42000000"},
        // 101.5 s on a line where the first frame is 100 s: 1.5 s after it.
        {1015000000, true, 1000000000, "start 17000000"},
        {INT64_MAX, true, -5, "start 42000000"},
        {INT64_MIN, true, 5, "start 0"},
    };
    OpenToStill();
    player->Pause();
    for (const Case& c : cases) {
        // Each pass ends the scrub of the case before and pauses again, since a seek would be
        // refused in the still frame.
        player->HandleEvent(kScrubDone);
        player->Pause();
        Session().calls.clear();
        EXPECT_EQ(player->Seek(c.position, c.mapped, c.offset), S_OK) << c.position;
        EXPECT_EQ(SessionCalls(), (Calls{"rate 0", c.start})) << c.position;
    }
    std::int64_t position = 0;
    // The reverse mapping: 17000000 less the 2000000 first stamp is 15000000, and adding the
    // offset 1000000000 gives 1015000000.
    Session().time = 17000000;
    ASSERT_EQ(player->GetPosition(&position, true, 1000000000), S_OK);
    EXPECT_EQ(position, 1015000000);
}

TEST_F(VideoPlayerTest, AnEndDuringAScrubIsAStillFrame)
{
    CVideoStatic window;
    ASSERT_TRUE(window.Create(nullptr, 0, RECT{0, 0, 160, 120}, 0));
    CVideoPlayer* shown = window.GetPlayer();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->Open(L"a.mp4"), S_OK);
    FakeSession& session = Session();
    // Events reach the window as posted messages.
    session.callback->Invoke(kReady);
    ASSERT_TRUE(app_test::PumpUntil([&] { return shown->GetState() == VideoPlayerState::Scrubbing; }));
    session.calls.clear();
    session.callback->Invoke(kEnd);
    // The session is paused inside Invoke, before any message is pumped, while the still-frame
    // state follows only after pumping.
    EXPECT_EQ(session.calls, (Calls{"pause"}));
    ASSERT_TRUE(app_test::PumpUntil([&] { return shown->GetState() == VideoPlayerState::Scrubbed; }));
    window.DestroyWindow();
    EXPECT_EQ(window.GetPlayer(), nullptr);
}

TEST_F(VideoPlayerTest, FailuresEndClosedOrFailed)
{
    // A presentation without a picture fails on ready; the flag is set back before the next Open.
    FakeSession::withPicture = false;
    ASSERT_EQ(player->Open(L"sound-only.mp4"), S_OK);
    player->HandleEvent(kReady);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Failed);
    EXPECT_FALSE(player->HasVideoDisplay());
    EXPECT_EQ(player->Play(), plat::MF_E_INVALIDREQUEST);
    EXPECT_EQ(player->Seek(0, false, 0), plat::MF_E_INVALIDREQUEST);

    // A failed event status changes nothing.
    FakeSession::withPicture = true;
    ASSERT_EQ(player->Open(L"a.mp4"), S_OK);
    // HandleEvent passes on the failed status as a negative result, and the player stays Opening.
    EXPECT_LT(player->HandleEvent(MediaEvent{plat::MESessionTopologyStatus, E_FAIL, plat::MF_TOPOSTATUS_READY}), 0);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Opening);

    EXPECT_LT(player->Open(L""), 0);
    EXPECT_EQ(player->GetState(), VideoPlayerState::Closed);
    std::int64_t position = 7;
    // A refused GetPosition leaves the caller's value at 7.
    EXPECT_EQ(player->GetPosition(&position, false, 0), plat::MF_E_INVALIDREQUEST);
    EXPECT_EQ(position, 7);
}

TEST_F(VideoPlayerTest, ACloseThatIsNeverReportedEndsAfterItsWait)
{
    // With the close never reported, Close still returns S_OK and reaches Closed, but only after
    // waiting at least 900 ms.
    FakeSession::reportsClose = false;
    ASSERT_EQ(player->Open(L"a.mp4"), S_OK);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(player->Close(), S_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
    EXPECT_EQ(player->GetState(), VideoPlayerState::Closed);
}

TEST(VideoPlayerWithoutMedia, NoPlayerIsMade)
{
    plat::InitUi();
    GraphEx_Exit();
    // Unregistering mf.dll between GraphEx_Exit and GraphEx_Init leaves no media layer, so
    // creation fails with E_FAIL and leaves the pointer null.
    plat::UnregisterSystemLibrary(L"mf.dll");
    GraphEx_Init();
    std::unique_ptr<CVideoPlayer> player;
    EXPECT_EQ(CVideoPlayer::CreateInstance(nullptr, nullptr, &player), E_FAIL);
    EXPECT_EQ(player, nullptr);
    // A null out-pointer is refused with E_POINTER.
    EXPECT_EQ(CVideoPlayer::CreateInstance(nullptr, nullptr, nullptr), plat::E_POINTER);
    GraphEx_Exit();
    // The registered libraries are reset for the tests that follow.
    plat::ResetSystemLibraries();
}

} // namespace
