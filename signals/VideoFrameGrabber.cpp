/*
 * Runs the grabber's state machine with one worker thread that alone owns the decoder. Open and
 * RequestFrame store a path or target under the lock, set Opening or Grabbing and call Wake, which
 * starts the worker on first use. Run copies the request, drops the lock while OpenFile or Grab
 * works, then sets the next state. TakeFrame hands out the frame buffer in FrameReady and returns
 * to Ready. Shared is held by the grabber and by the worker's lambda, so a worker detached by the
 * destructor keeps its state alive.
 */
#include "signals/VideoFrameGrabber.h"

#include "core/CManualResetEvent.h"
#include "platform/DC.h"
#include "platform/VideoMedia.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

struct VideoFrameGrabber::Shared {
    // Atomic so the destructor can set it without the lock; Run checks it both before and after
    // waiting.
    std::atomic<bool> stop{false};
    CManualResetEvent wake;
    // Set once Run leaves, so the destructor can wait with a time limit instead of joining
    // blindly.
    CManualResetEvent ended;
    std::thread worker;

    // Guarded by the lock.
    mutable std::mutex lock;
    std::int32_t state = Idle;
    std::wstring path;
    std::int64_t target = 0;
    std::int64_t firstTime = 0;
    double aspect = DefaultAspectRatio;
    // The last failed grab's target and result; only Open clears them, since the target belongs to
    // the open file.
    bool hasFailedTarget = false;
    std::int64_t failedTarget = 0;
    HRESULT failure = S_OK;

    // The worker's own; the frame is read by the drawing side only in state 4.
    std::unique_ptr<plat::IVideoFrameReader> reader;
    // The path the reader has open, compared by OpenFile to skip reopening.
    std::wstring openPath;
    // Absolute stamp of the file's end (duration plus first frame stamp), used to clamp seeks; 0
    // when unknown.
    std::int64_t endTime = 0;
    std::vector<BYTE> frame;

    void Run();
    HRESULT OpenFile(const std::wstring& file);
    HRESULT Grab(std::int64_t wanted);
    void TakeFormat(const plat::VideoFrameFormat& format);
};

namespace {

// Width over height of the picture as shown; a size or pixel aspect that
// gives no sensible ratio keeps the default.
double DisplayAspect(const plat::VideoFrameFormat& format)
{
    // The height's sign is dropped because top-down frames use a negative height; 1920 by 1080
    // gives about 1.778, and height 0 gives infinity, which falls back to the default.
    double aspect = double(format.width) / std::abs(double(format.height));
    // For example, 720 by 576 with pixel aspect 16/15 gives 1.25 * 16/15, about 1.333.
    if (format.pixelAspectDenominator != 0 && format.pixelAspectNumerator != format.pixelAspectDenominator)
        aspect *= double(format.pixelAspectNumerator) / double(format.pixelAspectDenominator);
    return std::isfinite(aspect) && aspect > 0.0 ? aspect : VideoFrameGrabber::DefaultAspectRatio;
}

} // namespace

void VideoFrameGrabber::Shared::TakeFormat(const plat::VideoFrameFormat& format)
{
    // The ratio is computed outside the lock; only the store of the value the drawing side reads
    // is guarded.
    const double ratio = DisplayAspect(format);
    std::lock_guard guard(lock);
    aspect = ratio;
}

HRESULT VideoFrameGrabber::Shared::OpenFile(const std::wstring& file)
{
    // Every drawing job of the row opens its file again; the open one serves.
    if (reader != nullptr && file == openPath)
        return S_OK;
    // A failed open leaves no reader and an empty openPath, so no stale file can serve a later
    // Grab.
    reader.reset();
    openPath.clear();
    HRESULT hr = GraphEx_MFCreateSourceReaderFromURL(file.c_str(), &reader);
    if (hr < 0 || reader == nullptr) {
        reader.reset();
        return hr < 0 ? hr : E_FAIL;
    }
    TakeFormat(reader->GetFormat());
    // A negative duration counts as 0, which turns off the clamp in Grab unless the first stamp is
    // positive.
    endTime = std::max<std::int64_t>(reader->GetDuration(), 0);
    // The first frame's stamp is where relative times start.
    plat::VideoSample sample;
    std::int64_t first = 0;
    if (reader->ReadSample(&sample) >= 0)
        first = sample.time;
    // For example, a duration of 100,000,000 and a first stamp of 5,000,000 give an end of
    // 105,000,000.
    endTime += first;
    openPath = file;
    std::lock_guard guard(lock);
    firstTime = first;
    return S_OK;
}

HRESULT VideoFrameGrabber::Shared::Grab(std::int64_t wanted)
{
    if (reader == nullptr)
        return plat::E_UNEXPECTED;
    // A target past the end is clamped so the seek lands inside the file.
    HRESULT hr = reader->SetPosition(endTime > 0 ? std::min(wanted, endTime) : wanted);
    if (hr < 0)
        return hr;
    plat::VideoSample kept;
    bool any = false;
    // Decodes forward from the seek, keeping the latest sample, until one reaches the target; if
    // the stream ends first, the last decoded frame serves.
    for (;;) {
        plat::VideoSample sample;
        hr = reader->ReadSample(&sample);
        if (hr == plat::MF_E_END_OF_STREAM)
            break;
        if (hr < 0)
            return hr;
        kept = std::move(sample);
        any = true;
        if (kept.time >= wanted)
            break;
    }
    if (!any)
        return plat::MF_E_END_OF_STREAM;
    const plat::VideoFrameFormat& format = kept.format;
    const std::size_t rows = std::size_t(std::abs(std::int64_t(format.height)));
    // 4 bytes per pixel: 640 by -480 gives 640 * 480 * 4 = 1,228,800.
    const std::size_t bytes = std::size_t(std::max(format.width, 0)) * rows * 4;
    // A short pixel buffer is refused before the copy could read past it.
    if (bytes == 0 || kept.pixels.size() < bytes)
        return E_FAIL;
    TakeFormat(format);
    plat::BITMAPINFOHEADER header;
    header.biWidth = format.width;
    // The reader's rows run top-down.
    header.biHeight = -std::abs(format.height);
    // Header first, then pixels; TakeFrame hands out a pointer to the start.
    frame.resize(sizeof header + bytes);
    std::memcpy(frame.data(), &header, sizeof header);
    std::memcpy(frame.data() + sizeof header, kept.pixels.data(), bytes);
    return S_OK;
}

void VideoFrameGrabber::Shared::Run()
{
    while (!stop) {
        wake.Wait();
        std::unique_lock guard(lock);
        // The event is reset under the lock before the state is read; a request stored after this
        // sets the event again, so it is not lost.
        wake.Reset();
        // The destructor sets stop and then wakes, so stop is checked again after the wait.
        if (stop)
            break;
        if (state == Opening) {
            const std::wstring file = path;
            // The lock is released while decoding so GetState and the other calls never wait for
            // the decoder.
            guard.unlock();
            const HRESULT hr = OpenFile(file);
            guard.lock();
            state = hr >= 0 ? Ready : Idle;
        } else if (state == Grabbing) {
            const std::int64_t wanted = target;
            guard.unlock();
            const HRESULT hr = Grab(wanted);
            guard.lock();
            // A failed grab returns to Ready and records its target, so RequestFrame can answer a
            // repeat at once.
            state = hr >= 0 ? FrameReady : Ready;
            if (hr < 0) {
                hasFailedTarget = true;
                failedTarget = wanted;
                failure = hr;
            }
        }
    }
    // The reader belongs to this thread.
    reader.reset();
    ended.Set();
}

VideoFrameGrabber::VideoFrameGrabber(unsigned stopTimeoutMs)
    : m_shared(std::make_shared<Shared>()), m_stopTimeoutMs(stopTimeoutMs)
{
}

VideoFrameGrabber::~VideoFrameGrabber()
{
    Shared& shared = *m_shared;
    // No request ever started a worker, so there is nothing to stop.
    if (!shared.worker.joinable())
        return;
    shared.stop.exchange(true);
    shared.wake.Set();
    // Joins only when the worker ended in time; otherwise it is detached, and its copy of m_shared
    // keeps Shared alive.
    if (shared.ended.WaitFor(m_stopTimeoutMs))
        shared.worker.join();
    else
        shared.worker.detach(); // it keeps the shared state alive until it ends
}

void VideoFrameGrabber::Wake()
{
    Shared& shared = *m_shared;
    // The worker starts on the first request, with stop cleared and the event reset first.
    if (!shared.worker.joinable()) {
        shared.stop = false;
        shared.wake.Reset();
        shared.worker = std::thread([keep = m_shared] { keep->Run(); });
    }
    shared.wake.Set();
}

HRESULT VideoFrameGrabber::Open(const std::wstring& path)
{
    {
        std::lock_guard guard(m_shared->lock);
        // A request while the worker is busy is refused; Idle, Ready and FrameReady accept a new
        // file.
        if (m_shared->state == Opening || m_shared->state == Grabbing)
            return plat::MF_E_INVALIDREQUEST;
        m_shared->path = path;
        m_shared->state = Opening;
        m_shared->hasFailedTarget = false;
    }
    Wake();
    return S_OK;
}

HRESULT VideoFrameGrabber::RequestFrame(std::int64_t time, bool relative, std::int64_t base)
{
    {
        std::lock_guard guard(m_shared->lock);
        Shared& s = *m_shared;
        if (s.state != Ready && s.state != FrameReady)
            return plat::MF_E_INVALIDREQUEST;
        std::int64_t wanted = time;
        // wanted = time - base + firstTime: time 30,000,000, base 10,000,000 and first frame
        // 5,000,000 give 25,000,000; overflow in either step gives E_INVALIDARG.
        if (relative && (__builtin_sub_overflow(time, base, &wanted) ||
                         __builtin_add_overflow(wanted, s.firstTime, &wanted)))
            return E_INVALIDARG;
        // The worker is not woken, and the state stays as it was.
        if (s.hasFailedTarget && s.failedTarget == wanted)
            return s.failure;
        s.target = wanted;
        s.state = Grabbing;
    }
    Wake();
    return S_OK;
}

HRESULT VideoFrameGrabber::TakeFrame(const BYTE** frame)
{
    std::lock_guard guard(m_shared->lock);
    if (m_shared->state != FrameReady)
        return plat::MF_E_INVALIDREQUEST;
    // The state is checked first, so outside state 4 a null pointer still gets
    // MF_E_INVALIDREQUEST.
    if (frame == nullptr)
        return plat::E_POINTER;
    *frame = m_shared->frame.data();
    // Only Grab writes the buffer, and a grab needs a new RequestFrame, so the handed-out pointer
    // stays valid until then.
    m_shared->state = Ready;
    return S_OK;
}

std::int32_t VideoFrameGrabber::GetState() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->state;
}

double VideoFrameGrabber::GetAspectRatio() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->aspect;
}

// A thread that is joinable but has set ended counts as finished.
bool VideoFrameGrabber::IsWorkerRunning() const { return m_shared->worker.joinable() && !m_shared->ended.IsSet(); }
