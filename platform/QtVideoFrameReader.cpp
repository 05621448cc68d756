/*
 * Reads decoded frames from a video file one at a time. It drives a QMediaPlayer that stays paused
 * and seeks, while a video sink collects the frames it shows. Open loads the file and waits for
 * the first frame to learn the size. SetPosition only records a seek, which the next ReadSample
 * carries out; without one, ReadSample asks for the position just after the end of the last frame
 * it delivered. ReadSample then waits for a frame that covers that position and copies it out as
 * 32-bit RGB rows. Waits spin a local event loop, so the slot that updates m_shown and
 * m_framesShown runs while the caller blocks. Times handed out are in 100-ns units.
 */
#include "platform/qt/QtVideoFrameReader.h"

#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QUrl>

#include <cstring>

namespace plat {

namespace {

// Long enough for a decode from the key frame before the position on a slow,
// shared machine; a frame that takes longer counts as missing.
constexpr int kFrameTimeoutMs = 3000;
// How long Open waits for the media status to settle.
constexpr int kLoadTimeoutMs = 5000;

} // namespace

QtVideoFrameReader::QtVideoFrameReader()
{
    m_player.setVideoOutput(&m_sink);
    // The sink may report from the decoder's thread; the context object
    // brings the frame to this thread.
    QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_context, [this](const QVideoFrame& frame) {
        // Counting frames lets a waiter notice a new frame even when its content matches the last
        // one.
        if (!frame.isValid())
            return;
        m_shown = frame;
        ++m_framesShown;
    });
}

QtVideoFrameReader::~QtVideoFrameReader()
{
    m_player.stop();
    m_player.setVideoOutput(static_cast<QVideoSink*>(nullptr));
}

template <typename Done>
bool QtVideoFrameReader::WaitFor(Done&& done, int timeoutMs)
{
    // A condition that already holds returns without entering an event loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // Queued, so a signal raised before exec is entered still ends the loop once it runs rather
    // than being lost.
    QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    timer.start(timeoutMs);
    // Any frame, status change or error wakes the loop, and the condition is checked again after
    // each; the timer ends the wait whatever happens.
    while (!done() && !timedOut)
        loop.exec();
    // Checked once more, so a condition met at the moment of the timeout still counts.
    return done();
}

HRESULT QtVideoFrameReader::Open(const QString& path)
{
    if (path.isEmpty())
        return E_INVALIDARG;
    m_player.setSource(QUrl::fromLocalFile(path));
    // Invalid media and errors also count as settled, so a failed load does not wait for the full
    // timeout.
    const auto loaded = [this] {
        const auto status = m_player.mediaStatus();
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia ||
               m_player.error() != QMediaPlayer::NoError;
    };
    if (!WaitFor(loaded, kLoadTimeoutMs) || m_player.mediaStatus() != QMediaPlayer::LoadedMedia ||
        !m_player.hasVideo())
        return E_FAIL;
    // Pausing a freshly loaded player makes it show its first frame; the counter taken beforehand
    // detects that frame's arrival.
    const std::uint64_t before = m_framesShown;
    m_player.pause();
    if (!WaitFor([&] { return m_framesShown != before; }, kFrameTimeoutMs))
        return E_FAIL;
    const QSize size = m_shown.size();
    m_format.width = size.width();
    m_format.height = size.height();
    // The size comes from that first frame, and a frame with zero width or height fails the open.
    return m_format.width > 0 && m_format.height > 0 ? S_OK : E_FAIL;
}

std::int64_t QtVideoFrameReader::GetDuration() const
{
    const qint64 ms = m_player.duration();
    // Qt gives the duration in milliseconds, and 1 ms is 10000 units of 100 ns; -1 means the
    // duration is unknown.
    return ms > 0 ? std::int64_t(ms) * 10000 : -1;
}

VideoFrameFormat QtVideoFrameReader::GetFormat() const { return m_format; }

HRESULT QtVideoFrameReader::SetPosition(std::int64_t position)
{
    // Qt positions are milliseconds; the rest is truncated.
    m_seekMs = position > 0 ? position / 10000 : 0;
    // Example: 25,000,000 units (2.5 s) become 2500 ms. Negative positions become 0. The seek
    // happens on the next ReadSample.
    m_seekPending = true;
    return S_OK;
}

bool QtVideoFrameReader::Rewind()
{
    const std::uint64_t before = m_framesShown;
    // Stop returns the player to the start, and pause makes it show the first frame again, which
    // this waits for.
    m_player.stop();
    m_player.pause();
    m_atLastFrame = false;
    return WaitFor([&] { return m_framesShown != before; }, kFrameTimeoutMs);
}

bool QtVideoFrameReader::ShowFrameAt(std::int64_t ms)
{
    // A frame covers the millisecond asked for when its span overlaps [fromUs, fromUs + 1000). For
    // example, ms 40 is covered by a frame running from 33367 to 66733 µs.
    const std::int64_t fromUs = ms * 1000;
    const auto covers = [fromUs](const QVideoFrame& frame) {
        return frame.isValid() && frame.endTime() > fromUs && frame.startTime() < fromUs + 1000;
    };
    // The player does not show a frame again for the position it is at.
    if (covers(m_shown) && m_shown.startTime() >= m_lastEndUs)
        return true;
    // After the last frame, the player is reset to the beginning before it is sent to a new
    // position.
    if (m_atLastFrame && !Rewind())
        return false;
    const std::uint64_t before = m_framesShown;
    m_player.setPosition(ms);
    // Frames decoded before the jump may still arrive; only one that covers or
    // follows the position counts.
    return WaitFor([&] { return m_framesShown != before && m_shown.endTime() > fromUs; }, kFrameTimeoutMs);
}

HRESULT QtVideoFrameReader::ReadSample(VideoSample* sample)
{
    if (sample == nullptr)
        return E_POINTER;
    std::int64_t ms;
    if (m_seekPending) {
        ms = m_seekMs;
        // Clearing the last times lets any covering frame qualify in ShowFrameAt, even the one
        // already shown.
        m_lastStartUs = m_lastEndUs = -1;
    } else {
        // The end of the last frame is rounded up to whole milliseconds. For example, a frame from
        // 0 to 33366 µs leads to ms 34. When the end does not lie past the start, the next
        // millisecond after the start is used instead.
        ms = m_lastEndUs > m_lastStartUs ? (m_lastEndUs + 999) / 1000 : m_lastStartUs / 1000 + 1;
    }
    m_seekPending = false;
    const qint64 durationMs = m_player.duration();
    // A position at or past a known duration ends the stream without a seek.
    if (durationMs > 0 && ms >= durationMs)
        return MF_E_END_OF_STREAM;
    if (!ShowFrameAt(ms)) {
        // Nothing at or after the position: the stream has ended there.
        Rewind();
        return MF_E_END_OF_STREAM;
    }
    Deliver(m_shown, sample);
    return S_OK;
}

void QtVideoFrameReader::Deliver(const QVideoFrame& frame, VideoSample* sample)
{
    // These times drive the next ReadSample; a frame whose end reaches the duration (converted
    // from ms to µs) marks the last frame.
    m_lastStartUs = frame.startTime();
    m_lastEndUs = frame.endTime();
    const qint64 durationMs = m_player.duration();
    m_atLastFrame = durationMs > 0 && m_lastEndUs >= durationMs * 1000;
    const QImage image = frame.toImage().convertToFormat(QImage::Format_RGB32);
    m_format.width = image.width();
    m_format.height = image.height();
    // Frame times are in µs, so multiplying by 10 gives units of 100 ns.
    sample->time = m_lastStartUs * 10;
    sample->format = m_format;
    // The rows are copied into a tightly packed buffer of width × 4 bytes each, top row first, and
    // the format is updated from the converted image.
    const std::size_t rowBytes = std::size_t(image.width()) * 4;
    sample->pixels.resize(rowBytes * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(sample->pixels.data() + rowBytes * std::size_t(y), image.constScanLine(y), rowBytes);
}

} // namespace plat
