/*
 * Provides fake media libraries for the video tests. Install registers fake entry points under the
 * media library names and restarts the graphics layer so that it binds to them. It also resets the
 * films, the recorded seeks and most counters. CreateReader finds a film by its bare file name
 * under the shared lock and hands out a FakeReader holding its own copy of that film. The reader
 * seeks to a key frame and returns frames one after another, each filled with a colour that
 * encodes its index. All counters and lists live in the single FakeMedia instance, so tests can
 * inspect what was asked.
 */
#include "FakeVideoMedia.h"

#include "platform/SystemLibrary.h"
#include "platform/VideoPlayback.h"
#include "signals/VideoFileList.h"
#include "ui/gfx/GraphEx.h"

#include <cstring>
#include <cstdlib>

namespace testing_video {

namespace {

// The fake library start and stop calls succeed without doing anything.
HRESULT Startup(DWORD, DWORD) { return S_OK; }
HRESULT Shutdown() { return S_OK; }
// The frame tests play nothing.
HRESULT NoSession(plat::Wnd*, plat::IMediaEventCallback*, std::unique_ptr<plat::IVideoPlaybackEngine>*)
{
    return E_FAIL;
}

// Each reader counts itself in readersAlive for its whole lifetime, so tests can check that
// readers are released.
class FakeReader final : public plat::IVideoFrameReader {
public:
    explicit FakeReader(FakeFilm film) : m_film(std::move(film)) { ++FakeMedia::Get().readersAlive; }
    ~FakeReader() override { --FakeMedia::Get().readersAlive; }

    std::int64_t GetDuration() const override { return m_film.duration; }
    plat::VideoFrameFormat GetFormat() const override
    {
        return {m_film.width, m_film.height, m_film.aspectNumerator, m_film.aspectDenominator};
    }
    HRESULT SetPosition(std::int64_t position) override
    {
        {
            FakeMedia& media = FakeMedia::Get();
            std::lock_guard guard(media.lock);
            media.seeks.push_back(position);
        }
        // Only indexes that are multiples of keyFrameEvery are candidates, and the last one whose
        // stamp is at or before the position wins. Example: frames every 100 with a key every 5,
        // seeking to 730, gives index 5 (stamp 500), because index 10 (stamp 1000) is past the
        // position. A position before the first frame gives index 0.
        int index = 0;
        for (int i = 0; i < int(m_film.frames.size()); i += m_film.keyFrameEvery)
            if (m_film.frames[std::size_t(i)] <= position)
                index = i;
        m_next = index;
        return S_OK;
    }
    HRESULT ReadSample(plat::VideoSample* sample) override
    {
        if (m_next >= int(m_film.frames.size()))
            return plat::MF_E_END_OF_STREAM;
        // The index advances and framesRead counts before the failure check, so a failing frame is
        // still used up and counted.
        const int index = m_next++;
        ++FakeMedia::Get().framesRead;
        if (m_film.failFrom >= 0 && index >= m_film.failFrom)
            return E_FAIL;
        sample->time = m_film.frames[std::size_t(index)];
        sample->format = GetFormat();
        // The height is taken by magnitude, so a negative height still gives width × |height|
        // pixels.
        const std::size_t pixels = std::size_t(m_film.width) * std::size_t(std::abs(m_film.height));
        const COLORREF c = FrameColour(index);
        // COLORREF keeps red in its low byte, so the channels are rearranged into an opaque
        // 0xAARRGGBB word.
        const std::uint32_t word = 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) |
                                   (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        sample->pixels.resize(pixels * 4);
        for (std::size_t i = 0; i < pixels; ++i)
            std::memcpy(sample->pixels.data() + i * 4, &word, 4);
        // Dropping 4 bytes leaves the frame one pixel short of what its format needs.
        if (m_film.shortFrom >= 0 && index >= m_film.shortFrom)
            sample->pixels.resize(pixels * 4 - 4);
        return S_OK;
    }

private:
    FakeFilm m_film;
    int m_next = 0;
};

} // namespace

// Duration is step × n and ignores first. For example, 3 frames with step 10 from 0 give stamps 0,
// 10, 20 and duration 30.
FakeFilm EvenFilm(int n, std::int64_t step, std::int64_t first)
{
    FakeFilm film;
    for (int i = 0; i < n; ++i)
        film.frames.push_back(first + step * i);
    film.duration = step * n;
    return film;
}

// A function-local static, so the readers, the static CreateReader and the tests all share one
// instance.
FakeMedia& FakeMedia::Get()
{
    static FakeMedia media;
    return media;
}

void FakeMedia::Install()
{
    // The gate is opened first so that no open left blocked by an earlier test keeps waiting;
    // readersAlive is not reset.
    openGate.Set();
    {
        std::lock_guard guard(lock);
        films.clear();
        seeks.clear();
    }
    opens = openEnds = framesRead = 0;
    // The layer is shut down before the fakes are registered and started again after, so it binds
    // to the fake entries.
    GraphEx_Exit();
    plat::RegisterSystemLibrary(L"mfplat.dll", {{"MFStartup", reinterpret_cast<void*>(&Startup)},
                                                {"MFShutdown", reinterpret_cast<void*>(&Shutdown)}});
    plat::RegisterSystemLibrary(L"mfreadwrite.dll",
                                {{"MFCreateSourceReaderFromURL", reinterpret_cast<void*>(&CreateReader)}});
    plat::RegisterSystemLibrary(L"mf.dll", {{"MFCreateMediaSession", reinterpret_cast<void*>(&NoSession)}});
    GraphEx_Init();
}

void FakeMedia::Uninstall()
{
    // The layer is shut down before the registrations are reset, so it does not stay bound to
    // fakes that are gone.
    GraphEx_Exit();
    plat::ResetSystemLibraries();
}

void FakeMedia::AddFilm(const std::wstring& name, FakeFilm film)
{
    std::lock_guard guard(lock);
    films[name] = std::move(film);
}

HRESULT FakeMedia::CreateReader(const wchar_t* url, std::unique_ptr<plat::IVideoFrameReader>* reader)
{
    FakeMedia& media = Get();
    // opens counts before the wait and openEnds after it, so a test holding the gate can see that
    // an open has started but not finished.
    ++media.opens;
    media.openGate.Wait();
    HRESULT hr = E_FAIL;
    {
        std::lock_guard guard(media.lock);
        const auto film = media.films.find(BareVideoFileName(url));
        // A name with no film returns E_FAIL and leaves the reader untouched.
        if (film != media.films.end()) {
            *reader = std::make_unique<FakeReader>(film->second);
            hr = S_OK;
        }
    }
    ++media.openEnds;
    return hr;
}

} // namespace testing_video
