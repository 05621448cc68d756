#pragma once
// The playback side of the media service, reached as "mf.dll"'s
// MFCreateMediaSession: a session that plays one file's picture into a window
// (no sound), shows still frames, and reports its progress as the media
// session's numbered events. Our own types stand in for the COM interfaces;
// positions are 100-ns units.

#include "core/WinTypes.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace plat {

class DC;
class Wnd;

constexpr DWORD MESessionClosed = 106;
constexpr DWORD MESessionScrubSampleComplete = 109;
constexpr DWORD MESessionTopologyStatus = 111;
constexpr DWORD MENewPresentation = 113;
constexpr DWORD MEEndOfPresentation = 211;
constexpr DWORD MF_TOPOSTATUS_READY = 100;

// Start from where the presentation is.
constexpr std::int64_t kStartAtCurrentPosition = std::numeric_limits<std::int64_t>::max();

struct MediaEvent {
    DWORD type = 0;
    HRESULT status = S_OK;
    // For MESessionTopologyStatus.
    DWORD topologyStatus = 0;
};

// Receives the session's events, on whatever thread the session reports.
class IMediaEventCallback {
public:
    virtual ~IMediaEventCallback() = default;
    virtual void Invoke(const MediaEvent& event) = 0;
};

class IVideoPlaybackEngine {
public:
    virtual ~IVideoPlaybackEngine() = default;
    // Resolves the file and builds the presentation; MESessionTopologyStatus
    // with MF_TOPOSTATUS_READY follows once it can start.
    virtual HRESULT Open(const std::wstring& path) = 0;
    // Once ready: the presentation's duration and its first frame's stamp.
    virtual std::int64_t GetDuration() const = 0;
    virtual std::int64_t GetFirstSampleTime() const = 0;
    // The renderer's display and the rate control; they fail for a
    // presentation without a picture.
    virtual HRESULT GetVideoDisplay() = 0;
    virtual HRESULT GetRateControl() = 0;
    virtual HRESULT SetRate(float rate) = 0;
    // At rate 0 the frame at the position is shown and
    // MESessionScrubSampleComplete follows; MEEndOfPresentation at the end.
    virtual HRESULT Start(std::int64_t position) = 0;
    virtual HRESULT Pause() = 0;
    // MESessionClosed follows.
    virtual HRESULT Close() = 0;
    virtual HRESULT Shutdown() = 0;
    virtual HRESULT GetTime(std::int64_t* time) = 0;
    // The renderer: the video scaled into the window's area.
    virtual void SetVideoSize(int cx, int cy) = 0;
    virtual HRESULT RepaintVideo() = 0;
    virtual void PaintVideo(DC& dc, const RECT& area) = 0;
};

using PFN_MFCreateMediaSession = HRESULT (*)(Wnd* videoWindow, IMediaEventCallback* callback,
                                             std::unique_ptr<IVideoPlaybackEngine>* session);

// The layer's own session over Qt Multimedia, living on the UI thread.
HRESULT MFCreateMediaSession(Wnd* videoWindow, IMediaEventCallback* callback,
                             std::unique_ptr<IVideoPlaybackEngine>* session);

} // namespace plat
