#pragma once
// Inside the layer only: the playback session over Qt Multimedia. It lives
// on the UI thread; Qt's signals become the session's events, and the last
// frame is kept so that the window can paint it at any time.

#include "platform/VideoPlayback.h"
#include "platform/VideoMedia.h"

#include <QMediaPlayer>
#include <QObject>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <vector>

namespace plat {

class QtVideoPlaybackEngine final : public IVideoPlaybackEngine {
public:
    QtVideoPlaybackEngine(Wnd* window, IMediaEventCallback* callback);
    ~QtVideoPlaybackEngine() override;

    HRESULT Open(const std::wstring& path) override;
    std::int64_t GetDuration() const override;
    std::int64_t GetFirstSampleTime() const override { return 0; }
    HRESULT GetVideoDisplay() override;
    HRESULT GetRateControl() override;
    HRESULT SetRate(float rate) override;
    HRESULT Start(std::int64_t position) override;
    HRESULT Pause() override;
    HRESULT Close() override;
    HRESULT Shutdown() override;
    HRESULT GetTime(std::int64_t* time) override;
    void SetVideoSize(int, int) override {}
    HRESULT RepaintVideo() override;
    void PaintVideo(DC& dc, const RECT& area) override;

private:
    void Report(DWORD type, HRESULT status = S_OK, DWORD topologyStatus = 0);
    void OnStatus(QMediaPlayer::MediaStatus status);
    void OnFrame(const QVideoFrame& frame);
    void ScrubDone();

    Wnd* m_window;
    IMediaEventCallback* m_callback;
    QObject m_context;
    QMediaPlayer m_player;
    QVideoSink m_sink;
    QTimer m_scrubTimeout;
    bool m_opening = false;
    bool m_scrubbing = false;
    bool m_shutDown = false;
    float m_rate = 1.0f;
    // After the last frame a paused player shows nothing new until stopped.
    bool m_atEnd = false;
    VideoFrameFormat m_format;
    std::vector<BYTE> m_pixels;
};

} // namespace plat
