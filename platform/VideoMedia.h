#pragma once
// The media service the program reaches under the names of the Windows media
// libraries ("mfplat.dll", "mfreadwrite.dll"): a start-up that tells whether
// video can be decoded, and a frame reader. Our own types stand in for the
// COM interfaces; times are 100-ns units as on the original platform.

#include "core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

constexpr HRESULT MF_E_INVALIDREQUEST = static_cast<HRESULT>(0xC00D36B2u);
constexpr HRESULT MF_E_END_OF_STREAM = static_cast<HRESULT>(0xC00D3E84u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);

struct VideoFrameFormat {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t pixelAspectNumerator = 1;
    std::uint32_t pixelAspectDenominator = 1;
};

// One decoded frame: RGB32 (0xFFRRGGBB words), rows top-down, width × 4 bytes
// per row.
struct VideoSample {
    std::int64_t time = 0;
    VideoFrameFormat format;
    std::vector<BYTE> pixels;
};

// Reads the first video stream of one file. A reader belongs to the thread
// that made it: every call, and its destruction, happen on that thread.
class IVideoFrameReader {
public:
    virtual ~IVideoFrameReader() = default;
    // Duration of the presentation; -1 when unknown.
    virtual std::int64_t GetDuration() const = 0;
    virtual VideoFrameFormat GetFormat() const = 0;
    // The next ReadSample delivers the first frame at or after the position.
    virtual HRESULT SetPosition(std::int64_t position) = 0;
    // S_OK with the next frame, MF_E_END_OF_STREAM past the last one.
    virtual HRESULT ReadSample(VideoSample* sample) = 0;
};

// Entry points, as "mfplat.dll" and "mfreadwrite.dll" export them.
using PFN_MFStartup = HRESULT (*)(DWORD version, DWORD flags);
using PFN_MFShutdown = HRESULT (*)();
using PFN_MFCreateSourceReaderFromURL = HRESULT (*)(const wchar_t* url, std::unique_ptr<IVideoFrameReader>* reader);

// The layer's own entry points.
HRESULT MFStartup(DWORD version, DWORD flags);
HRESULT MFShutdown();
HRESULT MFCreateSourceReaderFromURL(const wchar_t* url, std::unique_ptr<IVideoFrameReader>* reader);

// Why video cannot be decoded, for the Video window; empty when it can.
std::wstring GetVideoBackendProblem();

} // namespace plat
