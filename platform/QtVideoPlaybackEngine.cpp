/*
 * Plays a video file through QMediaPlayer into a video sink, keeps the latest frame as packed
 * 32-bit RGB pixels, and paints it into a window's DC on demand. Progress is reported to a
 * callback as media-session events. Open only sets the source; the topology-ready event follows
 * once the player reports the media as loaded or invalid. Start plays from a position, or, at rate
 * zero, scrubs: it pauses, seeks, and reports completion on the next frame or after a timeout.
 * Times passed in and out are in 100-ns units and are converted to and from Qt's milliseconds.
 * Shutdown and the destructor stop any further reports.
 */
#include "platform/qt/QtVideoPlaybackEngine.h"

#include "platform/DC.h"
#include "platform/Wnd.h"

#include <QCoreApplication>
#include <QImage>
#include <QUrl>

#include <cstring>
#include <filesystem>

namespace plat {

namespace {

// A still frame that does not come (a position the player already shows)
// still completes the scrub.
constexpr int kScrubTimeoutMs = 1000;

} // namespace

QtVideoPlaybackEngine::QtVideoPlaybackEngine(Wnd* window, IMediaEventCallback* callback)
    : m_window(window), m_callback(callback)
{
    m_player.setVideoOutput(&m_sink);
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_context,
                     [this](QMediaPlayer::MediaStatus status) { OnStatus(status); });
    // An error counts only while opening. It is treated as invalid media, so the opener still
    // receives its ready event.
    QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_context, [this] {
        if (m_opening)
            OnStatus(QMediaPlayer::InvalidMedia);
    });
    QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_context,
                     [this](const QVideoFrame& frame) { OnFrame(frame); });
    m_scrubTimeout.setSingleShot(true);
    // The timer and the next frame both end a scrub; ScrubDone reports only the first of the two.
    QObject::connect(&m_scrubTimeout, &QTimer::timeout, &m_context, [this] { ScrubDone(); });
}

QtVideoPlaybackEngine::~QtVideoPlaybackEngine()
{
    // Set before stopping, so status changes raised by the stop produce no reports.
    m_shutDown = true;
    m_player.stop();
    m_player.setVideoOutput(static_cast<QVideoSink*>(nullptr));
}

void QtVideoPlaybackEngine::Report(DWORD type, HRESULT status, DWORD topologyStatus)
{
    if (!m_shutDown && m_callback != nullptr)
        m_callback->Invoke(MediaEvent{type, status, topologyStatus});
}

void QtVideoPlaybackEngine::OnStatus(QMediaPlayer::MediaStatus status)
{
    // Only the first loaded or invalid status after Open reports ready; clearing m_opening keeps
    // later status changes from reporting it again.
    if (m_opening && (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia)) {
        // A file that does not play still gets its presentation; it has no
        // display, which the player notes as a failure.
        m_opening = false;
        Report(MESessionTopologyStatus, S_OK, MF_TOPOSTATUS_READY);
    } else if (status == QMediaPlayer::EndOfMedia) {
        // m_atEnd makes the next Start at an explicit position stop the player first.
        m_atEnd = true;
        Report(MEEndOfPresentation);
    }
}

void QtVideoPlaybackEngine::OnFrame(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return;
    // Each frame replaces the stored pixels, and invalidating the window leads to a repaint
    // through PaintVideo.
    const QImage image = frame.toImage().convertToFormat(QImage::Format_RGB32);
    m_format.width = image.width();
    m_format.height = image.height();
    const std::size_t rowBytes = std::size_t(image.width()) * 4;
    m_pixels.resize(rowBytes * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(m_pixels.data() + rowBytes * std::size_t(y), image.constScanLine(y), rowBytes);
    const qint64 duration = m_player.duration();
    // The frame times are in µs, so the duration in ms is scaled by 1000; a frame that reaches the
    // duration marks the end.
    m_atEnd = duration > 0 && frame.endTime() >= duration * 1000;
    if (m_window != nullptr)
        m_window->Invalidate(false);
    if (m_scrubbing)
        ScrubDone();
}

void QtVideoPlaybackEngine::ScrubDone()
{
    // Guards against reporting twice when a frame and the timeout both arrive.
    if (!m_scrubbing)
        return;
    m_scrubbing = false;
    m_scrubTimeout.stop();
    Report(MESessionScrubSampleComplete);
}

HRESULT QtVideoPlaybackEngine::Open(const std::wstring& path)
{
    std::error_code error;
    // The error_code overload reports a failed check through the code instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return E_FAIL;
    m_pixels.clear();
    m_format = {};
    m_atEnd = false;
    m_opening = true;
    m_player.setSource(QUrl::fromLocalFile(QString::fromStdWString(path)));
    // Loading continues in the background; success here only means the source was set.
    return S_OK;
}

std::int64_t QtVideoPlaybackEngine::GetDuration() const
{
    const qint64 ms = m_player.duration();
    // 0 when the duration is unknown.
    return ms > 0 ? std::int64_t(ms) * 10000 : 0;
}

HRESULT QtVideoPlaybackEngine::GetVideoDisplay()
{
    // Fails for invalid media and for media without a video stream.
    return m_player.mediaStatus() != QMediaPlayer::InvalidMedia && m_player.hasVideo() ? S_OK : E_FAIL;
}

HRESULT QtVideoPlaybackEngine::GetRateControl() { return GetVideoDisplay(); }

HRESULT QtVideoPlaybackEngine::SetRate(float rate)
{
    // Only positive rates reach the player; a stored rate of zero puts Start into scrub mode.
    m_rate = rate;
    if (rate > 0.0f)
        m_player.setPlaybackRate(rate);
    return S_OK;
}

HRESULT QtVideoPlaybackEngine::Start(std::int64_t position)
{
    // Starting needs media that is set and not invalid.
    if (m_player.mediaStatus() == QMediaPlayer::NoMedia || m_player.mediaStatus() == QMediaPlayer::InvalidMedia)
        return E_UNEXPECTED;
    // After the end, stopping returns the player to the start before an explicit position is
    // applied; starting at the current position keeps it where it is.
    if (m_atEnd && position != kStartAtCurrentPosition) {
        m_player.stop();
        m_atEnd = false;
    }
    // Qt positions are milliseconds; the rest is truncated.
    const qint64 ms = position == kStartAtCurrentPosition ? m_player.position() : qint64(position / 10000);
    if (m_rate == 0.0f) {
        m_scrubbing = true;
        m_player.pause();
        m_player.setPosition(ms);
        m_scrubTimeout.start(kScrubTimeoutMs);
    } else {
        // When starting at the current position, playback simply resumes where the player is.
        if (position != kStartAtCurrentPosition)
            m_player.setPosition(ms);
        m_player.play();
    }
    return S_OK;
}

HRESULT QtVideoPlaybackEngine::Pause()
{
    // Ends a scrub without reporting it as complete.
    m_scrubbing = false;
    m_scrubTimeout.stop();
    m_player.pause();
    return S_OK;
}

HRESULT QtVideoPlaybackEngine::Close()
{
    // Clearing m_opening keeps a late status change from reporting ready for a source that is
    // closed.
    m_opening = m_scrubbing = false;
    m_scrubTimeout.stop();
    m_player.stop();
    m_player.setSource(QUrl());
    m_pixels.clear();
    Report(MESessionClosed);
    return S_OK;
}

HRESULT QtVideoPlaybackEngine::Shutdown()
{
    // The source stays set; after this, only reports are silenced.
    m_shutDown = true;
    m_player.stop();
    return S_OK;
}

HRESULT QtVideoPlaybackEngine::GetTime(std::int64_t* time)
{
    if (time == nullptr)
        return E_POINTER;
    *time = std::int64_t(m_player.position()) * 10000;
    return S_OK;
}

HRESULT QtVideoPlaybackEngine::RepaintVideo()
{
    if (m_window != nullptr)
        m_window->Invalidate(false);
    return S_OK;
}

void QtVideoPlaybackEngine::PaintVideo(DC& dc, const RECT& area)
{
    if (m_pixels.empty())
        return;
    BITMAPINFOHEADER header;
    header.biWidth = m_format.width;
    // A negative height marks the rows as top-down, matching the order of m_pixels.
    header.biHeight = -m_format.height;
    // HALFTONE is used while stretching, and the previous mode is put back afterwards.
    const int old = dc.SetStretchBltMode(HALFTONE);
    dc.StretchDIBits(area.left, area.top, area.right - area.left, area.bottom - area.top, 0, 0, m_format.width,
                     m_format.height, m_pixels.data(), &header, DIB_RGB_COLORS, SRCCOPY);
    dc.SetStretchBltMode(old);
}

HRESULT MFCreateMediaSession(Wnd* videoWindow, IMediaEventCallback* callback,
                             std::unique_ptr<IVideoPlaybackEngine>* session)
{
    if (session == nullptr)
        return E_POINTER;
    // The output is cleared first, so a failure leaves it empty.
    session->reset();
    // No engine is created before a QCoreApplication exists.
    if (QCoreApplication::instance() == nullptr)
        return E_UNEXPECTED;
    *session = std::make_unique<QtVideoPlaybackEngine>(videoWindow, callback);
    return S_OK;
}

} // namespace plat
