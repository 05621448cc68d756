#pragma once
// A signal of the signal tree: its shortened name and symbol as the list
// shows them, its check box and where the filter matched.

#include "kelvora-app/toolboxes/signallist/CSignalListCtrlItem.h"

#include <string>
#include <string_view>

class CSignal;

class CSignalItem : public CSignalListCtrlItem {
public:
    // Takes the shortened texts of the signal now.
    CSignalItem(CSignalGroupItem* parent, int level, CSignal* signal);

    bool IsSignal() const override { return true; }
    int GetCheckState() const override { return m_checked ? Checked : Unchecked; }
    void SetCheckState(int state) override { m_checked = state == Checked; }
    std::pair<std::size_t, std::size_t> GetMatchRange(int column) const override;
    // The pattern anywhere in the name text, else in the symbol text, without
    // case; an empty pattern passes and records no match.
    void ApplyFilter(const WildcardPattern& pattern) override;

    CSignal* GetSignal() const { return m_signal; }
    std::wstring_view GetNameText() const { return std::wstring_view(m_texts).substr(0, m_nameLength); }
    std::wstring_view GetSymbolText() const { return std::wstring_view(m_texts).substr(m_nameLength); }
    bool IsChecked() const { return m_checked; }
    int GetMatchColumn() const { return m_matchColumn; }

private:
    CSignal* m_signal;
    // The name text followed by the symbol text: a list of thousands of
    // signals is built and dropped at every filter keystroke, and each
    // allocation counts.
    std::wstring m_texts;
    std::size_t m_nameLength = 0;
    bool m_checked = false;
    int m_matchColumn = -1;
    std::size_t m_matchStart = 0;
    std::size_t m_matchLength = 0;
};
