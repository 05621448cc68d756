/*
 * Turns read and write byte counts into one rising percent and hands it to the callback only when
 * it grows. Reading calls size the reading's share from the announced bytes and the cache limit.
 * The first Writing call freezes that share and the bytes left, and later calls fill the rest of
 * the whole. Report never passes 99, so 100 comes only from Closed.
 */
#include "exchange/mdfimport/WholeImportProgress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Everything before the close: its last percent waits for the closed file.
constexpr double kBeforeClose = 99.0;

} // namespace

WholeImportProgress::WholeImportProgress(std::uint64_t cacheLimit, std::function<void(int)> report)
    : m_cacheLimit(cacheLimit), m_report(std::move(report))
{
}

void WholeImportProgress::Reading(std::uint64_t read, std::uint64_t announced)
{
    // Once writing has begun, late reading calls are ignored, so the frozen share cannot change.
    if (m_writing)
        return;
    if (announced == 0) {
        Report(0);
        return;
    }
    const double expectedWrite = static_cast<double>(std::min(announced, m_cacheLimit));
    // Example: 300 bytes announced with a cache limit of 100 gives a share of 300/400 = 0.75, so
    // half read reports floor(99 × 0.375) = 37.
    m_readingShare = static_cast<double>(announced) / (static_cast<double>(announced) + expectedWrite);
    Report(m_readingShare * std::min(1.0, static_cast<double>(read) / static_cast<double>(announced)));
}

void WholeImportProgress::Writing(std::uint64_t left)
{
    if (!m_writing) {
        m_writing = true;
        m_toWrite = left;
    }
    // With nothing to write, the writing counts as done.
    const double written =
        m_toWrite == 0 ? 1.0 : 1.0 - static_cast<double>(std::min(left, m_toWrite)) / static_cast<double>(m_toWrite);
    Report(m_readingShare + (1.0 - m_readingShare) * written);
}

void WholeImportProgress::Closed()
{
    if (m_shown < 100) {
        m_shown = 100;
        m_report(100);
    }
}

void WholeImportProgress::Report(double share)
{
    const int percent = static_cast<int>(std::floor(kBeforeClose * share));
    // m_shown starts at -1, so the first report of 0 still reaches the callback.
    if (percent > m_shown) {
        m_shown = percent;
        m_report(percent);
    }
}
