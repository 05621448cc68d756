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

std::wstring Lowered(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(wint_t(c)));
    return text;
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

CFlagRowOrder::SortKey CFlagRowOrder::MakeKey(const CFlagListCtrlEntry& entry) const
{
    const int key = m_mode < 0 ? -m_mode : m_mode;
    SortKey sortKey;
    sortKey.group = entry.IsGroup();
    sortKey.bucket = entry.GetGroup();
    sortKey.rank = RankOf(sortKey.bucket);
    sortKey.visible = entry.IsVisible();
    sortKey.kind = entry.GetKind();
    sortKey.name = Lowered(entry.GetName());
    sortKey.blankName = !sortKey.name.empty() && sortKey.name[0] == L' ';
    sortKey.time = entry.GetTime();
    sortKey.cursor = IsCursorRow(entry);
    // Only what the mode compares is worth its cost.
    if (key == kSortColor) {
        const COLORREF colour = entry.GetColor();
        sortKey.coloured = colour != CFlagListCtrlEntry::kNoColor;
        if (sortKey.coloured)
            ColorRGBToHLS(colour & 0xFFFFFF, &sortKey.hue, &sortKey.luminance, &sortKey.saturation);
    } else if (key == kSortLength) {
        sortKey.length = GetEntryLength(entry);
    } else if (key == kSortDescription) {
        sortKey.description = Lowered(entry.GetDescription());
    }
    return sortKey;
}

int CFlagRowOrder::Compare(const CFlagListCtrlEntry& a, const CFlagListCtrlEntry& b) const
{
    const SortKey keyA = MakeKey(a);
    const SortKey keyB = MakeKey(b);
    const SortKey shownA = a.GetGroup() != nullptr && !a.IsGroup() ? MakeKey(*a.GetGroup()) : keyA;
    const SortKey shownB = b.GetGroup() != nullptr && !b.IsGroup() ? MakeKey(*b.GetGroup()) : keyB;
    return CompareRows(keyA, keyB, shownA, shownB);
}

void CFlagRowOrder::Sort(std::vector<CFlagListCtrlEntry*>& rows) const
{
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (const CFlagListCtrlEntry* row : rows)
        keys.push_back(MakeKey(*row));
    std::unordered_map<const CFlagGroup*, SortKey> groupKeys;
    std::vector<const SortKey*> shown(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CFlagGroup* group = keys[i].bucket;
        if (group == nullptr || keys[i].group) {
            shown[i] = &keys[i];
            continue;
        }
        auto found = groupKeys.find(group);
        if (found == groupKeys.end())
            found = groupKeys.emplace(group, MakeKey(*group)).first;
        shown[i] = &found->second;
    }
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        return CompareRows(keys[i], keys[j], *shown[i], *shown[j]) < 0;
    });
    std::vector<CFlagListCtrlEntry*> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order)
        sorted.push_back(rows[i]);
    rows.swap(sorted);
}

int CFlagRowOrder::CompareRows(const SortKey& a, const SortKey& b, const SortKey& shownA, const SortKey& shownB) const
{
    if (a.bucket == b.bucket) {
        if (a.bucket != nullptr && a.group != b.group)
            return a.group ? -1 : 1;
        return CompareValues(a, b);
    }
    // Members stand for their group, so that they follow its row; groups
    // equal in every key keep the list's order, plain flags before them.
    if (const int values = CompareValues(shownA, shownB); values != 0)
        return values;
    return Sign(a.rank, b.rank);
}

int CFlagRowOrder::CompareValues(const SortKey& a, const SortKey& b) const
{
    const int key = m_mode < 0 ? -m_mode : m_mode;
    const int direction = m_mode < 0 ? -1 : 1;
    const auto names = [&a, &b] {
        return a.blankName != b.blankName ? (a.blankName ? 1 : -1) : a.name.compare(b.name);
    };
    const int time = Sign(a.time, b.time);
    if (key == kSortTime)
        return time != 0 ? direction * time : Sign(names(), 0);
    if (key == kSortName) {
        if (const int name = Sign(names(), 0); name != 0)
            return direction * name;
        if (time != 0)
            return time;
        return Sign(a.cursor, b.cursor);
    }
    int first = 0;
    switch (key) {
    case kSortVisibility: first = Sign(!a.visible, !b.visible); break;
    case kSortKind: first = Sign(a.kind, b.kind); break;
    case kSortColor:
        if (a.coloured != b.coloured)
            first = a.coloured ? -1 : 1;
        else if (a.hue != b.hue)
            first = a.hue > b.hue ? -1 : 1;
        else if (a.luminance != b.luminance)
            first = a.luminance > b.luminance ? -1 : 1;
        else
            first = Sign(b.saturation, a.saturation);
        break;
    case kSortLength: first = Sign(a.length, b.length); break;
    case kSortDescription: first = Sign(a.description.compare(b.description), 0); break;
    default: break;
    }
    if (first != 0)
        return direction * first;
    if (key == kSortColor)
        if (const int kind = Sign(a.kind, b.kind); kind != 0)
            return kind;
    if (time != 0)
        return time;
    return Sign(names(), 0);
}
