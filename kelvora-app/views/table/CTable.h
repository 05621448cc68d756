#pragma once
// The rows of the table view around one start time: a fixed number of rows at
// or after the start and one fewer before it, merged by time from the shown
// signals' sample blocks, plus the visible flags as rows of their own and the
// shading flags as row colours. A table is built for one screen or one step,
// read, and thrown away; it never holds the whole document.

#include "core/WinTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CKelvoraDoc;
class ISignal;

class CTable {
public:
    // The largest valid time: where the following walk of the first signal may go.
    static constexpr std::int64_t kUpperLimit = 0x3FFFFFFFFFFFFFFFLL;
    // A walk that runs longer than this between reports writes a log line.
    static constexpr unsigned kWatchdogMs = 1000;

    struct Cell {
        std::wstring Text;
        // The signal's index in the document's signal array, or the flag
        // column (the number of signals).
        int Column = 0;
    };
    struct Row {
        // Newest first: the front cell decides whether the row is a flag row.
        std::vector<Cell> Cells;
        COLORREF Colour = 0;
    };
    using Rows = std::map<std::int64_t, Row>;

    // An empty table at start, for walks driven one signal at a time.
    explicit CTable(std::int64_t start = 0);
    // count rows at or after start per shown signal and count - 1 before it,
    // then, with flags, the flag rows and shadings. A null document or a
    // count below 1 gives an empty table.
    CTable(CKelvoraDoc* document, std::int64_t start, int count, bool withFlags);

    // One signal's cells at or after start up to limit; answers the new
    // limit, which is the count-th row's time once count rows were found.
    std::int64_t InsertFollowingCells(ISignal& signal, int column, std::int64_t start, std::int64_t limit,
                                      int count);
    // The same backwards: before start, down to limit.
    std::int64_t InsertPrecedingCells(ISignal& signal, int column, std::int64_t start, std::int64_t limit,
                                      int count);
    // The row at time (made when missing) gets the cell in front and the colour.
    void AddCell(std::int64_t time, int column, const std::wstring& text, COLORREF colour);

    // The time offset rows away from the first row at or after start, clamped
    // to the first and the last row; start when the table is empty.
    std::int64_t GetRowTime(int offset) const;

    std::int64_t GetStart() const { return m_start; }
    const Rows& GetRows() const { return m_rows; }
    Rows::const_iterator LowerBound(std::int64_t time) const { return m_rows.lower_bound(time); }
    bool IsFlagRow(const Row& row) const { return !row.Cells.empty() && row.Cells.front().Column == m_flagColumn; }
    int GetFlagColumn() const { return m_flagColumn; }
    void SetFlagColumn(int column) { m_flagColumn = column; }

private:
    void AddFlagRows(CKelvoraDoc& document, std::size_t rowsBefore, int count, std::int64_t lower,
                     std::int64_t upper);
    void AddShading(CKelvoraDoc& document);
    // Writes the watchdog line once a second of walking has passed; the
    // clock is read every kWatchdogStride samples, a second is thousands.
    static void Watchdog(DWORD& reference, unsigned& samples, const wchar_t* walk, int line);
    static constexpr unsigned kWatchdogStride = 1024;

    Rows m_rows;
    Rows::iterator m_hint;
    std::int64_t m_start = 0;
    int m_flagColumn = 0;
};
