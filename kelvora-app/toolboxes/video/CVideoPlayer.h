#pragma once
// Plays one video file into a window through the media layer's session: a
// still frame at any position (scrubbing at rate 0), playing at rate 1,
// pausing, and the position, with positions optionally mapped from the
// caller's own time line. The session's events arrive on any thread; they
// are posted to the event window as "VideoPlayerEvent" and handled there on
// the UI thread (HandleEvent).

#include "core/CManualResetEvent.h"
#include "core/WinTypes.h"
#include "platform/VideoPlayback.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {
class DC;
class Wnd;
} // namespace plat

enum class VideoPlayerState : std::int32_t {
    Closed = 0,
    Opening = 1,
    Scrubbing = 2,
    Scrubbed = 3,
    Playing = 4,
    Paused = 5,
    Ready = 6,
    Failed = 7,
    Closing = 8,
};

class CVideoPlayer final : public plat::IMediaEventCallback {
public:
    // How long Close waits for the session to report that it closed.
    static constexpr unsigned CloseTimeoutMs = 1000;

    // E_POINTER without out; E_FAIL when video is not available.
    static HRESULT CreateInstance(plat::Wnd* videoWindow, plat::Wnd* eventWindow,
                                  std::unique_ptr<CVideoPlayer>* player);
    ~CVideoPlayer() override;

    HRESULT Open(const std::wstring& path);
    HRESULT Close();
    HRESULT Shutdown();
    HRESULT Play();
    HRESULT Pause();
    // Mapped: position is on the caller's line, where offset stands for the
    // video's first frame.
    HRESULT Seek(std::int64_t position, bool mapped, std::int64_t offset);
    // rate 0 shows a still frame; position kStartAtCurrentPosition starts
    // where the presentation is.
    HRESULT Start(float rate, std::int64_t position);
    HRESULT GetPosition(std::int64_t* position, bool mapped, std::int64_t offset);
    HRESULT Repaint();
    void ResizeVideo(int cx, int cy);
    // The renderer's part of the window's paint.
    void PaintVideo(plat::DC& dc, const RECT& area);
    HRESULT HandleEvent(const plat::MediaEvent& event);
    bool HasVideoDisplay() const { return m_hasDisplay; }
    VideoPlayerState GetState() const { return m_state.load(); }

    // The session's events; any thread.
    void Invoke(const plat::MediaEvent& event) override;

    // The registered message the events travel in: WPARAM the type, LPARAM
    // the status (low 32 bits) and the topology status (high 32 bits).
    static UINT GetEventMessage();
    static plat::MediaEvent EventFromMessage(WPARAM wParam, LPARAM lParam);

private:
    CVideoPlayer(plat::Wnd* videoWindow, plat::Wnd* eventWindow);
    void ReleaseControls();

    plat::Wnd* m_videoWindow;
    plat::Wnd* m_eventWindow;
    CManualResetEvent m_closed;
    std::atomic<VideoPlayerState> m_state{VideoPlayerState::Closed};
    std::int64_t m_duration = 0;
    bool m_playPending = false;
    bool m_seekPending = false;
    std::int64_t m_pendingPosition = 0;
    // The pending position counts from the first frame, whose stamp is not
    // known yet.
    bool m_pendingFromFirstFrame = false;
    std::int64_t m_firstSampleTime = 0;
    std::unique_ptr<plat::IVideoPlaybackEngine> m_session;
    bool m_hasDisplay = false;
    bool m_hasRateControl = false;
};
