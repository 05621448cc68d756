// The Video tool box on the sample trace: its list, the files of the VIDEO
// samples, the frame at the red cursor and the cursor walk while playing,
// with a playback session that records what it is told.

#include "DocFrameStub.h"
#include "DocumentTestSupport.h"
#include "FakePlaybackSession.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"
#include "ViewHostStub.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/toolboxes/video/CVideoToolBox.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"
#include "platform/VideoMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include "TestPaths.h"

using namespace video_test;

namespace {

constexpr std::int64_t kSecond = 1000000000;

class Host : public app_test::ViewHostStub {
public:
    plat::Wnd* GetMainWindow() override { return mainWindow; }
    void UpdateToolBoxes(unsigned kind, const void* sender, bool) override
    {
        updates.push_back({kind, sender});
    }
    std::vector<std::pair<unsigned, const void*>> updates;
    plat::Wnd* mainWindow = nullptr;
};

// A document view that takes the keyboard.
class FocusView : public plat::Wnd, public CView {
public:
    void OnUpdate(CView*, LPARAM, void*) override {}
    CDocFrame* GetParentFrame() const override { return nullptr; }
};

class VideoToolBoxTest : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        plat::InitUi();
        InstallFakeSessions();
        trace = Path("sample.kvtrace");
        // Half a minute: the first film, the gap from 20 s and the second film from 25 s.
        ASSERT_TRUE(app_test::WriteSampleTrace(trace, "0.5"));
        ASSERT_TRUE(document->OnOpenDocument(trace.wstring()));
        // As the application's open does.
        document->SetPathName(trace.wstring(), false);
        documentHost.active = document.document.get();
        for (CSignal* signal : document->GetSignals())
            if (signal->IsVideo())
                video = signal;
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(box.Create(L"Video", nullptr, 3004, 0));
        box.MoveWindow(0, 0, 240, 300);
        box.ShowWindow(SW_SHOW);
        plat::PumpMessages();
    }
    void TearDown() override
    {
        box.DestroyWindow();
        UninstallFakeSessions();
        ProfileFolder::TearDown();
    }

    void SetRedCursor(double seconds)
    {
        CFlagList& flags = document->GetFlagList();
        if (CFlag* old = flags.FindFlag(L"R"))
            delete flags.RemoveFlag(old);
        flags.AddFlag(new CFlag(L"R", Start() + std::int64_t(seconds * kSecond), 0x0000FF, FlagKind::Flag, true,
                                L"(red cursor)"));
    }
    std::int64_t Start() { return document->GetStartTime(); }
    double RedCursorSeconds() { return double(box.GetRedCursorTime(false) - Start()) / kSecond; }
    FakeSession* Session() { return FakeSession::last; }
    // The session reports its presentation ready, then the still frame shown.
    void Ready()
    {
        ASSERT_NE(Session(), nullptr);
        CVideoPlayer* player = box.GetVideoWindow().GetPlayer();
        Session()->callback->Invoke(MediaEvent{plat::MESessionTopologyStatus, S_OK, plat::MF_TOPOSTATUS_READY});
        ASSERT_TRUE(app_test::PumpUntil([&] { return player->GetState() == VideoPlayerState::Scrubbing; }));
        lastStart = Session()->calls.back();
        Session()->callback->Invoke(MediaEvent{plat::MESessionScrubSampleComplete});
        ASSERT_TRUE(app_test::PumpUntil([&] { return player->GetState() == VideoPlayerState::Scrubbed; }));
    }

    app_test::TestHost documentHost;
    app_test::OpenDocument document;
    Host host;
    CVideoToolBox box;
    std::filesystem::path trace;
    CSignal* video = nullptr;
    std::string lastStart;
};

TEST_F(VideoToolBoxTest, ListsTheShownVideoSignalsAndFindsTheirFiles)
{
    box.Sync(false);
    ASSERT_EQ(box.GetSignalList().GetCount(), 1);
    EXPECT_EQ(box.GetSignalList().GetLBText(0), video->GetSymbolicName());
    EXPECT_TRUE(box.GetSignalList().IsWindowEnabled());
    EXPECT_EQ(box.GetSelectedSignal(), video);
    EXPECT_EQ(document->GetVideoSignal(), video);
    EXPECT_TRUE(box.GetPlayButton().IsWindowEnabled());

    double first = 0.0;
    EXPECT_EQ(std::filesystem::path(box.GetVideoFilePath(1, &first)), folder / "sample.mp4");
    EXPECT_DOUBLE_EQ(first, 100.0);
    EXPECT_EQ(box.GetVideoFilePath(2, &first), L""); // still being written
    EXPECT_EQ(box.GetVideoFilePath(3, &first), L"");
    EXPECT_EQ(box.GetVideoFilePath(0, &first), L"");

    video->SetShown(false);
    box.Sync(false);
    ASSERT_EQ(box.GetSignalList().GetCount(), 1);
    EXPECT_EQ(box.GetSignalList().GetLBText(0), L"no video signals");
    EXPECT_FALSE(box.GetSignalList().IsWindowEnabled());
    EXPECT_FALSE(box.GetPlayButton().IsWindowEnabled());
    EXPECT_EQ(box.GetSelectedSignal(), nullptr);
}

// Escape hands the keyboard to the active document's view; without an
// active document to the main window.
TEST_F(VideoToolBoxTest, EscapeGivesTheFocusToTheViewElseToTheMainWindow)
{
    plat::Wnd mainWindow;
    FocusView view;
    ASSERT_TRUE(mainWindow.Create(nullptr, 0, RECT{0, 0, 300, 200}, plat::WS_POPUP | plat::WS_VISIBLE));
    ASSERT_TRUE(view.Create(&mainWindow, 1, RECT{0, 0, 200, 100}, plat::WS_CHILD | plat::WS_VISIBLE));
    app_test::DocFrameStub frame;
    frame.document = document.document.get();
    frame.view = &view;
    host.mainWindow = &mainWindow;
    for (const bool withDocument : {true, false}) {
        host.activeFrame = withDocument ? &frame : nullptr;
        box.SetFocus();
        plat::PumpMessages();
        ASSERT_NE(plat::Wnd::GetFocus(), &view);
        ASSERT_NE(plat::Wnd::GetFocus(), &mainWindow);
        box.SendMessage(WM_COMMAND, 2, 0);
        plat::PumpMessages();
        EXPECT_EQ(plat::Wnd::GetFocus(), withDocument ? static_cast<plat::Wnd*>(&view) : &mainWindow)
            << withDocument;
    }
    host.activeFrame = nullptr;
    host.mainWindow = nullptr;
}

TEST_F(VideoToolBoxTest, TheRedCursorShowsItsFrameAndAGapClosesTheFilm)
{
    SetRedCursor(1.5); // the sample of 1.5 s names 101.5 s: 1.5 s into the film
    box.Sync(false);
    ASSERT_NE(Session(), nullptr);
    ASSERT_EQ(Session()->paths.size(), 1u);
    EXPECT_EQ(std::filesystem::path(Session()->paths[0]), folder / "sample.mp4");
    EXPECT_EQ(box.GetPendingPath(), Session()->paths[0]);
    Ready();
    // The fake's first frame is stamped 0.2 s.
    EXPECT_EQ(lastStart, "start 17000000");

    SetRedCursor(22.0); // no value from 20 s
    box.ShowVideoAtRedCursor(false);
    EXPECT_EQ(box.GetVideoWindow().GetPlayer()->GetState(), VideoPlayerState::Closed);
    EXPECT_TRUE(box.GetCurrentPath().empty());
    EXPECT_TRUE(box.GetPendingPath().empty());

    SetRedCursor(26.0); // a film still being written: no file
    box.ShowVideoAtRedCursor(false);
    EXPECT_EQ(box.GetVideoWindow().GetPlayer()->GetState(), VideoPlayerState::Closed);
}

// The contrast of two colours as readability guidelines measure it: 1 (the
// same) to 21 (black on white).
double ContrastRatio(COLORREF a, COLORREF b)
{
    const auto luminance = [](COLORREF c) {
        const auto channel = [](int value) {
            const double v = value / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A window left grey says why, readably: a film that cannot be shown, or a
// red cursor where the signal has no film.
TEST_F(VideoToolBoxTest, AGreyWindowSaysWhyItShowsNoFilm)
{
    CVideoStatic& window = box.GetVideoWindow();
    std::set<COLORREF> colours;
    COLORREF background = 0;
    const auto drawnColours = [&] {
        RECT client;
        window.GetClientRect(&client);
        plat::Bitmap picture(client.right, client.bottom);
        EXPECT_TRUE(window.PrintClient(picture));
        colours.clear();
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                colours.insert(picture.GetPixel(x, y));
        background = picture.GetPixel(0, 0);
        return colours.size();
    };
    std::filesystem::remove(folder / "sample.mp4");
    SetRedCursor(1.5);
    box.Sync(false);
    EXPECT_EQ(window.GetShownNote(), L"Film \"sample.mp4\" was not found.");
    EXPECT_GT(drawnColours(), 1u) << "the note is drawn";
    double strongest = 1;
    for (COLORREF colour : colours)
        strongest = std::max(strongest, ContrastRatio(colour, background));
    EXPECT_GE(strongest, 4.5) << "the text stands out from the grey as body text must";

    SetRedCursor(26.0); // the second film was still being written
    box.ShowVideoAtRedCursor(false);
    EXPECT_EQ(window.GetShownNote(), L"This film was not finished by the recorder.");

    for (const double seconds : {22.0, -1.0}) { // between the two films, before the first
        SetRedCursor(seconds);
        box.ShowVideoAtRedCursor(false);
        EXPECT_EQ(window.GetShownNote(), L"No film at this time.") << seconds;
        EXPECT_GT(drawnColours(), 1u) << "the note is drawn at " << seconds;
    }
    // Without a video signal to follow there is nothing to explain.
    video->SetShown(false);
    box.Sync(false);
    EXPECT_EQ(window.GetShownNote(), L"");
    EXPECT_EQ(drawnColours(), 1u) << "plain grey";
    video->SetShown(true);
    box.Sync(false);

    // A file that is there but does not play.
    std::ofstream(folder / "sample.mp4") << "not a film";
    FakeSession::withPicture = false;
    SetRedCursor(1.5);
    box.ShowVideoAtRedCursor(false);
    EXPECT_EQ(window.GetShownNote(), L"") << "nothing to say while it opens";
    Session()->callback->Invoke(MediaEvent{plat::MESessionTopologyStatus, S_OK, plat::MF_TOPOSTATUS_READY});
    ASSERT_TRUE(app_test::PumpUntil([&] { return window.GetPlayer()->GetState() == VideoPlayerState::Failed; }));
    EXPECT_EQ(window.GetShownNote(), L"Film \"sample.mp4\" cannot be played.");

    EXPECT_EQ(box.DescribeMissingFilm(3, L""), L"No film is listed for this sample.");
}

TEST_F(VideoToolBoxTest, PlayingWalksTheCursorToTheFirstSampleNotYetReached)
{
    SetRedCursor(2.0);
    box.Sync(false);
    Ready();
    box.GetPlayButton().SendMessage(WM_LBUTTONUP, 0, 0);
    ASSERT_TRUE(box.GetPlayButton().GetCheck());
    EXPECT_TRUE(box.IsPlayTimerRunning());
    EXPECT_EQ(box.GetVideoWindow().GetPlayer()->GetState(), VideoPlayerState::Playing);

    // 3.2 s into the film is 103.2 s: the samples of 2.5 and 3.0 s are
    // passed, the one of 3.5 s (103.5 s) not yet reached.
    Session()->time = 32000000 + 2000000;
    document.view.hints.clear();
    host.updates.clear();
    box.OnTimer(CVideoToolBox::PlayTimerId);
    EXPECT_DOUBLE_EQ(RedCursorSeconds(), 3.5);
    EXPECT_EQ(document.view.hints, std::vector<int>{4});
    ASSERT_EQ(host.updates.size(), 1u);
    EXPECT_EQ(host.updates[0].first, 3000u);
    EXPECT_EQ(host.updates[0].second, &box);

    // The film ahead of every sample of its file: the walk stops at the gap.
    Session()->time = 900000000;
    box.OnTimer(CVideoToolBox::PlayTimerId);
    EXPECT_DOUBLE_EQ(RedCursorSeconds(), 20.0);
}

TEST_F(VideoToolBoxTest, WithoutAPictureTheCursorStepsAndStopsAtTheEnd)
{
    SetRedCursor(21.0);
    box.Sync(false);
    box.GetPlayButton().SendMessage(WM_LBUTTONUP, 0, 0);
    ASSERT_TRUE(box.IsPlayTimerRunning());
    box.OnTimer(CVideoToolBox::PlayTimerId);
    EXPECT_NEAR(RedCursorSeconds(), 21.1, 1e-9);

    const std::int64_t end = document->GetEndTime();
    SetRedCursor(double(end - 50000000 - Start()) / kSecond);
    box.OnTimer(CVideoToolBox::PlayTimerId);
    EXPECT_EQ(box.GetRedCursorTime(false), end);
    EXPECT_FALSE(box.GetPlayButton().GetCheck());
    EXPECT_FALSE(box.IsPlayTimerRunning());
    EXPECT_EQ(box.GetVideoWindow().GetPlayer()->GetState(), VideoPlayerState::Closed);
}

TEST_F(VideoToolBoxTest, HidingTheBoxPausesAndLeavesTheCursor)
{
    SetRedCursor(2.0);
    box.Sync(false);
    Ready();
    box.GetPlayButton().SendMessage(WM_LBUTTONUP, 0, 0);
    ASSERT_EQ(box.GetVideoWindow().GetPlayer()->GetState(), VideoPlayerState::Playing);
    box.ShowWindow(SW_HIDE);
    box.OnTimer(CVideoToolBox::PlayTimerId);
    EXPECT_DOUBLE_EQ(RedCursorSeconds(), 2.0);
    EXPECT_FALSE(box.GetPlayButton().GetCheck());
    EXPECT_EQ(box.GetVideoWindow().GetPlayer()->GetState(), VideoPlayerState::Paused);
}

} // namespace

// The same box with the media layer's own session and the sample trace's film.
class VideoToolBoxFilmTest : public VideoToolBoxTest {
protected:
    void SetUp() override
    {
        VideoToolBoxTest::SetUp();
        if (HasFatalFailure())
            return;
        UninstallFakeSessions();
        GraphEx_Init();
        if (!IsMediaFoundationAvailable())
            GTEST_SKIP() << plat::GetVideoBackendProblem();
        if (!std::filesystem::exists(folder / "sample.mp4"))
            GTEST_SKIP() << "make-sample-trace wrote no film (tools/make-test-video needs ffmpeg)";
    }
};

TEST_F(VideoToolBoxFilmTest, TheStillFrameAtTheRedCursorIsShown)
{
    SetRedCursor(1.5); // 101.5 s: 1.5 s into the film, frame 38 (1.52 s) the first at or after it
    box.Sync(false);
    CVideoPlayer* player = box.GetVideoWindow().GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(app_test::PumpUntil([&] { return player->GetState() == VideoPlayerState::Scrubbed; }))
        << int(player->GetState());
    // Under load the scrub can end on its time limit or on a frame decoded
    // before the seek; the sought frame replaces it when it comes.
    RECT client;
    box.GetVideoWindow().GetClientRect(&client);
    plat::Bitmap picture(client.right, client.bottom);
    // The frame fills the window; its number is in blocks along the bottom.
    const auto shownNumber = [&] {
        if (!box.GetVideoWindow().PrintClient(picture))
            return -1;
        int number = 0;
        for (int bit = 0; bit < 10; ++bit) {
            const int x = (bit * 32 + 16) * client.right / 320;
            const int y = 224 * client.bottom / 240;
            if (GetRValue(picture.GetPixel(x, y)) > 128)
                number |= 1 << bit;
        }
        return number;
    };
    int number = -1;
    EXPECT_TRUE(app_test::PumpUntil([&] { return (number = shownNumber()) == 38; })) << "frame shown: " << number;
    picture.SaveAsPng(kvtest::PicturePath("video_toolbox.png"));
}
