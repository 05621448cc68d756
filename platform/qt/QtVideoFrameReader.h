#pragma once
// Inside the layer only: the frame reader over Qt Multimedia. A paused player
// delivers, for each position it is sent to, the first frame at or after it
// into a video sink; the reader waits for that frame in a local event loop of
// its own thread.

#include "platform/VideoMedia.h"

#include <QMediaPlayer>
#include <QObject>
#include <QVideoFrame>
#include <QVideoSink>

namespace plat {

class QtVideoFrameReader final : public IVideoFrameReader {
public:
    QtVideoFrameReader();
    ~QtVideoFrameReader() override;

    HRESULT Open(const QString& path);

    std::int64_t GetDuration() const override;
    VideoFrameFormat GetFormat() const override;
    HRESULT SetPosition(std::int64_t position) override;
    HRESULT ReadSample(VideoSample* sample) override;

private:
    // Runs the thread's events until done() holds or the time is up.
    template <typename Done>
    bool WaitFor(Done&& done, int timeoutMs);
    // Sends the player to the millisecond and waits for the frame there.
    bool ShowFrameAt(std::int64_t ms);
    // After the last frame the paused player shows nothing more until it is
    // stopped and paused again.
    bool Rewind();
    void Deliver(const QVideoFrame& frame, VideoSample* sample);

    QObject m_context;
    QMediaPlayer m_player;
    QVideoSink m_sink;
    QVideoFrame m_shown;
    std::uint64_t m_framesShown = 0;
    VideoFrameFormat m_format;
    std::int64_t m_lastStartUs = -1;
    std::int64_t m_lastEndUs = -1;
    std::int64_t m_seekMs = 0;
    bool m_seekPending = true;
    bool m_atLastFrame = false;
};

} // namespace plat
