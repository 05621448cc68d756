/*
 * Lays out the graph's name lines from a copied list of per-signal flags and heights. The
 * constructor precomputes which signals are stacked, and every query derives heights and positions
 * from that table and the layout. ForEachPlotRow is the top-to-bottom walk that FindPlotRow builds
 * on. GetTotalHeight and HitTestRow repeat its advance: line height, plus a gap after each
 * unstacked line. GetStackExtent feeds GetNameCell, which HitTestRow tests line by line. The
 * layout is held by reference and must outlive the object.
 */
#include "kelvora-app/views/graph/CVisGraphRows.h"

#include "kelvora-app/views/graph/CVisGraphLayout.h"
#include "signals/CSignal.h"

#include <algorithm>

CVisGraphRows::CVisGraphRows(std::vector<GraphRowSignal> signals, const CVisGraphLayout& layout, bool compact,
                             int fontHeight)
    : m_signals(std::move(signals)), m_stacked(m_signals.size(), false), m_layout(layout), m_compact(compact),
      m_fontHeight(fontHeight)
{
    // Walking backwards lets one flag tell whether any shown signal lies later in the array. For
    // example, shown background A, hidden B and shown C gives A stacked, while a background signal
    // followed only by hidden ones stays unstacked.
    bool shownFollows = false;
    for (size_t i = m_signals.size(); i-- > 0;) {
        const GraphRowSignal& signal = m_signals[i];
        m_stacked[i] = signal.Shown && signal.Background && shownFollows;
        shownFollows = shownFollows || signal.Shown;
    }
}

std::vector<GraphRowSignal> CVisGraphRows::Describe(const std::vector<CSignal*>& signals)
{
    std::vector<GraphRowSignal> described;
    described.reserve(signals.size());
    for (CSignal* signal : signals)
        described.push_back(GraphRowSignal{signal->IsShown(), signal->IsBackground(), signal->GetPlotHeight()});
    return described;
}

int CVisGraphRows::PreviousShown(int index) const
{
    for (int i = index - 1; i >= 0; --i)
        if (m_signals[i].Shown)
            return i;
    return -1;
}

int CVisGraphRows::NextShown(int index) const
{
    for (int i = index + 1; i < static_cast<int>(m_signals.size()); ++i)
        if (m_signals[i].Shown)
            return i;
    return -1;
}

bool CVisGraphRows::IsStacked(int index) const
{
    return m_stacked[index];
}

int CVisGraphRows::GetLineHeight(int index) const
{
    if (IsStacked(index))
        return StackedLineHeight;
    // A signal right after a stacked one ends that stack and gets at least MinStackEndHeight, so a
    // PlotHeight of 12 becomes 20 and 30 stays 30.
    const int previous = PreviousShown(index);
    if (previous >= 0 && IsStacked(previous))
        return std::max(m_signals[index].PlotHeight, MinStackEndHeight);
    return m_signals[index].PlotHeight;
}

int CVisGraphRows::GetTotalHeight() const
{
    const int last = static_cast<int>(m_signals.size()) - 1;
    int sum = 0;
    for (int i = 0; i <= last; ++i) {
        if (!m_signals[i].Shown)
            continue;
        sum += GetLineHeight(i);
        // Stacked lines are packed without a gap; the gap is dropped only when i is the array's
        // last index, not merely the last shown one.
        if (!IsStacked(i) && i != last)
            sum += GetGap();
    }
    return sum;
}

void CVisGraphRows::ForEachPlotRow(const std::function<bool(const GraphRowVisit&)>& callback) const
{
    const int stop = m_layout.RowAreaHeight - 5;
    int y = m_layout.GetRowsTop();
    GraphRowVisit visit;
    bool stackOpen = false;
    // A stack begun above the bottom is walked to its end, so that its
    // visible part still forms a row.
    for (int i = 0; i < static_cast<int>(m_signals.size()) && (y < stop || stackOpen); ++i) {
        if (!m_signals[i].Shown)
            continue;
        const int height = GetLineHeight(i);
        if (!stackOpen) {
            visit.StackFirst = i;
            visit.StackTop = y;
        }
        const bool stacked = IsStacked(i);
        visit.Index = i;
        visit.LineTop = y;
        visit.LineBottom = y + height;
        // Only a row's last signal carries a real bottom; FindPlotRow skips every visit whose
        // StackBottom is -1.
        visit.StackBottom = stacked ? -1 : visit.LineBottom;
        stackOpen = stacked;
        if (!callback(visit))
            return;
        y += height;
        if (!stacked)
            y += GetGap();
    }
}

int CVisGraphRows::FindPlotRow(int index, int y, RECT* rowRect, RECT* stackRect) const
{
    const int minimumY = m_layout.GetChainBandHeight() + 5;
    int answer = -1;
    bool containsSignal = false;
    ForEachPlotRow([&](const GraphRowVisit& visit) {
        // containsSignal latches once the wanted signal is visited, so the next row end taken is
        // its own row's last signal; a hidden signal, or one below the walked area, is never
        // visited and yields -1.
        if (visit.Index == index) {
            containsSignal = true;
            if (rowRect) {
                rowRect->top = visit.LineTop;
                rowRect->bottom = visit.LineBottom;
            }
        }
        if (visit.StackBottom < 0)
            return true;
        // With index -1 no visit index can match, so the row is chosen only by y lying in
        // [StackTop, StackBottom) below the chain band.
        const bool taken = index >= 0 ? containsSignal
                                      : y > minimumY && visit.StackTop <= y && y < visit.StackBottom;
        if (!taken)
            return true;
        answer = visit.Index;
        if (stackRect) {
            stackRect->top = visit.StackTop;
            stackRect->bottom = visit.StackBottom;
        }
        return false;
    });
    return answer;
}

int CVisGraphRows::GetPlotRowFirst(int index) const
{
    int first = index;
    for (int previous = PreviousShown(first); previous >= 0 && IsStacked(previous); previous = PreviousShown(first))
        first = previous;
    return first;
}

GraphStackExtent CVisGraphRows::GetStackExtent(int index) const
{
    GraphStackExtent extent;
    // Total counts the stacked predecessors, then this signal and those after it through the first
    // unstacked one; After counts the stacked ones among the latter. For stacked A, stacked B and
    // ending C, B gets Total 3, After 1, last C.
    for (int previous = PreviousShown(index); previous >= 0 && IsStacked(previous); previous = PreviousShown(previous))
        ++extent.Total;
    int last = index;
    for (int i = index; i >= 0; i = NextShown(i)) {
        last = i;
        ++extent.Total;
        if (!IsStacked(i))
            break;
        ++extent.After;
    }
    extent.LastHeight = std::max(MinStackEndHeight, m_signals[last].PlotHeight);
    return extent;
}

RECT CVisGraphRows::GetNameCell(int index, int lineTop) const
{
    const GraphStackExtent extent = GetStackExtent(index);
    const int nameWidth = m_layout.NameColumnWidth;
    // The indent is capped so that all indents fit in half the name column. With width 120, font
    // 13 and Total 3, indent = min(13, 20) = 13, so A spans 31..120, B 18..107 and C 5..94.
    const int indent = std::min(m_fontHeight, nameWidth / 2 / extent.Total);
    // A stacked signal's cell reaches past its 15-px line to at least 25 px, so it overlaps the
    // lines below it.
    const int height = extent.After > 0 ? std::max(25, extent.LastHeight) : GetLineHeight(index);
    return RECT{5 + extent.After * indent, lineTop, nameWidth - indent * (extent.Total - extent.After - 1),
                lineTop + height};
}

int CVisGraphRows::HitTestRow(POINT point) const
{
    const int stop = m_layout.RowAreaHeight - 5;
    if (point.x <= 4 || point.y < m_layout.GetChainBandHeight() + 5 || point.y >= stop)
        return -1;
    int answer = -1;
    int y = m_layout.GetRowsTop();
    for (int i = 0; i < static_cast<int>(m_signals.size()); ++i) {
        if (!m_signals[i].Shown)
            continue;
        // Lines are tested top-down until one starts below the point; a later match overwrites an
        // earlier one, so where stacked cells overlap, the lowest-starting cell wins.
        if (y > point.y || y >= stop)
            break;
        const RECT cell = GetNameCell(i, y);
        if (cell.Contains(point))
            answer = i;
        y += GetLineHeight(i);
        if (!IsStacked(i))
            y += GetGap();
    }
    return answer;
}
