#pragma once
// A signal of the signal tree: its shortened name and symbol as the list
// shows them, its check box and where the filter matched.

#include "kelvora-app/toolboxes/signallist/CSignalListCtrlItem.h"

#include <string_view>

class CSignal;

class CSignalItem : public CSignalListCtrlItem {
public:
    // The texts are the shortened name followed by the shortened symbol,
    // kept by the tree that holds the item.
    CSignalItem(CSignalGroupItem* parent, int level, CSignal* signal, std::wstring_view texts,
                std::size_t nameLength);

    bool IsSignal() const override { return true; }
    int GetCheckState() const override { return m_checked ? Checked : Unchecked; }
    void SetCheckState(int state) override { m_checked = state == Checked; }
    std::pair<std::size_t, std::size_t> GetMatchRange(int column) const override;
    // The pattern anywhere in the name text, else in the symbol text, without
    // case; an empty pattern passes and records no match.
    void ApplyFilter(const WildcardPattern& pattern) override;

    // Unchecked, with no filter applied.
    void ResetState();

    CSignal* GetSignal() const { return m_signal; }
    std::wstring_view GetNameText() const { return m_texts.substr(0, m_nameLength); }
    std::wstring_view GetSymbolText() const { return m_texts.substr(m_nameLength); }
    bool IsChecked() const { return m_checked; }
    int GetMatchColumn() const { return m_matchColumn; }

private:
    CSignal* m_signal;
    std::wstring_view m_texts;
    std::size_t m_nameLength;
    bool m_checked = false;
    int m_matchColumn = -1;
    std::size_t m_matchStart = 0;
    std::size_t m_matchLength = 0;
};
