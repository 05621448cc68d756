/*
 * Offers a fake playback engine and fake library entry points under the media libraries' names, so
 * code that opens a video gets a session that only records its calls. InstallFakeSessions resets
 * the static switches, registers the entry points and restarts GraphEx around those registrations;
 * UninstallFakeSessions undoes it. Each MakeSession call creates a new FakeSession, which becomes
 * `last` so a test can read its `calls` and `paths`, set `time`, or fire events through its stored
 * callback.
 */
#pragma once
// A playback session that only records what it is told, offered under the
// media libraries' names; the tests play the session's events themselves.

#include "platform/SystemLibrary.h"
#include "platform/VideoMedia.h"
#include "platform/VideoPlayback.h"
#include "ui/gfx/GraphEx.h"

#include <memory>
#include <string>
#include <vector>

namespace video_test {

using plat::MediaEvent;

struct FakeSession final : plat::IVideoPlaybackEngine {
    // Most recently constructed session; a test reaches the session the code under test created
    // through this.
    static inline FakeSession* last = nullptr;
    // Static switches shared by every session; InstallFakeSessions sets them back to their
    // defaults.
    static inline bool openFails = false;
    static inline bool withPicture = true;
    static inline bool reportsClose = true;

    explicit FakeSession(plat::IMediaEventCallback* sink) : callback(sink) { last = this; }
    ~FakeSession() override
    {
        // Cleared only when this session is still the latest, so destroying an older session
        // leaves a newer one reachable.
        if (last == this)
            last = nullptr;
    }

    HRESULT Open(const std::wstring& path) override
    {
        calls.push_back("open");
        paths.push_back(path);
        // An empty path fails even while openFails is false.
        return openFails || path.empty() ? E_FAIL : S_OK;
    }
    std::int64_t GetDuration() const override { return 40000000; }
    std::int64_t GetFirstSampleTime() const override { return 2000000; }
    HRESULT GetVideoDisplay() override { return withPicture ? S_OK : E_FAIL; }
    HRESULT GetRateControl() override { return S_OK; }
    HRESULT SetRate(float rate) override
    {
        // The rate is truncated to an int, so a rate of 1.5 is recorded as "rate 1".
        calls.push_back("rate " + std::to_string(int(rate)));
        return S_OK;
    }
    HRESULT Start(std::int64_t position) override
    {
        // The "start here" marker lets a test tell a resume from a seek to a given position.
        calls.push_back(position == plat::kStartAtCurrentPosition ? "start here" : "start " + std::to_string(position));
        return S_OK;
    }
    HRESULT Pause() override
    {
        calls.push_back("pause");
        return S_OK;
    }
    HRESULT Close() override
    {
        calls.push_back("close");
        // The closed event is delivered synchronously inside Close, before Close returns.
        if (reportsClose)
            callback->Invoke(MediaEvent{plat::MESessionClosed});
        return S_OK;
    }
    HRESULT Shutdown() override { return S_OK; }
    HRESULT GetTime(std::int64_t* t) override
    {
        *t = time;
        return S_OK;
    }
    void SetVideoSize(int, int) override {}
    HRESULT RepaintVideo() override { return S_OK; }
    void PaintVideo(plat::DC&, const RECT&) override {}

    plat::IMediaEventCallback* callback;
    std::vector<std::string> calls;
    std::int64_t time = 0;
    std::vector<std::wstring> paths;
};

// Media start-up and shutdown always succeed.
inline HRESULT Startup(DWORD, DWORD) { return S_OK; }
inline HRESULT Shutdown() { return S_OK; }
// Source reader creation always fails, so frame reading is never available.
inline HRESULT NoReader(const wchar_t*, std::unique_ptr<plat::IVideoFrameReader>*) { return E_FAIL; }
inline HRESULT MakeSession(plat::Wnd*, plat::IMediaEventCallback* callback,
                           std::unique_ptr<plat::IVideoPlaybackEngine>* out)
{
    *out = std::make_unique<FakeSession>(callback);
    return S_OK;
}

inline void InstallFakeSessions()
{
    FakeSession::openFails = false;
    FakeSession::withPicture = true;
    FakeSession::reportsClose = true;
    // GraphEx is shut down before the registrations and started again after them, so its start
    // runs against these entries.
    GraphEx_Exit();
    plat::RegisterSystemLibrary(L"mfplat.dll", {{"MFStartup", reinterpret_cast<void*>(&Startup)},
                                                {"MFShutdown", reinterpret_cast<void*>(&Shutdown)}});
    plat::RegisterSystemLibrary(L"mfreadwrite.dll",
                                {{"MFCreateSourceReaderFromURL", reinterpret_cast<void*>(&NoReader)}});
    plat::RegisterSystemLibrary(L"mf.dll", {{"MFCreateMediaSession", reinterpret_cast<void*>(&MakeSession)}});
    GraphEx_Init();
}

inline void UninstallFakeSessions()
{
    GraphEx_Exit();
    // Removes every registered library, not only the three registered above.
    plat::ResetSystemLibraries();
}

} // namespace video_test
