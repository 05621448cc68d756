#include "kelvora-app/views/CVisWnd.h"

#include "core/LogMessage.h"
#include "core/MessageTarget.h"
#include "core/TextHelpers.h"
#include "core/ThreadControl.h"
#include "core/ThreadCrashGuard.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <system_error>

namespace {

// Posted by the worker when its queue ran empty; wParam is the picture
// generation the jobs belonged to.
UINT JobsDoneMessage()
{
    static const UINT message = RegisterWindowMessage(L"CVisWnd Jobs Done");
    return message;
}

// Posted by the worker after it queued a failure for the UI thread.
UINT JobFailedMessage()
{
    static const UINT message = RegisterWindowMessage(L"CVisWnd Job Failed");
    return message;
}

const wchar_t* KindText(CVisWnd::JobFailureKind kind)
{
    switch (kind) {
    case CVisWnd::JobFailureKind::OutOfMemory: return L"out of memory";
    case CVisWnd::JobFailureKind::BlockRead: return L"block not readable";
    case CVisWnd::JobFailureKind::Exception: break;
    }
    return L"exception";
}

// The exception's text; none when even that cannot be had.
std::wstring DetailOf(const std::exception& e) noexcept
{
    try {
        return Utf8ToWide(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace

CVisWnd::CVisWnd(CKelvoraDoc* document, Options)
    : m_document(document)
{
}

CVisWnd::~CVisWnd()
{
    // A window deleted without WM_DESTROY must not leave its worker behind.
    StopWorker();
}

void CVisWnd::OnActivate(bool) {}

void CVisWnd::OnUpdate(CView*, LPARAM, void*) { InvalidateAll(); }

void CVisWnd::OnInvalidate() {}

std::unique_ptr<plat::PrintDialog> CVisWnd::CreatePrintDialog() { return nullptr; }

int CVisWnd::CountPrintPages(plat::DC&, bool, bool* countNotFinal)
{
    if (countNotFinal != nullptr)
        *countNotFinal = false;
    return 0;
}

void CVisWnd::BeginPrinting(plat::DC&, plat::PrintInfo*) {}
void CVisWnd::EndPrinting(plat::DC&, plat::PrintInfo*) {}
void CVisWnd::PrintPage(plat::DC&, plat::PrintInfo*) {}
void CVisWnd::SaveSettings(CXmlArchive&) {}
void CVisWnd::LoadSettings(CXmlArchive&) {}
void CVisWnd::DrawBackground(plat::DC&, const RECT&) {}
void CVisWnd::DrawOverlay(plat::DC&, const RECT&) {}
void CVisWnd::QueueJobs() {}

void CVisWnd::RunJob(plat::DC&, std::unique_ptr<IJob>& job, bool& atHead)
{
    job.reset();
    atHead = false;
}

void CVisWnd::AddJob(std::unique_ptr<IJob> job)
{
    // The running worker owns the queue.
    assert(!m_workerRunning);
    if (job)
        m_jobs.push_back(std::move(job));
}

void CVisWnd::InvalidateAll()
{
    KillTimer(kPartialPictureTimer);
    PauseWorker();
    m_pictureValid = false;
    Invalidate(true);
    OnInvalidate();
}

void CVisWnd::StartWorker()
{
    if (!m_worker.joinable()) {
        if (m_jobs.empty())
            return;
        m_startEvent.Reset();
        m_acknowledgeEvent.Reset();
        m_pauseEvent.Reset();
        m_stopRequested = false;
        m_pauseRequested = false;
        try {
            m_worker = std::thread(&CVisWnd::WorkerMain, this);
        } catch (const std::system_error&) {
            // The jobs stay queued; the next start tries again.
            return;
        }
    }
    if (m_workerRunning)
        return;
    m_jobColours = plat::SysColorTable::Take();
    m_startEvent.Set();
    m_workerRunning = true;
}

void CVisWnd::PauseWorker()
{
    if (!m_workerRunning)
        return;
    m_pauseRequested = true;
    m_pauseEvent.Set();
    m_acknowledgeEvent.Wait();
    m_acknowledgeEvent.Reset();
    m_pauseRequested = false;
    m_workerRunning = false;
}

std::unique_ptr<plat::DC> CVisWnd::BeginIncrementalDraw()
{
    if (!m_backBuffer)
        return nullptr;
    PauseWorker();
    auto dc = std::make_unique<plat::DC>();
    dc->SaveDC();
    dc->SelectObject(m_backBuffer.get());
    return dc;
}

void CVisWnd::EndIncrementalDraw(std::unique_ptr<plat::DC> dc, const RECT* rect)
{
    if (dc) {
        dc->RestoreDC(-1);
        dc->SelectObject(static_cast<plat::Bitmap*>(nullptr));
        dc.reset();
    }
    StartWorker();
    if (rect != nullptr)
        InvalidateRect(rect, true);
}

void CVisWnd::ShowView()
{
    ShowWindow(SW_SHOW);
    OnActivate(true);
}

void CVisWnd::HideView()
{
    ShowWindow(SW_HIDE);
    OnActivate(false);
}

LRESULT CVisWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == JobFailedMessage()) {
        TakePostedFailures();
        return 0;
    }
    if (message == JobsDoneMessage()) {
        // The finished picture; a newer picture keeps its own timer.
        if (wParam == m_pictureGeneration)
            KillTimer(kPartialPictureTimer);
        Invalidate(true);
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}

bool CVisWnd::OnEraseBkgnd(plat::DC&) { return true; }

void CVisWnd::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    PauseWorker();
    bool copyToScreen = true;
    if (!m_pictureValid)
        RebuildPicture(client, &copyToScreen);
    if (copyToScreen)
        CopyToScreen(dc, client);
    if (!m_jobs.empty())
        StartWorker();
}

void CVisWnd::RebuildPicture(const RECT& client, bool* copyToScreen)
{
    const int width = std::max(1, int(client.right - client.left));
    const int height = std::max(1, int(client.bottom - client.top));
    if (!m_backBuffer || m_backBuffer->Width() != width || m_backBuffer->Height() != height)
        m_backBuffer = std::make_unique<plat::Bitmap>(width, height);
    {
        plat::DC memory(*m_backBuffer);
        memory.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
        DrawBackground(memory, client);
        memory.SelectObject(static_cast<plat::Bitmap*>(nullptr));
    }
    m_jobs.clear();
    ++m_pictureGeneration;
    QueueJobs();
    if (!m_jobs.empty()) {
        SetTimer(kPartialPictureTimer, kFirstPartialMs);
        // Keep the previous picture on screen until the first partial result,
        // unless the old picture no longer fits the window.
        *copyToScreen = m_resized;
        m_resized = false;
    }
    m_pictureValid = true;
}

void CVisWnd::CopyToScreen(plat::DC& paintDC, const RECT& client)
{
    RECT box;
    paintDC.GetClipBox(&box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // The overlay goes straight onto the paint's context: the platform
    // paints every window into an off-screen buffer that reaches the screen
    // only when the paint is done, so it never flickers, and a second
    // window-sized bitmap to compose in would only cost memory and a copy.
    plat::DC source(*m_backBuffer);
    paintDC.BitBlt(box.left, box.top, width, height, &source, box.left, box.top, SRCCOPY);
    DrawOverlay(paintDC, client);
}

void CVisWnd::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    m_clientWidth = cx;
    m_clientHeight = cy;
    m_resized = true;
    InvalidateAll();
}

void CVisWnd::OnTimer(UINT id)
{
    if (id != kPartialPictureTimer) {
        plat::Wnd::OnTimer(id);
        return;
    }
    Invalidate(true);
    KillTimer(kPartialPictureTimer);
    SetTimer(kPartialPictureTimer, kNextPartialMs);
}

void CVisWnd::OnDestroy()
{
    KillTimer(kPartialPictureTimer);
    StopWorker();
    plat::Wnd::OnDestroy();
}

void CVisWnd::StopWorker()
{
    if (!m_worker.joinable())
        return;
    m_stopRequested = true;
    if (const DWORD id = m_workerThreadId.load(); id != 0)
        SetThreadPriority(id, THREAD_PRIORITY_ABOVE_NORMAL);
    StartWorker();
    PauseWorker();
    m_worker.join();
}

void CVisWnd::WorkerMain()
{
    const char* const name = "CVisWnd Background Thread";
    PrepareThreadForCrashReport(name);
    m_workerThreadId = GetCurrentThreadId();
    SetThreadName(m_workerThreadId, name);
    for (;;) {
        m_startEvent.Wait();
        m_startEvent.Reset();
        {
            const plat::SysColorTable::Scope colours(m_jobColours);
            plat::DC dc;
            if (m_backBuffer)
                dc.SelectObject(m_backBuffer.get());
            RunQueuedJobs(dc);
            dc.SelectObject(static_cast<plat::Bitmap*>(nullptr));
        }
        m_pauseEvent.Wait();
        m_pauseEvent.Reset();
        m_acknowledgeEvent.Set();
        if (m_stopRequested)
            break;
    }
    m_acknowledgeEvent.Set();
}

void CVisWnd::RunQueuedJobs(plat::DC& dc)
{
    bool ranAny = false;
    bool atHead = false;
    // A stop request also counts: a window being destroyed starts no job.
    while (!m_jobs.empty() && !m_pauseRequested && !m_stopRequested) {
        std::unique_ptr<IJob> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        RunJobCaught(dc, job, atHead);
        ranAny = true;
        if (job) {
            if (atHead)
                m_jobs.push_front(std::move(job));
            else
                m_jobs.push_back(std::move(job));
        }
    }
    if (ranAny && m_jobs.empty())
        ::PostMessage(GetSafeHwnd(), JobsDoneMessage(), m_pictureGeneration, 0);
}

void CVisWnd::RunJobCaught(plat::DC& dc, std::unique_ptr<IJob>& job, bool& atHead)
{
    // A job that throws may leave its clip or objects selected.
    const int saved = dc.SaveDC();
    JobFailure failure;
    try {
        RunJob(dc, job, atHead);
        dc.RestoreDC(saved);
        return;
    } catch (const std::bad_alloc&) {
        failure.kind = JobFailureKind::OutOfMemory;
    } catch (const std::exception& e) {
        failure.detail = DetailOf(e);
    } catch (...) {
    }
    dc.RestoreDC(saved);
    job.reset();
    PostJobFailure(std::move(failure));
}

void CVisWnd::PostJobFailure(JobFailure failure)
{
    try {
        const std::lock_guard<std::mutex> lock(m_failureMutex);
        m_postedFailures.push_back(std::move(failure));
    } catch (...) {
        // No memory even for the report: the row keeps its background.
        return;
    }
    ::PostMessage(GetSafeHwnd(), JobFailedMessage(), 0, 0);
}

void CVisWnd::TakePostedFailures()
{
    std::vector<JobFailure> failures;
    {
        const std::lock_guard<std::mutex> lock(m_failureMutex);
        failures.swap(m_postedFailures);
    }
    for (const JobFailure& failure : failures) {
        ++m_failedJobCount;
        OnJobFailed(failure);
    }
}

void CVisWnd::OnJobFailed(const JobFailure& failure)
{
    // Refused for a failure elsewhere that waits to be reported: reporting it
    // lets reads go on, and the refused rows are drawn again (at most once,
    // since the document reports only its first failure).
    if (failure.kind == JobFailureKind::BlockRead && failure.code == DM::Result::EarlierError) {
        if (m_document != nullptr && m_document->ReportRefusedRead())
            InvalidateAll();
        return;
    }
    // A damaged file or a full memory fails every repaint: one line is enough.
    if (!m_loggedFailures.insert({failure.kind, failure.subject}).second)
        return;
    std::wstring text = std::wstring(L"CVisWnd - drawing job failed (") + KindText(failure.kind) + L")";
    if (!failure.subject.empty())
        text += L" " + failure.subject;
    if (!failure.detail.empty())
        text += L": " + failure.detail;
    if (failure.code != DM::Result::Success)
        text += L", storage code " + std::to_wstring(failure.code);
    LogMessage(0, L"%ls", text.c_str());
    if (failure.kind == JobFailureKind::BlockRead && m_document != nullptr)
        m_document->ReportBlockReadError(failure.code);
}
