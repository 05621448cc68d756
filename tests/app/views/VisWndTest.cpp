/*
 * Drives CVisWnd through a recording subclass whose jobs each paint one 10-pixel band and log the
 * generation, id and thread of every step, so the tests can see which jobs ran, on which thread
 * and in what order. The fixture creates a hidden 100 x 60 popup, so only PrintClient paints run.
 * Each test paints once to start the work, pumps messages until the finished counter reaches a
 * target, then paints again and samples pixels. Atomic knobs on the subclass (allowed, throwing,
 * handBacks, stepDelayMs) steer the worker from the test thread. Two more subclasses cover the
 * timer path, by counting timer ticks and paints, and the path with no jobs.
 */
#include "kelvora-app/views/CVisWnd.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/SysColorTable.h"
#include "platform/SystemColors.h"
#include "PumpUntil.h"
#include "core/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Band i covers rows i*10 up to (i+1)*10, so four jobs fill rows 0..39 and a 60-pixel-high client
// keeps its background from row 40 down.
constexpr int kBandHeight = 10;
constexpr COLORREF kBackground = RGB(10, 20, 30);
constexpr COLORREF kJobColour = RGB(200, 0, 0);

// One entry per RunJob call, hand-backs included, so a job that runs three times appears three
// times.
struct JobStep {
    int generation;
    int id;
    std::thread::id thread;
};

// Queues one job per 10-pixel band; a job paints its band. Jobs with an id at
// or above `allowed` are handed back unfinished (each hand-back is a step), so
// that the test decides how far the worker gets.
class RecordingVisWnd : public CVisWnd {
public:
    RecordingVisWnd() : CVisWnd(nullptr, {.useCom = true}) {}

    // Only this type is ever queued, which lets RunJob cast back to it. The destructor counts
    // deletions in the owner, so tests can see when a stale queue is freed. repeats counts how
    // often this job was handed back.
    struct Job : IJob {
        Job(RecordingVisWnd& owner, int generation, int id) : owner(owner), generation(generation), id(id) {}
        ~Job() override { ++owner.destroyed; }
        RecordingVisWnd& owner;
        int generation;
        int id;
        int repeats = 0;
    };

    int jobCount = 4;
    int generation = 0;
    // Jobs with id >= allowed never finish; 1000 lets all four through. The worker reads it at
    // every step, so the test can raise it mid-run to release held jobs.
    std::atomic<int> allowed{1000};
    // Incremented on the worker after each band is drawn; tests pump until it reaches a count.
    std::atomic<int> finished{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> stepDelayMs{0};
    std::atomic<bool> inStep{false};
    // The window colour the last step drew with, and whether its thread
    // had a colour table of the UI thread.
    std::atomic<COLORREF> windowColour{0};
    std::atomic<bool> hadColourTable{false};
    // Job id that throws instead of drawing, and with what.
    std::atomic<int> throwing{-1};
    std::atomic<bool> throwBadAlloc{false};
    // Filled by OnJobFailed; tests read its size to learn how many failures were reported.
    std::vector<JobFailure> failures;
    // Job id handed back once more per entry, and where it goes.
    std::vector<std::pair<int, bool>> handBacks;

    // Returns a copy taken under the mutex, because the worker appends to steps while the test
    // reads.
    std::vector<JobStep> Steps()
    {
        std::lock_guard lock(mutex);
        return steps;
    }

protected:
    void DrawBackground(plat::DC& dc, const RECT& client) override { dc.FillSolidRect(client, kBackground); }

    // Each call starts a new generation, so steps from a queue built after InvalidateAll carry
    // generation 2 and stale ones carry 1.
    void QueueJobs() override
    {
        ++generation;
        for (int i = 0; i < jobCount; ++i)
            AddJob(std::make_unique<Job>(*this, generation, i));
    }

    // Runs on the worker. It records the step, optionally sleeps, and throws for the chosen id.
    // Otherwise it either hands the job back, leaving the pointer set and increasing repeats, or
    // draws the band and resets the pointer, which destroys the job and counts it as finished.
    void RunJob(plat::DC& dc, std::unique_ptr<IJob>& job, bool& atHead) override
    {
        auto& current = static_cast<Job&>(*job);
        inStep = true;
        hadColourTable = plat::SysColorTable::Current() != nullptr;
        windowColour = plat::GetSysColor(COLOR_WINDOW);
        {
            std::lock_guard lock(mutex);
            steps.push_back({current.generation, current.id, std::this_thread::get_id()});
        }
        if (stepDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(stepDelayMs.load()));
        if (current.id == throwing) {
            // Left behind by the throw: the window must not keep it.
            dc.IntersectClipRect(RECT{0, 0, 1, 1});
            if (throwBadAlloc)
                throw std::bad_alloc();
            throw std::runtime_error("damaged block");
        }
        // Head is the default; only a matching handBacks entry can send the job to the tail.
        atHead = true;
        bool handBack = current.id >= allowed;
        for (auto it = handBacks.begin(); !handBack && it != handBacks.end(); ++it)
            if (it->first == current.id && current.repeats < 1 + int(it - handBacks.begin())) {
                handBack = true;
                atHead = it->second;
            }
        if (handBack) {
            ++current.repeats;
            // A job held by allowed comes straight back, so this 1 ms sleep paces the worker while
            // the test waits.
            if (current.id >= allowed)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            // For job 2 this fills x 0..49, y 20..29; BandsDrawn samples its centre at (25, 25).
            dc.FillSolidRect(RECT{0, current.id * kBandHeight, 50, (current.id + 1) * kBandHeight}, kJobColour);
            // A reset pointer marks the job done; a job left non-null is run again later, as the
            // hand-back cases show.
            job.reset();
            ++finished;
        }
        inStep = false;
    }

    // Blue square at x 60..69, y 0..9; tests sample (65, 5) to confirm the overlay is drawn.
    void DrawOverlay(plat::DC& dc, const RECT&) override { dc.FillSolidRect(RECT{60, 0, 70, 10}, RGB(0, 0, 255)); }

    // Records the failure, then passes it on to the base class.
    void OnJobFailed(const JobFailure& failure) override
    {
        failures.push_back(failure);
        CVisWnd::OnJobFailed(failure);
    }

private:
    std::mutex mutex;
    std::vector<JobStep> steps;
};

class VisWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hidden, so that only the test's own paints run.
        ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 100, 60}, plat::WS_POPUP));
    }
    void TearDown() override { wnd.DestroyWindow(); }

    // PrintClient runs a paint into shot; the tests rely on this paint to start the jobs when the
    // picture is invalid.
    plat::Bitmap Paint()
    {
        plat::Bitmap shot;
        EXPECT_TRUE(wnd.PrintClient(shot));
        return shot;
    }

    // Counts bands 0..3 whose centre pixel, at x 25 and y 5, 15, 25 or 35, carries the job colour.
    static int BandsDrawn(const plat::Bitmap& shot)
    {
        int bands = 0;
        for (int i = 0; i < 4; ++i)
            bands += shot.GetPixel(25, i * kBandHeight + 5) == kJobColour ? 1 : 0;
        return bands;
    }

    RecordingVisWnd wnd;
};

// The first paint only starts the work. The second, taken after all four jobs finish, must show
// every band, the background below them and the overlay. The worker is still alive afterwards,
// with an empty queue.
TEST_F(VisWndTest, JobsRunOnOneBackgroundThreadAndTheFinalPaintShowsAll)
{
    Paint();
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.finished == 4; }));
    const plat::Bitmap shot = Paint();
    EXPECT_EQ(BandsDrawn(shot), 4);
    EXPECT_EQ(shot.GetPixel(25, 55), kBackground);
    EXPECT_EQ(shot.GetPixel(65, 5), RGB(0, 0, 255)) << "overlay drawn on top";

    const std::vector<JobStep> steps = wnd.Steps();
    ASSERT_EQ(steps.size(), 4u);
    for (const JobStep& step : steps) {
        // Every step ran on one shared thread, and not on the test's thread.
        EXPECT_NE(step.thread, std::this_thread::get_id());
        EXPECT_EQ(step.thread, steps.front().thread);
    }
    EXPECT_TRUE(wnd.HasWorker());
    EXPECT_EQ(wnd.GetQueuedJobCount(), 0u);
}

TEST_F(VisWndTest, PaintDuringTheRunShowsFinishedRowsThenTheWorkerGoesOn)
{
    // With allowed 2, jobs 0 and 1 finish while 2 and 3 keep cycling, so the mid-run paint shows
    // two bands plus the overlay. Raising allowed to 4 then lets the same worker finish.
    wnd.allowed = 2;
    Paint();
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.finished == 2; }));
    const plat::Bitmap partial = Paint();
    EXPECT_EQ(BandsDrawn(partial), 2);
    EXPECT_EQ(partial.GetPixel(25, 5), kJobColour);
    EXPECT_EQ(partial.GetPixel(25, 35), kBackground);
    EXPECT_EQ(partial.GetPixel(65, 5), RGB(0, 0, 255));

    wnd.allowed = 4;
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.finished == 4; }));
    EXPECT_EQ(BandsDrawn(Paint()), 4);
}

TEST_F(VisWndTest, InvalidateAllDiscardsPendingJobsAndNoneRunsAfterwards)
{
    // Job 0 finishes and jobs 1..3 keep being handed back until InvalidateAll parks the worker.
    // The 20 ms sleep checks that no step is recorded while it is parked.
    wnd.allowed = 1;
    Paint();
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.finished == 1; }));
    wnd.InvalidateAll();
    EXPECT_FALSE(wnd.IsPictureValid());
    const std::size_t stepsAtInvalidate = wnd.Steps().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(wnd.Steps().size(), stepsAtInvalidate) << "worker stays parked after InvalidateAll";

    // No new job may finish before the count is read: only the stale ones.
    wnd.allowed = 0;
    Paint();
    // destroyed reaches 4 as job 0's reset (1) plus the three stale jobs (3).
    EXPECT_EQ(wnd.destroyed, 4) << "the stale queue was deleted by the rebuilding paint";
    wnd.allowed = 4;
    // finished goes from 1 to 5 once the four new jobs draw, and every step recorded from the
    // invalidate onward must be generation 2.
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.finished == 5; }));
    const std::vector<JobStep> steps = wnd.Steps();
    for (std::size_t i = stepsAtInvalidate; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].generation, 2) << "step " << i;
    EXPECT_EQ(BandsDrawn(Paint()), 4);
}

TEST_F(VisWndTest, HandedBackJobsGoToTheHeadOrTheTailAsRunJobSays)
{
    struct Case {
        std::vector<std::pair<int, bool>> handBacks;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{{0, true}, {0, true}}, {0, 0, 0, 1, 2, 3}},
        {{{1, false}}, {0, 1, 2, 3, 1}},
    };
    // Each case invalidates, repaints and compares the ids of the new steps. In the second case,
    // job 1's first run has repeats 0 < 1 on an entry with false, so it goes behind 2 and 3 and
    // draws last: 0, 1, 2, 3, 1.
    for (const Case& c : cases) {
        wnd.handBacks = c.handBacks;
        const std::size_t before = wnd.Steps().size();
        const int finishedBefore = wnd.finished;
        wnd.InvalidateAll();
        Paint();
        ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.finished == finishedBefore + 4; }));
        std::vector<int> order;
        const std::vector<JobStep> steps = wnd.Steps();
        for (std::size_t i = before; i < steps.size(); ++i)
            order.push_back(steps[i].id);
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(VisWndTest, AThrowingJobIsDroppedReportedOnceAndTheOtherRowsAreDrawn)
{
    const LogCapture log(1);
    struct Case {
        bool badAlloc;
        CVisWnd::JobFailureKind kind;
        const char* logged;
    };
    const Case cases[] = {
        {false, CVisWnd::JobFailureKind::Exception, "(exception): damaged block"},
        {true, CVisWnd::JobFailureKind::OutOfMemory, "(out of memory)"},
    };
    // Job 1 throws in every picture, so each picture finishes three jobs (0, 2 and 3) and adds one
    // failure.
    int finishedBefore = 0;
    for (const Case& c : cases) {
        wnd.throwing = 1;
        wnd.throwBadAlloc = c.badAlloc;
        wnd.failures.clear();
        // Twice: a repaint that fails the same way is not logged again.
        for (int picture = 0; picture < 2; ++picture) {
            wnd.InvalidateAll();
            Paint();
            finishedBefore += 3;
            ASSERT_TRUE(app_test::PumpUntil(
                [&] { return wnd.finished == finishedBefore && wnd.failures.size() == std::size_t(picture + 1); }));
            const plat::Bitmap shot = Paint();
            EXPECT_EQ(shot.GetPixel(25, 5), kJobColour);
            EXPECT_EQ(shot.GetPixel(25, 15), kBackground) << "the failed row keeps its background";
            EXPECT_EQ(shot.GetPixel(25, 25), kJobColour) << "the next job drew without the thrower's clip";
            EXPECT_EQ(shot.GetPixel(25, 35), kJobColour);
        }
        ASSERT_EQ(wnd.failures.size(), 2u);
        EXPECT_EQ(wnd.failures[0].kind, c.kind);
        EXPECT_EQ(wnd.GetQueuedJobCount(), 0u) << "the thrower was dropped, not handed back";
        int lines = 0;
        for (const std::string& message : log.Messages())
            lines += message.find(c.logged) != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, 1) << c.logged;
    }
    // 2 pictures x 2 cases = 4 failed jobs counted. The log holds just 2 messages, because the
    // repeat picture in each case is not logged again.
    EXPECT_EQ(wnd.GetFailedJobCount(), 4u);
    EXPECT_EQ(log.Messages().size(), 2u);
}

// RunJob reads the colour table and COLOR_WINDOW on the worker. The test expects a table to exist
// there, and its window colour to equal the one read here on the UI thread.
TEST_F(VisWndTest, JobsDrawWithTheSystemColoursTakenOnTheUiThread)
{
    Paint();
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.finished == 4; }));
    EXPECT_TRUE(wnd.hadColourTable) << "the worker never reads the live palette";
    EXPECT_EQ(wnd.windowColour.load(), plat::GetSysColor(COLOR_WINDOW));
}

TEST_F(VisWndTest, DestroyDuringALongJobWaitsForTheStepAndRunsNoMoreJobs)
{
    // At 150 ms per step, DestroyWindow lands inside the first step and must return only after
    // that step ends. Afterwards no worker remains, and exactly one step was recorded and
    // finished.
    wnd.stepDelayMs = 150;
    Paint();
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.inStep.load(); }));
    wnd.DestroyWindow();
    EXPECT_FALSE(wnd.inStep) << "the running step ended before the window went";
    EXPECT_FALSE(wnd.HasWorker());
    EXPECT_EQ(wnd.Steps().size(), 1u);
    EXPECT_EQ(wnd.finished, 1);
}

// Counts the partial-picture timer's ticks and the paints of a shown window,
// and the ticks of a witness timer that measures a span in timer deliveries:
// on a busy machine wall-clock time passes without any timer being served.
class TimedVisWnd : public RecordingVisWnd {
public:
    // Must differ from kPartialPictureTimer, since OnTimer counts each id separately.
    static constexpr UINT kWitnessTimer = 99;
    std::atomic<int> ticks{0};
    int witnessTicks = 0;
    int paints = 0;

protected:
    // Counts before forwarding, so the base class still receives every tick, the witness's
    // included.
    void OnTimer(UINT id) override
    {
        if (id == kPartialPictureTimer)
            ++ticks;
        if (id == kWitnessTimer)
            ++witnessTicks;
        RecordingVisWnd::OnTimer(id);
    }
    void OnPaint(plat::DC& dc) override
    {
        ++paints;
        RecordingVisWnd::OnPaint(dc);
    }
};

TEST(VisWndTimerTest, PartialPicturesWhileJobsRunAndNoTickAfterTheQueueDrained)
{
    TimedVisWnd wnd;
    // A visible window, unlike the fixture's, so paints and timers arrive on their own. Four 150
    // ms steps give 600 ms of work for the partial-picture timer to tick through.
    wnd.stepDelayMs = 150;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 100, 60}, plat::WS_POPUP | plat::WS_VISIBLE));
    wnd.InvalidateAll();
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.finished == 4; }));
    EXPECT_GE(wnd.ticks, 1) << "the 50 ms tick came while the 600 ms of jobs ran";
    const int paintsAtDrain = wnd.paints;
    // Once the queue has drained, another paint must arrive without the test asking for one.
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.paints > paintsAtDrain; })) << "the drained queue asks for a final paint";

    // Fifteen witness ticks of 50 ms outlast the partial-picture timer's
    // longest period (500 ms) once and a half.
    const int ticksAfterDrain = wnd.ticks;
    wnd.SetTimer(TimedVisWnd::kWitnessTimer, 50);
    ASSERT_TRUE(app_test::PumpUntil([&] { return wnd.witnessTicks >= 15; }));
    wnd.KillTimer(TimedVisWnd::kWitnessTimer);
    EXPECT_EQ(wnd.ticks, ticksAfterDrain) << "timer 10 stopped with the last job";
    EXPECT_TRUE(wnd.IsPictureValid());

    // A resize invalidates the picture and keeps the new size.
    wnd.MoveWindow(0, 0, 120, 70);
    // The client size follows the 120 x 70 move at once, and the old picture stops being valid.
    EXPECT_EQ(wnd.GetClientWidth(), 120);
    EXPECT_EQ(wnd.GetClientHeight(), 70);
    EXPECT_FALSE(wnd.IsPictureValid());
    wnd.DestroyWindow();
}

// A window that queues nothing, like the table.
class PlainVisWnd : public CVisWnd {
public:
    // Default options and no QueueJobs or RunJob override; the test expects no worker for this
    // window.
    PlainVisWnd() : CVisWnd(nullptr, {}) {}

protected:
    // The background paints a 10 x 10 square at the origin in kJobColour and the overlay paints
    // one beside it in kBackground, so the two layers can be told apart at (5, 5) and (15, 5).
    void DrawBackground(plat::DC& dc, const RECT&) override { dc.FillSolidRect(RECT{0, 0, 10, 10}, kJobColour); }
    void DrawOverlay(plat::DC& dc, const RECT&) override { dc.FillSolidRect(RECT{10, 0, 20, 10}, kBackground); }
};

TEST(VisWndPlainTest, WithoutJobsNoThreadStartsAndEachPaintCopiesAtOnce)
{
    PlainVisWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 40, 20}, plat::WS_POPUP));
    EXPECT_EQ(wnd.BeginIncrementalDraw(), nullptr) << "nothing painted yet";
    plat::Bitmap shot;
    ASSERT_TRUE(wnd.PrintClient(shot));
    EXPECT_EQ(shot.GetPixel(5, 5), kJobColour);
    EXPECT_EQ(shot.GetPixel(15, 5), kBackground);
    EXPECT_TRUE(wnd.IsPictureValid());
    EXPECT_FALSE(wnd.HasWorker());

    // Drawing outside a paint lands in the back buffer and shows at the next paint.
    std::unique_ptr<plat::DC> dc = wnd.BeginIncrementalDraw();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(RECT{20, 0, 30, 10}, RGB(0, 255, 0));
    const RECT changed{20, 0, 30, 10};
    // The changed rectangle is the square just filled, and the next PrintClient shows it at (25,
    // 5).
    wnd.EndIncrementalDraw(std::move(dc), &changed);
    ASSERT_TRUE(wnd.PrintClient(shot));
    EXPECT_EQ(shot.GetPixel(25, 5), RGB(0, 255, 0));
    wnd.DestroyWindow();
}

} // namespace
