#pragma once
// A stand-in for the media libraries: films described in memory, found by
// their bare file name, read by a frame reader that seeks to the key frame
// before a position and decodes on from there, as a real decoder does. It
// counts what it is asked, can hold an open until the test lets it go, and
// fails where a film says so.

#include "core/CManualResetEvent.h"
#include "core/WinTypes.h"
#include "platform/VideoMedia.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testing_video {

struct FakeFilm {
    // Frame stamps in 100 ns, ascending.
    std::vector<std::int64_t> frames;
    int keyFrameEvery = 5;
    std::int32_t width = 40;
    std::int32_t height = 30;
    std::uint32_t aspectNumerator = 1;
    std::uint32_t aspectDenominator = 1;
    std::int64_t duration = 0;
    // Frames from this index on fail to decode; -1 none.
    int failFrom = -1;
    // Frames from this index on carry fewer bytes than their size needs.
    int shortFrom = -1;
};

// n frames, one each `step` (100 ns) from `first`.
FakeFilm EvenFilm(int n, std::int64_t step, std::int64_t first = 0);

// A uniform frame colour that names the frame index.
constexpr COLORREF FrameColour(int index) { return RGB(BYTE(10 + index), 0x80, 0x40); }

class FakeMedia {
public:
    static FakeMedia& Get();

    // Offers the fake under the media libraries' names and binds it.
    void Install();
    // Back to the layer's own offer.
    void Uninstall();
    void AddFilm(const std::wstring& name, FakeFilm film);

    std::atomic<int> opens{0};
    std::atomic<int> openEnds{0};
    std::atomic<int> readersAlive{0};
    std::atomic<int> framesRead{0};
    // Opens wait here; set unless a test holds them.
    CManualResetEvent openGate;

    std::mutex lock;
    std::map<std::wstring, FakeFilm> films;
    // Every position a reader was sent to.
    std::vector<std::int64_t> seeks;

    static HRESULT CreateReader(const wchar_t* url, std::unique_ptr<plat::IVideoFrameReader>* reader);
};

} // namespace testing_video
