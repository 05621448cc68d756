/*
 * Implements the signal items of the signal tree: their check box state and where the current
 * filter matched.
 */
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"

#include "core/WildcardPattern.h"

CSignalItem::CSignalItem(CSignalGroupItem* parent, int level, CSignal* signal, std::wstring_view texts,
                         std::size_t nameLength)
    : CSignalListCtrlItem(parent, level), m_signal(signal), m_texts(texts), m_nameLength(nameLength)
{
}

void CSignalItem::ResetState()
{
    m_checked = false;
    m_matchCount = 1;
    m_matchColumn = -1;
    m_matchStart = 0;
    m_matchLength = 0;
}

std::pair<std::size_t, std::size_t> CSignalItem::GetMatchRange(int column) const
{
    // Only the column where the filter matched has a range; it is half-open, from the match start
    // to the start plus its length.
    if (column != m_matchColumn)
        return {0, 0};
    return {m_matchStart, m_matchStart + m_matchLength};
}

void CSignalItem::ApplyFilter(const WildcardPattern& pattern)
{
    m_matchColumn = -1;
    if (pattern.IsEmpty()) {
        m_matchCount = 1;
        return;
    }
    // The symbol is tried only when the name does not match, and Match writes the start and length
    // of the match it finds.
    if (pattern.Match(GetNameText(), m_matchStart, m_matchLength))
        m_matchColumn = 0;
    else if (pattern.Match(GetSymbolText(), m_matchStart, m_matchLength))
        m_matchColumn = 1;
    // No match in either text gives a count of 0, which keeps the signal's row out of the list.
    m_matchCount = m_matchColumn >= 0 ? 1 : 0;
}
