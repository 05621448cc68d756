/*
 * Implements the group items of the signal tree and the locale-aware, case-blind ordering used for
 * sorting. A group derives its check state and its match count from its children, recursing
 * through subgroups, and passes check changes and filters down to them.
 */
#include "kelvora-app/toolboxes/signallist/CSignalGroupItem.h"

#include "core/WildcardPattern.h"
#include "dm/Source.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

// Both texts are lowered character by character with towlower and then collated with wcscoll;
// example: "abc" and "ABD" compare as "abc" and "abd", so the first is less.
bool LessNoCaseInLocale(std::wstring_view a, std::wstring_view b)
{
    std::wstring lowerA(a);
    std::wstring lowerB(b);
    for (wchar_t& c : lowerA)
        c = wchar_t(std::towlower(wint_t(c)));
    for (wchar_t& c : lowerB)
        c = wchar_t(std::towlower(wint_t(c)));
    // wcscoll stops at a NUL; names never hold one, and then equal prefixes
    // compare as equal, which keeps the order strict.
    return std::wcscoll(lowerA.c_str(), lowerB.c_str()) < 0;
}

CSignalGroupItem::CSignalGroupItem(CSignalGroupItem* parent, int level, std::wstring name, std::wstring key,
                                   bool expanded, std::pmr::memory_resource* storage)
    : CSignalListCtrlItem(parent, level),
      m_expanded(expanded),
      m_madeExpanded(expanded),
      m_name(std::move(name)),
      m_key(std::move(key)),
      m_children(storage)
{
}

void CSignalGroupItem::ResetState(bool keepExpanded)
{
    // A match count of 1 counts the group as shown, the same as with no filter.
    m_matchCount = 1;
    if (!keepExpanded)
        m_expanded = m_madeExpanded;
}

int CSignalGroupItem::GetCheckState() const
{
    // The loop stops with Mixed as soon as a child is mixed or both states have been seen; a group
    // without children ends as Unchecked.
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (const auto& child : m_children) {
        switch (child->GetCheckState()) {
        case Checked: anyChecked = true; break;
        case Unchecked: anyUnchecked = true; break;
        default: return Mixed;
        }
        if (anyChecked && anyUnchecked)
            return Mixed;
    }
    return anyChecked ? Checked : Unchecked;
}

void CSignalGroupItem::SetCheckState(int state)
{
    // A group has no check of its own: setting one reaches every child and, through subgroups,
    // every signal beneath.
    for (const auto& child : m_children)
        child->SetCheckState(state);
}

void CSignalGroupItem::ApplyFilter(const std::wstring& pattern) { ApplyFilter(WildcardPattern(pattern, false)); }

void CSignalGroupItem::ApplyFilter(const WildcardPattern& pattern)
{
    // The match count is the sum of the children's counts, so a group with no matching descendant,
    // or with no children at all, gets 0 even for an empty pattern.
    m_matchCount = 0;
    for (const auto& child : m_children) {
        child->ApplyFilter(pattern);
        m_matchCount += child->GetMatchCount();
    }
}

void CSignalGroupItem::SortChildren(bool bySymbol)
{
    m_sorted = true;
    // std::sort is not stable: children that compare equal may swap places.
    std::sort(m_children.begin(), m_children.end(), [bySymbol](const auto* a, const auto* b) {
        // A group sorts before a signal whatever their names.
        if (a->IsSignal() != b->IsSignal())
            return !a->IsSignal();
        if (!a->IsSignal())
            return LessNoCaseInLocale(static_cast<const CSignalGroupItem&>(*a).GetName(),
                                      static_cast<const CSignalGroupItem&>(*b).GetName());
        const auto& signalA = static_cast<const CSignalItem&>(*a);
        const auto& signalB = static_cast<const CSignalItem&>(*b);
        return bySymbol ? LessNoCaseInLocale(signalA.GetSymbolText(), signalB.GetSymbolText())
                        : LessNoCaseInLocale(signalA.GetNameText(), signalB.GetNameText());
    });
}

std::wstring CSignalGroupItem::GetDisplayName() const
{
    // The source's name is fetched on each call rather than stored.
    return m_source != nullptr ? m_source->GetName() : m_name;
}

void CSignalGroupItem::SetNameAndKey(std::wstring name, std::wstring key)
{
    m_name = std::move(name);
    m_key = std::move(key);
    // Marks the width cached for the first text as unknown, so the changed name is measured again.
    m_textWidths[0] = -1;
}
