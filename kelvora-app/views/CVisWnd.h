#pragma once
// Base of every visualisation window of a document view: a double-buffered
// paint into a back buffer, a queue of background drawing jobs and one worker
// thread ("CVisWnd Background Thread") that runs them into the back buffer
// while the UI stays responsive. Subclasses say what to draw at once
// (DrawBackground), later (QueueJobs/RunJob) and on top at every paint
// (DrawOverlay).
//
// Threads: the queue, the back buffer and the jobs belong to the worker only
// between the start event and its pause acknowledgement; the UI thread touches
// them only while the worker is parked (after PauseWorker, before StartWorker).
// The worker reaches the window only by posting a message to it.
// A job reads nothing the UI thread may change while it runs: what it needs
// from live objects (signal properties, settings, layout) is copied into the
// job when it is queued; the system colours are taken when the worker is
// started and the jobs draw with them. No exception leaves the worker: a job that throws is
// dropped, the others go on, and the failure is posted to the window.

#include "core/CManualResetEvent.h"
#include "core/WinTypes.h"
#include "dm/ResultCodes.h"
#include "kelvora-app/views/IJob.h"
#include "platform/PrintDialog.h"
#include "platform/SysColorTable.h"
#include "platform/Wnd.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace plat {
class Bitmap;
class DC;
} // namespace plat

class CKelvoraDoc;
class CView;
class CXmlArchive;

class CVisWnd : public plat::Wnd {
public:
    // Timer that shows partial pictures: 50 ms after jobs were queued, then
    // every 500 ms until the queue is empty.
    static constexpr UINT kPartialPictureTimer = 10;
    static constexpr UINT kFirstPartialMs = 50;
    static constexpr UINT kNextPartialMs = 500;

    struct Options {
        // The worker would set up a thread apartment; nothing here needs one.
        bool useCom = false;
    };

    // Why a job could not finish; its row keeps its background.
    enum class JobFailureKind { OutOfMemory, Exception, BlockRead };
    struct JobFailure {
        JobFailureKind kind = JobFailureKind::Exception;
        // What failed, such as the signal whose block could not be read.
        std::wstring subject;
        std::wstring detail;
        DM::ResultCode code = DM::Result::Success;
    };

    CVisWnd(CKelvoraDoc* document, Options options);
    ~CVisWnd() override;

    CKelvoraDoc* GetDocument() const { return m_document; }
    // The size of the last WM_SIZE.
    int GetClientWidth() const { return m_clientWidth; }
    int GetClientHeight() const { return m_clientHeight; }

    virtual void OnActivate(bool shown);
    // Base: InvalidateAll.
    virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject);
    virtual void OnInvalidate();
    // This window's own print dialog, or null: it does not print.
    virtual std::unique_ptr<plat::PrintDialog> CreatePrintDialog();
    virtual int CountPrintPages(plat::DC& printerDC, bool portrait, bool* countNotFinal);
    virtual void BeginPrinting(plat::DC& dc, plat::PrintInfo* info);
    virtual void EndPrinting(plat::DC& dc, plat::PrintInfo* info);
    virtual void PrintPage(plat::DC& dc, plat::PrintInfo* info);
    virtual void SaveSettings(CXmlArchive& archive);
    virtual void LoadSettings(CXmlArchive& archive);

    // Stops the partial-picture timer, parks the worker, marks the picture
    // invalid and invalidates the client area; the next paint rebuilds.
    void InvalidateAll();
    void StartWorker();
    // Answers with the worker parked: queue and back buffer are free.
    void PauseWorker();
    // A context on the back buffer for drawing outside a paint, or null when
    // nothing was painted yet. Hand it back to EndIncrementalDraw.
    std::unique_ptr<plat::DC> BeginIncrementalDraw();
    // rect: what to copy to the screen at the next paint (null: nothing).
    void EndIncrementalDraw(std::unique_ptr<plat::DC> dc, const RECT* rect);

    void ShowView();
    void HideView();

    bool IsPictureValid() const { return m_pictureValid; }
    bool HasWorker() const { return m_worker.joinable(); }
    std::size_t GetQueuedJobCount() const { return m_jobs.size(); }
    // Failures that reached the UI thread since the window was made.
    std::size_t GetFailedJobCount() const { return m_failedJobCount; }

protected:
    // Memory DC with the back buffer selected, client rectangle.
    virtual void DrawBackground(plat::DC& dc, const RECT& client);
    virtual void DrawOverlay(plat::DC& dc, const RECT& client);
    // Adds the jobs of a fresh picture with AddJob.
    virtual void QueueJobs();
    // One step of the job, on the worker thread. Either finish it (reset the
    // pointer) or leave a job in it, which goes back into the queue at the
    // head when atHead is set, else at the tail. atHead is written every call.
    virtual void RunJob(plat::DC& dc, std::unique_ptr<IJob>& job, bool& atHead);

    // Only while the worker is parked.
    void AddJob(std::unique_ptr<IJob> job);
    // From the worker: hands the failure to the UI thread's OnJobFailed.
    void PostJobFailure(JobFailure failure);
    // UI thread, once per posted failure. Base: logs the first failure of
    // each kind and subject of this window.
    virtual void OnJobFailed(const JobFailure& failure);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT id) override;
    void OnDestroy() override;

private:
    void RebuildPicture(const RECT& client, bool* copyToScreen);
    void CopyToScreen(plat::DC& paintDC, const RECT& client);
    void WorkerMain();
    void RunQueuedJobs(plat::DC& dc);
    // Runs one step of the job; a job that throws is dropped and reported.
    void RunJobCaught(plat::DC& dc, std::unique_ptr<IJob>& job, bool& atHead);
    void TakePostedFailures();
    void StopWorker();

    CKelvoraDoc* m_document;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    std::unique_ptr<plat::Bitmap> m_backBuffer;
    bool m_resized = false;
    bool m_pictureValid = false;
    bool m_workerRunning = false;
    // Plain flags would do on the original platform; atomics make the
    // UI-thread writes visible to the worker between jobs here.
    std::atomic<bool> m_pauseRequested{false};
    std::atomic<bool> m_stopRequested{false};
    CManualResetEvent m_startEvent;
    CManualResetEvent m_acknowledgeEvent;
    CManualResetEvent m_pauseEvent;
    std::thread m_worker;
    std::atomic<DWORD> m_workerThreadId{0};
    std::deque<std::unique_ptr<IJob>> m_jobs;
    // Taken on the UI thread at each start; the worker's GetSysColor answers
    // from it.
    plat::SysColorTable m_jobColours;
    // Counts rebuilt pictures; a drained-queue message of an older picture
    // must not stop the timer of a newer one.
    std::uintptr_t m_pictureGeneration = 0;
    std::mutex m_failureMutex;
    std::vector<JobFailure> m_postedFailures;
    std::size_t m_failedJobCount = 0;
    std::set<std::pair<JobFailureKind, std::wstring>> m_loggedFailures;
};
