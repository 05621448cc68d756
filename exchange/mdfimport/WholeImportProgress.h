#pragma once
// The percent of an import without a window (kvimport) over the whole of
// it: reading the source's records, then writing into the target's file
// what its cache still holds, each weighted by the bytes it moves. While
// the records are read, the writing is expected to move as many bytes as
// the cache may hold (or as the records, when fewer); once it starts, it
// is measured against what the cache holds. 100 comes only once the target
// is closed, and the percent never goes back.

#include <cstdint>
#include <functional>

class WholeImportProgress {
public:
    WholeImportProgress(std::uint64_t cacheLimit, std::function<void(int)> report);

    // Bytes of the source's records read so far, of those announced.
    void Reading(std::uint64_t read, std::uint64_t announced);
    // Bytes the target's cache still has to write; the first call ends the
    // reading.
    void Writing(std::uint64_t left);
    void Closed();

private:
    void Report(double share);

    std::uint64_t m_cacheLimit;
    std::function<void(int)> m_report;
    // The reading's share of the whole, fixed when the writing starts.
    double m_readingShare = 0;
    bool m_writing = false;
    std::uint64_t m_toWrite = 0;
    int m_shown = -1;
};
