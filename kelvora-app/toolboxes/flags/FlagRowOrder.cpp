#include "kelvora-app/toolboxes/flags/FlagRowOrder.h"

#include "kelvora-app/flags/CFlagList.h"
#include "ui/gfx/GraphExColors.h"

#include <algorithm>
#include <cwctype>

namespace {

template <typename T>
int Sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const wint_t x = std::towlower(wint_t(a[i]));
        const wint_t y = std::towlower(wint_t(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

bool IsCursorRow(const CFlagListCtrlEntry& entry)
{
    return !entry.IsGroup() && static_cast<const CFlag&>(entry).IsCursor();
}

} // namespace

bool IsValidFlagSortMode(int mode)
{
    return mode != 0 && mode >= -kSortDescription && mode <= kSortDescription;
}

std::int64_t GetEntryLength(const CFlagListCtrlEntry& entry)
{
    const FlagKind kind = entry.GetKind();
    if (entry.IsGroup()) {
        const auto& group = static_cast<const CFlagGroup&>(entry);
        if (group.IsEmpty())
            return -1;
        if (kind == FlagKind::TimeMeasurement)
            return group.GetLast()->GetTime() - group.GetFirst()->GetTime();
        // A signal dimension or shading group measures as its first member.
        if (kind == FlagKind::BinaryMeasurement || kind == FlagKind::Shading)
            return group.GetFirst()->GetDiff();
        return -1;
    }
    const auto& flag = static_cast<const CFlag&>(entry);
    if (kind == FlagKind::BinaryMeasurement || kind == FlagKind::Shading)
        return flag.GetDiff();
    if (kind != FlagKind::TimeMeasurement || !flag.HasGroup())
        return -1;
    const FlagSet& members = flag.GetGroup()->GetMembers();
    auto at = std::find(members.lower_bound(const_cast<CFlag*>(&flag)), members.end(), &flag);
    if (at == members.end() || std::next(at) == members.end())
        return -1;
    return (*std::next(at))->GetTime() - flag.GetTime();
}

int CompareFlagColors(COLORREF a, COLORREF b)
{
    constexpr COLORREF none = CFlagListCtrlEntry::kNoColor;
    if (a == none || b == none)
        return a == b ? 0 : (a == none ? 1 : -1);
    WORD hueA = 0, lumA = 0, satA = 0, hueB = 0, lumB = 0, satB = 0;
    ColorRGBToHLS(a & 0xFFFFFF, &hueA, &lumA, &satA);
    ColorRGBToHLS(b & 0xFFFFFF, &hueB, &lumB, &satB);
    if (hueA != hueB)
        return hueA > hueB ? -1 : 1;
    if (lumA != lumB)
        return lumA > lumB ? -1 : 1;
    return Sign(satB, satA);
}

int CompareFlagNames(const std::wstring& a, const std::wstring& b)
{
    const bool blankA = !a.empty() && a[0] == L' ';
    const bool blankB = !b.empty() && b[0] == L' ';
    if (blankA != blankB)
        return blankA ? 1 : -1;
    return CompareNoCase(a, b);
}

CFlagRowOrder::CFlagRowOrder(int mode, const CFlagList& flags) : m_mode(mode)
{
    int rank = 0;
    for (const CFlag* flag : flags) {
        if (flag->HasGroup() && flag->IsFirstInGroup())
            m_groupRank.emplace(flag->GetGroup(), rank);
        ++rank;
    }
}

int CFlagRowOrder::RankOf(const CFlagGroup* group) const
{
    if (group == nullptr)
        return -1;
    const auto found = m_groupRank.find(group);
    return found != m_groupRank.end() ? found->second : -1;
}

int CFlagRowOrder::Compare(const CFlagListCtrlEntry& a, const CFlagListCtrlEntry& b) const
{
    const CFlagGroup* groupA = a.GetGroup();
    const CFlagGroup* groupB = b.GetGroup();
    if (groupA == groupB) {
        if (groupA != nullptr && a.IsGroup() != b.IsGroup())
            return a.IsGroup() ? -1 : 1;
        return CompareKeys(a, b);
    }
    // Members stand for their group, so that they follow its row; groups
    // equal in every key keep the list's order, plain flags before them.
    const CFlagListCtrlEntry& shownA = groupA != nullptr ? *groupA : a;
    const CFlagListCtrlEntry& shownB = groupB != nullptr ? *groupB : b;
    if (const int keys = CompareKeys(shownA, shownB); keys != 0)
        return keys;
    return Sign(RankOf(groupA), RankOf(groupB));
}

int CFlagRowOrder::CompareKeys(const CFlagListCtrlEntry& a, const CFlagListCtrlEntry& b) const
{
    const int key = m_mode < 0 ? -m_mode : m_mode;
    const int direction = m_mode < 0 ? -1 : 1;
    const int time = Sign(a.GetTime(), b.GetTime());
    if (key == kSortTime)
        return time != 0 ? direction * time : CompareFlagNames(a.GetName(), b.GetName());
    if (key == kSortName) {
        if (const int name = CompareFlagNames(a.GetName(), b.GetName()); name != 0)
            return direction * name;
        if (time != 0)
            return time;
        return Sign(IsCursorRow(a), IsCursorRow(b));
    }
    int first = 0;
    switch (key) {
    case kSortVisibility: first = Sign(!a.IsVisible(), !b.IsVisible()); break;
    case kSortKind: first = Sign(a.GetKind(), b.GetKind()); break;
    case kSortColor: first = CompareFlagColors(a.GetColor(), b.GetColor()); break;
    case kSortLength: first = Sign(GetEntryLength(a), GetEntryLength(b)); break;
    case kSortDescription: first = CompareNoCase(a.GetDescription(), b.GetDescription()); break;
    default: break;
    }
    if (first != 0)
        return direction * first;
    if (key == kSortColor)
        if (const int kind = Sign(a.GetKind(), b.GetKind()); kind != 0)
            return kind;
    if (time != 0)
        return time;
    return CompareFlagNames(a.GetName(), b.GetName());
}
