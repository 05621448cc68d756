#pragma once
// One node of the Signals tool window's tree: a group or a signal. Every
// item knows its group, its depth and how many signals below it pass the
// filter; the check state mirrors whether signals are shown in the views.

#include <cstddef>
#include <string>
#include <utility>

class CSignalGroupItem;
class WildcardPattern;

class CSignalListCtrlItem {
public:
    // Check states, which are also the check-box glyphs of the list.
    static constexpr int Unchecked = 7;
    static constexpr int Checked = 8;
    static constexpr int Mixed = 9;

    CSignalListCtrlItem(CSignalGroupItem* parent, int level) : m_parent(parent), m_level(level) {}
    virtual ~CSignalListCtrlItem() = default;
    CSignalListCtrlItem(const CSignalListCtrlItem&) = delete;
    CSignalListCtrlItem& operator=(const CSignalListCtrlItem&) = delete;

    virtual bool IsSignal() const = 0;
    virtual int GetCheckState() const = 0;
    virtual void SetCheckState(int state) = 0;
    // {first, end} of the filter's match in the column's text; {0, 0} when none.
    virtual std::pair<std::size_t, std::size_t> GetMatchRange(int column) const = 0;
    virtual void ApplyFilter(const WildcardPattern& pattern) = 0;

    CSignalGroupItem* GetParent() const { return m_parent; }
    int GetLevel() const { return m_level; }
    int GetMatchCount() const { return m_matchCount; }
    // The width of the row's text in a column (0 name, 1 symbol) in the
    // list's font; -1 until measured. Kept so that each text is measured once.
    int GetTextWidth(int column) const { return m_textWidths[column]; }
    void SetTextWidth(int column, int width) { m_textWidths[column] = width; }

protected:
    int m_matchCount = 1;
    int m_textWidths[2] = {-1, -1};

private:
    CSignalGroupItem* m_parent;
    int m_level;
};
