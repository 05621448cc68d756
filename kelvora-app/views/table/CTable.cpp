/*
 * Builds the rows of the table view around a start time. The filling constructor walks each shown
 * signal forwards from the start and then backwards, reading locked sample blocks through
 * BlockCursor and adding one cell per sample through AddCell. Each walk returns a time bound that
 * the next signal's walk must stay inside, and the rows past that bound are erased. The result is
 * count rows at or after the start and count - 1 rows before it. Flag rows and shading colours are
 * added last. GetRowTime then steps through the finished map.
 */
#include "kelvora-app/views/table/CTable.h"

#include "core/LogMessage.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "signals/CSignal.h"
#include "signals/ISignal.h"
#include "signals/TickCount.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::int64_t kNoValueBit = CSignal::NoValueBit;
constexpr std::int64_t kTimeMask = CSignal::TimeMask;

// One locked block of a signal; unlocks itself when a walk leaves it.
class BlockCursor {
public:
    explicit BlockCursor(ISignal& signal) : m_signal(signal) {}
    // Leaving a walk early, including through any of its returns, still unlocks the current block.
    ~BlockCursor() { Release(); }
    BlockCursor(const BlockCursor&) = delete;
    BlockCursor& operator=(const BlockCursor&) = delete;

    // The block around time; false when the store has none.
    bool Lock(std::int64_t time)
    {
        // A cursor holds at most one locked block, so the old block is unlocked before the next
        // one is locked.
        Release();
        First = time;
        const void* data = nullptr;
        std::int64_t firstIndex = 0;
        // First goes in as the wanted time, and afterwards the walks read it as the block's start
        // time. End is where the next block lookup begins.
        Count = m_signal.LockBlock(&First, &End, &data, &Times, &firstIndex);
        // A count of zero or below means no block was locked, so Release must not unlock.
        m_locked = Count > 0;
        return m_locked;
    }
    // The index of the block's first sample at or after time (Count when
    // none is): the samples before it are the ones a walk skips, found
    // without stepping through a block of many thousand samples.
    int FirstAtOrAfter(std::int64_t time) const
    {
        // Needs the masked times in ascending order. For times 10, 20, 30 and time 20 the answer
        // is 1; for time 35 it is 3, which is Count.
        const std::int64_t* found = std::partition_point(
            Times, Times + Count, [time](std::int64_t stamp) { return (stamp & kTimeMask) < time; });
        return static_cast<int>(found - Times);
    }
    void Release()
    {
        // The store is unlocked only when the last Lock succeeded.
        if (m_locked)
            m_signal.Unlock();
        m_locked = false;
    }

    std::int64_t First = 0;
    std::int64_t End = 0;
    const std::int64_t* Times = nullptr;
    int Count = 0;

private:
    ISignal& m_signal;
    bool m_locked = false;
};

} // namespace

// The hint starts at end(), which try_emplace accepts as a hint on the empty map.
CTable::CTable(std::int64_t start) : m_hint(m_rows.end()), m_start(start) {}

CTable::CTable(CKelvoraDoc* document, std::int64_t start, int count, bool withFlags) : CTable(start)
{
    // These early returns leave the table empty with flag column 0.
    if (document == nullptr || count <= 0)
        return;
    const std::vector<CSignal*>& signals = document->GetSignals();
    // The flag column is one past the last signal index, so no signal cell can share it.
    m_flagColumn = static_cast<int>(signals.size());
    std::int64_t upper = kUpperLimit;
    std::int64_t lower = 0;
    // The limits carry over: later signals only fill in between the rows
    // that earlier ones already bounded.
    for (std::size_t i = 0; i < signals.size(); ++i) {
        if (!signals[i]->IsShown())
            continue;
        // Example with count 3 and start 15: signal A's samples 20, 30, 40 become rows, and the
        // upper bound becomes 40. Signal B's sample 25 is added, and its sample 45 lies past 40,
        // so B's walk stops there.
        upper = InsertFollowingCells(*signals[i], static_cast<int>(i), start, upper, count);
        lower = InsertPrecedingCells(*signals[i], static_cast<int>(i), start, lower, count - 1);
    }
    if (!withFlags)
        return;
    // The row count taken before the flags are added tells AddFlagRows whether the signals filled
    // the table.
    AddFlagRows(*document, m_rows.size(), count, lower, upper);
    AddShading(*document);
}

void CTable::Watchdog(DWORD& reference, unsigned& samples, const wchar_t* walk, int line)
{
    // The clock is read only on every kWatchdogStride-th sample. The unsigned difference stays
    // correct when the tick count wraps.
    if (++samples % kWatchdogStride != 0)
        return;
    const DWORD now = GetTickCount();
    if (now - reference <= kWatchdogMs)
        return;
    LogMessage(0, L"LOOP_WATCHDOG triggered in %s() in %s(%i)", walk, L"vistable", line);
    // Moving the reference forward means the next line is written only after another full
    // interval.
    reference = now;
}

std::int64_t CTable::InsertFollowingCells(ISignal& signal, int column, std::int64_t start, std::int64_t limit,
                                          int count)
{
    const std::int64_t end = signal.GetEndTime();
    DWORD reference = GetTickCount();
    unsigned samples = 0;
    BlockCursor block(signal);
    // A start at or past the signal's end looks up end - 1 instead, so the block holding the last
    // samples is still found.
    if (!block.Lock(start < end ? start : end - 1))
        return limit;
    std::wstring text;
    for (;;) {
        for (int i = block.FirstAtOrAfter(start); i < block.Count; ++i) {
            Watchdog(reference, samples, L"CVisTable::CTable::InsertFollowingCells", __LINE__);
            const std::int64_t stamp = block.Times[i];
            const std::int64_t t = stamp & kTimeMask;
            if (t < start)
                continue;
            // Past the limit, an earlier signal already reached count rows. The walk stops and the
            // limit is passed on unchanged.
            if (t > limit)
                return limit;
            // Samples flagged as having no value add no cell.
            if ((stamp & kNoValueBit) != 0)
                continue;
            AddCell(t, column, signal.GetValueText(text, i, false), 0);
            if (--count <= 0) {
                // The hint is the row just added at t, so every later row is erased, including
                // rows from earlier signals. The table now ends at the count-th time over all
                // signals.
                m_rows.erase(std::next(m_hint), m_rows.end());
                return t;
            }
        }
        // A store that answers a block not after the one just read would
        // keep this walk going for ever.
        const std::int64_t previous = block.First;
        if (!block.Lock(block.End) || block.First <= previous)
            return limit;
    }
}

std::int64_t CTable::InsertPrecedingCells(ISignal& signal, int column, std::int64_t start, std::int64_t limit,
                                          int count)
{
    const std::int64_t end = signal.GetEndTime();
    // The backward walk starts at the earlier of the start and the signal's end.
    const std::int64_t before = end < start ? end : start;
    DWORD reference = GetTickCount();
    unsigned samples = 0;
    BlockCursor block(signal);
    std::wstring text;
    std::int64_t previous = before;
    // The first lookup is the block just before that time; each next one is the block holding
    // First - 1.
    for (std::int64_t lookup = before - 1; block.Lock(lookup); lookup = block.First - 1) {
        // A block that does not start before the previous one would repeat the walk, so the walk
        // stops.
        if (block.First >= previous)
            return limit;
        for (int i = block.FirstAtOrAfter(before) - 1; i >= 0; --i) {
            Watchdog(reference, samples, L"CVisTable::CTable::InsertPrecedingCells", __LINE__);
            const std::int64_t stamp = block.Times[i];
            const std::int64_t t = stamp & kTimeMask;
            if (t >= before)
                continue;
            // Below the limit, an earlier signal already has enough rows before the start.
            if (t < limit)
                return limit;
            if ((stamp & kNoValueBit) != 0)
                continue;
            AddCell(t, column, signal.GetValueText(text, i, false), 0);
            // With count 0, as for a table of one row, the first sample found still adds its cell
            // before the walk stops.
            if (--count <= 0) {
                // The row just before this one stays.
                if (m_hint != m_rows.begin())
                    m_rows.erase(m_rows.begin(), std::prev(m_hint));
                return t;
            }
        }
        previous = block.First;
    }
    return limit;
}

void CTable::AddCell(std::int64_t time, int column, const std::wstring& text, COLORREF colour)
{
    // An existing row at this time is reused. The hint then points at it, so the next insert in
    // walk order starts its search from there.
    m_hint = m_rows.try_emplace(m_hint, time);
    Row& row = m_hint->second;
    // The new cell goes in front, so a flag cell added after the signal cells makes IsFlagRow
    // true. The colour is the last one given.
    row.Cells.insert(row.Cells.begin(), Cell{text, column});
    row.Colour = colour;
}

void CTable::AddFlagRows(CKelvoraDoc& document, std::size_t rowsBefore, int count, std::int64_t lower,
                         std::int64_t upper)
{
    // While the table is not full every visible flag gets a row, however far
    // it lies; once full only those inside the collected span do.
    const bool full = rowsBefore >= static_cast<std::size_t>(2 * count - 1);
    for (const CFlag* flag : document.GetFlagList()) {
        // Only visible flags of kind Flag become rows; shading flags are left to AddShading.
        if (flag->GetKind() != FlagKind::Flag || !flag->IsVisible())
            continue;
        const std::int64_t t = flag->GetTime();
        if (!full || (lower <= t && t <= upper))
            AddCell(t, m_flagColumn, flag->GetName(), flag->GetColor());
    }
}

void CTable::AddShading(CKelvoraDoc& document)
{
    const CFlagList& flags = document.GetFlagList();
    for (auto& [time, row] : m_rows) {
        if (IsFlagRow(row))
            continue;
        int red = 255;
        int green = 255;
        int blue = 255;
        bool shaded = false;
        // The walk ends at the first flag later than the row, so only the flags listed before it
        // can shade the row.
        for (auto it = flags.begin(); it != flags.end() && (*it)->GetTime() <= time; ++it) {
            const CFlag* flag = *it;
            if (flag->GetKind() != FlagKind::Shading || !flag->IsVisible())
                continue;
            // A closed range includes its end time. A flag at 100 with diff 50 covers rows 100 to
            // 150 (rangeEnd 151); right-open, it covers 100 to 149.
            const std::int64_t rangeEnd = flag->GetTime() + flag->GetDiff() + (flag->IsRightOpen() ? 0 : 1);
            if (time >= rangeEnd)
                continue;
            const COLORREF colour = flag->GetColor();
            const int top = static_cast<int>(colour >> 24);
            // The colour's top byte is its opacity, and 0 counts as fully opaque.
            const int alpha = top == 0 ? 255 : top;
            const auto blend = [alpha](int channel, int current) {
                // Blends the flag over what is there already, starting from white. Channel 0 at
                // alpha 128 over 255 gives (0 + 127 × 255) / 255 = 127.
                return (channel * alpha + (255 - alpha) * current) / 255;
            };
            red = blend(static_cast<int>(colour & 0xFF), red);
            green = blend(static_cast<int>((colour >> 8) & 0xFF), green);
            blue = blend(static_cast<int>((colour >> 16) & 0xFF), blue);
            shaded = true;
        }
        if (shaded)
            AddCell(time, m_flagColumn, std::wstring(),
                    RGB(static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue)));
    }
}

std::int64_t CTable::GetRowTime(int offset) const
{
    // When no row lies at or after the start, the search begins at the last row with one step
    // added. Offset 0 then clamps to the last row, and offset -1 lands on it too, as the first row
    // before the start.
    auto it = m_rows.lower_bound(m_start);
    if (it == m_rows.end()) {
        if (m_rows.empty())
            return m_start;
        it = std::prev(m_rows.end());
        ++offset;
    }
    for (; offset < 0; ++offset) {
        // Clamped at the first row.
        if (it == m_rows.begin())
            return it->first;
        --it;
    }
    for (; offset > 0; --offset) {
        const std::int64_t remembered = it->first;
        // Clamped at the last row.
        if (++it == m_rows.end())
            return remembered;
    }
    return it->first;
}
