#pragma once
// The sample blocks of a stored signal as a graph job hands them to a
// plug-in: each block's bytes copied into a buffer of exactly their size (so
// that the sanitizer catches a read past them), its stamps with the stamp
// that follows, and a runner that draws them chunk by chunk.

#include "dm/Signal.h"
#include "dm/StampView.h"
#include "platform/DC.h"
#include "signals/CSignalTypePlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace testing_stored {

struct StoredChunk {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t length = 0;
    std::vector<std::int64_t> times; // count + 1
    int count = 0;
};

inline std::vector<StoredChunk> ReadChunks(DM::Signal& signal)
{
    std::vector<StoredChunk> chunks;
    for (std::int64_t index = 0; index < signal.GetSampleCount();) {
        std::int64_t first = index, count = 0;
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        DM::StampView stamps;
        EXPECT_EQ(signal.FindBlockBySample(first, data, length, stamps, count), 0u);
        if (count <= 0)
            break;
        StoredChunk chunk;
        chunk.data = std::make_unique<std::uint8_t[]>(length);
        chunk.length = length;
        std::copy(data, data + length, chunk.data.get());
        for (std::int64_t i = 0; i <= count; ++i)
            chunk.times.push_back(stamps[i]);
        chunk.count = static_cast<int>(count);
        chunks.push_back(std::move(chunk));
        index = first + count;
    }
    (void)signal.ReleaseReadBlocks(); // the last lookup found nothing and holds nothing
    return chunks;
}

// Time t lands on column row.left + (t − origin) × scale; the context is
// clipped to the row; one pass; answers every DrawChunk result.
inline std::vector<int> DrawChunks(CSignalTypePlugin& plugin, plat::DC& dc, const RECT& row,
                                   const std::vector<StoredChunk>& chunks, double scale = 1.0,
                                   std::int64_t origin = 0)
{
    dc.IntersectClipRect(row);
    void* context = plugin.CreateDrawContext(dc, row, row.left, origin, scale, false, 0, L"", nullptr);
    std::vector<int> answers;
    const std::int64_t none[1] = {0};
    for (std::size_t chunk = 0;; ++chunk) {
        const bool past = chunk >= chunks.size();
        const int answer = past ? plugin.DrawChunk(dc, context, 0, nullptr, 0, none, 0)
                                : plugin.DrawChunk(dc, context, 0, chunks[chunk].data.get(), chunks[chunk].length,
                                                   chunks[chunk].times.data(), chunks[chunk].count);
        answers.push_back(answer);
        if (answer != CSignalTypePlugin::DrawNextChunk)
            break;
    }
    plugin.FreeDrawContext(context);
    return answers;
}

} // namespace testing_stored
