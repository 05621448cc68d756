#pragma once
// Decodes single video frames for the VIDEO rows on a worker thread of its
// own, so that drawing never waits for a decoder: the drawing thread asks
// (Open, RequestFrame), goes on with other work and takes the frame once the
// state says it is there.
//
// States: 0 idle, 1 opening, 2 ready, 3 grabbing, 4 frame ready.
//   0, 2, 4 --Open--> 1 --opened / failed--> 2 / 0
//   2, 4 --RequestFrame--> 3 --grabbed / failed--> 4 / 2
//   4 --TakeFrame--> 2
// The file stays open between frames; a grab seeks to the key frame before
// the target and decodes on from there.

#include "core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class VideoFrameGrabber {
public:
    enum State : std::int32_t { Idle = 0, Opening = 1, Ready = 2, Grabbing = 3, FrameReady = 4 };
    static constexpr double DefaultAspectRatio = 1.333;
    // How long the stop waits for the worker before leaving it to end alone.
    static constexpr unsigned StopTimeoutMs = 10000;

    explicit VideoFrameGrabber(unsigned stopTimeoutMs = StopTimeoutMs);
    // Stops the worker: a worker that does not end in time is left to end
    // alone, holding what it shares with the grabber.
    ~VideoFrameGrabber();
    VideoFrameGrabber(const VideoFrameGrabber&) = delete;
    VideoFrameGrabber& operator=(const VideoFrameGrabber&) = delete;

    // MF_E_INVALIDREQUEST while opening or grabbing.
    HRESULT Open(const std::wstring& path);
    // Times in 100 ns; relative: time is on the scale of base, which stands
    // for the video's first frame. MF_E_INVALIDREQUEST unless ready; a
    // target whose grab failed before in this file answers that failure
    // again at once, so a frame that cannot be decoded is asked for once.
    HRESULT RequestFrame(std::int64_t time, bool relative, std::int64_t base);
    // In state 4: the frame (a 40-byte bitmap header, then the pixels),
    // owned by the grabber and untouched until the next RequestFrame.
    HRESULT TakeFrame(const BYTE** frame);
    std::int32_t GetState() const;
    // Display aspect of the frames; 1.333 until a frame size is known.
    double GetAspectRatio() const;
    // Whether a worker is still running, for the stop's tests.
    bool IsWorkerRunning() const;

    struct Shared;

private:
    void Wake();

    std::shared_ptr<Shared> m_shared;
    unsigned m_stopTimeoutMs;
};
