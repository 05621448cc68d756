#pragma once
// Runs a plug-in's drawing of one row as a graph job does: the context made
// once, pass 0 and then pass 1 chunk by chunk, each pass restarting at the
// first chunk, a count of 0 past the last chunk, and the context freed.

#include "signals/CSignalTypePlugin.h"

#include <cstdint>
#include <vector>

namespace testing_numeric {

template <class T>
struct SampleChunk {
    std::vector<T> values;
    std::vector<std::int64_t> times; // one more than values
    int Count() const { return static_cast<int>(values.size()); }
};

// Samples at the given stamps cut into chunks of at most `size` samples.
template <class T>
std::vector<SampleChunk<T>> Chunked(const std::vector<T>& values, const std::vector<std::int64_t>& stamps,
                                    std::int64_t endStamp, std::size_t size)
{
    std::vector<SampleChunk<T>> chunks;
    for (std::size_t at = 0; at < values.size(); at += size) {
        const std::size_t end = std::min(values.size(), at + size);
        SampleChunk<T> chunk;
        chunk.values.assign(values.begin() + at, values.begin() + end);
        chunk.times.assign(stamps.begin() + at, stamps.begin() + end);
        chunk.times.push_back(end < stamps.size() ? stamps[end] : endStamp);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// Time t lands on column row.left + t × scale. Answers every DrawChunk result.
template <class T>
std::vector<int> RunJob(CSignalTypePlugin& plugin, plat::DC& dc, const RECT& row,
                        const std::vector<SampleChunk<T>>& chunks, double scale = 1.0, bool compact = false)
{
    void* context = plugin.CreateDrawContext(dc, row, row.left, 0, scale, compact, 0, L"", nullptr);
    std::vector<int> answers;
    int pass = 0;
    std::size_t chunk = 0;
    const std::int64_t none[1] = {0};
    while (answers.size() < 100000) {
        const bool past = chunk >= chunks.size();
        const int answer = past ? plugin.DrawChunk(dc, context, pass, nullptr, 0, none, 0)
                                : plugin.DrawChunk(dc, context, pass, chunks[chunk].values.data(),
                                                   chunks[chunk].values.size() * sizeof(T), chunks[chunk].times.data(),
                                                   chunks[chunk].Count());
        answers.push_back(answer);
        if (answer == 1) {
            ++chunk;
        } else if (answer == 2) {
            ++pass;
            chunk = 0;
        } else if (answer == 3) {
            break;
        }
    }
    plugin.FreeDrawContext(context);
    return answers;
}

} // namespace testing_numeric
