#pragma once
// Drawing a VIDEO row as the graph job does: chunks drawn again while the
// plug-in waits for its grabber, then the closing call with no samples.

#include "core/CXmlArchive.h"
#include "platform/DC.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/VideoFrameGrabber.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace testing_video {

constexpr std::int64_t kNoValue = std::int64_t(1) << 62;

struct VideoChunk {
    std::vector<BYTE> data;
    std::vector<std::int64_t> times; // one more than the samples: the chunk's end

    // A sample at the stamp (ns) naming a frame of file `file`.
    void Add(std::int64_t stamp, std::uint16_t file, double seconds)
    {
        const std::size_t at = data.size();
        data.resize(at + 10);
        std::memcpy(data.data() + at, &file, 2);
        std::memcpy(data.data() + at + 2, &seconds, 8);
        times.push_back(stamp);
    }
    void AddGap(std::int64_t stamp)
    {
        data.resize(data.size() + 10);
        times.push_back(stamp | kNoValue);
    }
    int Count() const { return int(data.size() / 10); }
};

// Waits until the grabber is neither opening nor grabbing; false when that
// takes too long.
inline bool Settled(const VideoFrameGrabber& grabber)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const auto state = grabber.GetState();
        if (state != VideoFrameGrabber::Opening && state != VideoFrameGrabber::Grabbing)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct RowRun {
    std::vector<int> answers;
    bool finished = false;
};

// x of a stamp t (ns) is (t − originTime) × scale + row.left.
inline RowRun DrawVideoRow(CSignalTypePlugin& plugin, plat::DC& dc, const RECT& row, VideoChunk chunk,
                           double scale, const std::string& fileList, const std::wstring& tracePath,
                           std::int64_t originTime = 0)
{
    CXmlArchive list = CXmlArchive::FromText(fileList.c_str(), true);
    chunk.times.push_back(chunk.times.empty() ? 0 : (chunk.times.back() & ~kNoValue) + 1);
    void* context = plugin.CreateDrawContext(dc, row, row.left, originTime, scale, false, 0, tracePath,
                                             fileList.empty() ? nullptr : &list);
    RowRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool past = chunk.Count() == 0;
    const std::int64_t none[1] = {0};
    while (std::chrono::steady_clock::now() < deadline) {
        const int answer = past ? plugin.DrawChunk(dc, context, 0, nullptr, 0, none, 0)
                                : plugin.DrawChunk(dc, context, 0, chunk.data.data(), chunk.data.size(),
                                                   chunk.times.data(), chunk.Count());
        run.answers.push_back(answer);
        if (answer == CSignalTypePlugin::DrawFinished) {
            run.finished = true;
            break;
        }
        if (answer == CSignalTypePlugin::DrawNextChunk)
            past = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    plugin.FreeDrawContext(context);
    return run;
}

} // namespace testing_video
