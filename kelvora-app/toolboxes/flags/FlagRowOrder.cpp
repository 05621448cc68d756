/*
 * Orders the Flags tool window's rows for one sort mode. The constructor ranks each group by its
 * first member's index in the flag list and lowers the first 128 code units once. MakeKey turns an
 * entry into a SortKey whose lowered texts live in a TextStore arena, so a key is valid only while
 * that store lives. Compare builds keys for one pair. Sort builds every key once, caches one key
 * per group and packs name prefixes before sorting. Both end in CompareRows, which keeps members
 * under their group and passes ties on to CompareValues and then to the group ranks.
 */
#include "kelvora-app/toolboxes/flags/FlagRowOrder.h"

#include "kelvora-app/flags/CFlagList.h"
#include "ui/gfx/GraphExColors.h"

#include <algorithm>
#include <cwctype>

namespace {

// A three-way result built from operator< alone, so it serves bools, enums and integers alike:
// Sign(3, 5) is -1 and Sign(5, 5) is 0.
template <typename T>
int Sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Code units packed per name into a prefix, 21 bits each: every code point fits.
constexpr std::size_t kPrefixUnits = 3;
// The low 21 bits are set; three units take 63 bits, so a full prefix never reaches the top bit of
// the uint64.
constexpr std::uint64_t kPrefixUnitMask = (std::uint64_t(1) << 21) - 1;

// The code units of name from first, packed so that the numbers order as the
// texts do: an end (or a unit outside the code points) packs as 0 and ends
// the prefix, every other unit as itself plus 1.
std::uint64_t PackPrefix(std::wstring_view name, std::size_t first)
{
    std::uint64_t prefix = 0;
    bool ended = false;
    // Example with first 2: "ch10" packs '1'+1, '0'+1 and then 0 for the end, while "ch1" packs
    // '1'+1, 0, 0, so "ch1" orders below "ch10", as a shorter text that the other begins with
    // does.
    for (std::size_t i = first; i < first + kPrefixUnits; ++i) {
        std::uint64_t unit = 0;
        if (!ended && i < name.size() && name[i] >= 0 && std::uint64_t(name[i]) < kPrefixUnitMask)
            unit = std::uint64_t(name[i]) + 1;
        // A unit outside the range also ends the prefix, and every later unit packs 0, so whatever
        // follows it is left to the full comparison.
        ended = unit == 0;
        prefix = (prefix << 21) | unit;
    }
    return prefix;
}

// Groups are never cursor rows; only a single flag is asked IsCursor.
bool IsCursorRow(const CFlagListCtrlEntry& entry)
{
    return !entry.IsGroup() && static_cast<const CFlag&>(entry).IsCursor();
}

} // namespace

bool IsValidFlagSortMode(int mode)
{
    // Zero and anything beyond the seven keys in either direction are rejected: 3 and -3 pass, 0
    // and 8 do not.
    return mode != 0 && mode >= -kSortDescription && mode <= kSortDescription;
}

// Example for a time-measurement chain with points at 10, 25 and 40: the group gives 40 - 10 = 30,
// the point at 25 gives 15, and the point at 40 gives -1 because no point follows it.
std::int64_t GetEntryLength(const CFlagListCtrlEntry& entry)
{
    const FlagKind kind = entry.GetKind();
    if (entry.IsGroup()) {
        const auto& group = static_cast<const CFlagGroup&>(entry);
        // An empty group has no first or last member to read, so it has no length.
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
    // The search starts at the set's lower bound for this flag and then walks linearly; a flag not
    // found in its group's set gets -1.
    auto at = std::find(members.lower_bound(const_cast<CFlag*>(&flag)), members.end(), &flag);
    if (at == members.end() || std::next(at) == members.end())
        return -1;
    return (*std::next(at))->GetTime() - flag.GetTime();
}

CFlagRowOrder::CFlagRowOrder(int mode, const CFlagList& flags) : m_mode(mode)
{
    // The table is filled once here, so Lowered needs no towlower call for an ASCII unit.
    for (std::size_t c = 0; c < m_lowerAscii.size(); ++c)
        m_lowerAscii[c] = wchar_t(std::towlower(wint_t(c)));
    // The rank counts every flag, grouped or not, so a group's rank is its first member's index in
    // the list; emplace keeps the first rank stored for a group.
    int rank = 0;
    for (const CFlag* flag : flags) {
        if (flag->HasGroup() && flag->IsFirstInGroup())
            m_groupRank.emplace(flag->GetGroup(), rank);
        ++rank;
    }
}

int CFlagRowOrder::RankOf(const CFlagGroup* group) const
{
    // Ungrouped rows get -1, which puts them before any group when all keys tie.
    if (group == nullptr)
        return -1;
    const auto found = m_groupRank.find(group);
    return found != m_groupRank.end() ? found->second : -1;
}

std::wstring_view CFlagRowOrder::TextStore::Lowered(std::wstring_view text, const std::array<wchar_t, 128>& lowerAscii)
{
    // The monotonic arena frees nothing until the store is destroyed, so every view it hands out
    // stays valid for the whole sort; an empty text gives an empty view.
    auto* lowered = static_cast<wchar_t*>(m_arena.allocate(text.size() * sizeof(wchar_t), alignof(wchar_t)));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        lowered[i] = c >= 0 && std::size_t(c) < lowerAscii.size() ? lowerAscii[std::size_t(c)]
                                                                   : wchar_t(std::towlower(wint_t(c)));
    }
    return std::wstring_view(lowered, text.size());
}

CFlagRowOrder::SortKey CFlagRowOrder::MakeKey(const CFlagListCtrlEntry& entry, TextStore& texts) const
{
    // The sign of the mode only sets the direction, which CompareValues applies; the key here is
    // its absolute value.
    const int key = m_mode < 0 ? -m_mode : m_mode;
    SortKey sortKey;
    sortKey.group = entry.IsGroup();
    sortKey.bucket = entry.GetGroup();
    sortKey.rank = RankOf(sortKey.bucket);
    sortKey.visible = entry.IsVisible();
    sortKey.kind = entry.GetKind();
    sortKey.name = texts.Lowered(entry.GetName(), m_lowerAscii);
    // The test runs on the lowered copy; an empty name is never blank.
    sortKey.blankName = !sortKey.name.empty() && sortKey.name[0] == L' ';
    sortKey.time = entry.GetTime();
    sortKey.cursor = IsCursorRow(entry);
    // Only what the mode compares is worth its cost.
    if (key == kSortColor) {
        const COLORREF colour = entry.GetColor();
        sortKey.coloured = colour != CFlagListCtrlEntry::kNoColor;
        // The top byte of the COLORREF is masked off before the HLS conversion.
        if (sortKey.coloured)
            ColorRGBToHLS(colour & 0xFFFFFF, &sortKey.hue, &sortKey.luminance, &sortKey.saturation);
    } else if (key == kSortLength) {
        sortKey.length = GetEntryLength(entry);
    } else if (key == kSortDescription) {
        sortKey.description = texts.Lowered(entry.GetDescription(), m_lowerAscii);
    }
    return sortKey;
}

int CFlagRowOrder::Compare(const CFlagListCtrlEntry& a, const CFlagListCtrlEntry& b) const
{
    // A fresh store is made for each call. namePrefix stays 0 in all four keys, so names always
    // fall through to the full lowered comparison.
    TextStore texts(1024);
    const SortKey keyA = MakeKey(a, texts);
    const SortKey keyB = MakeKey(b, texts);
    // A member row is judged by its group's key when it meets a row of another bucket; group rows
    // and ungrouped flags stand for themselves.
    const SortKey shownA = a.GetGroup() != nullptr && !a.IsGroup() ? MakeKey(*a.GetGroup(), texts) : keyA;
    const SortKey shownB = b.GetGroup() != nullptr && !b.IsGroup() ? MakeKey(*b.GetGroup(), texts) : keyB;
    return CompareRows(keyA, keyB, shownA, shownB);
}

void CFlagRowOrder::Sort(std::vector<CFlagListCtrlEntry*>& rows) const
{
    // The records themselves are sorted, not indices to them: the
    // comparisons then walk memory in order, and most of them decide on
    // the packed name prefixes without reading the names.
    struct Record {
        SortKey key;
        // The group's key for a member, null where the row stands for itself.
        const SortKey* shown;
        CFlagListCtrlEntry* row;
    };
    // The start size allows 16 wide units per row plus slack; the monotonic resource takes more
    // memory if the texts need it.
    TextStore texts(rows.size() * 16 * sizeof(wchar_t) + 1024);
    std::vector<Record> records;
    records.reserve(rows.size());
    // Pointers into this map stay valid as it grows, because unordered_map never moves its
    // elements; the records keep such pointers in shown.
    std::unordered_map<const CFlagGroup*, SortKey> groupKeys;
    for (CFlagListCtrlEntry* row : rows)
        records.push_back(Record{MakeKey(*row, texts), nullptr, row});
    // Each group's key is made once, however many of its members are in rows; group rows and
    // ungrouped flags keep shown null.
    for (Record& record : records) {
        const CFlagGroup* group = record.key.bucket;
        if (group == nullptr || record.key.group)
            continue;
        auto found = groupKeys.find(group);
        if (found == groupKeys.end())
            found = groupKeys.emplace(group, MakeKey(*group, texts)).first;
        record.shown = &found->second;
    }
    // Every name starts with the same units up to common; the prefixes
    // begin there.
    std::size_t common = records.empty() ? 0 : records.front().key.name.size();
    const std::wstring_view first = records.empty() ? std::wstring_view() : records.front().key.name;
    // Example: for the names "ch1", "ch2" and "ch10", common shrinks to 2, so the prefixes pack
    // "1", "2" and "10" and decide every pair without the full names being read.
    auto shorten = [&common, first](std::wstring_view name) {
        common = std::min(common, name.size());
        common = std::size_t(std::mismatch(first.begin(), first.begin() + common, name.begin()).first - first.begin());
    };
    for (const Record& record : records)
        shorten(record.key.name);
    // Group keys are compared against the keys of other rows, so their names must count in the
    // common start too, or the prefixes could not be compared.
    for (const auto& [group, key] : groupKeys)
        shorten(key.name);
    for (Record& record : records)
        record.key.namePrefix = PackPrefix(record.key.name, common);
    for (auto& [group, key] : groupKeys)
        key.namePrefix = PackPrefix(key.name, common);
    // std::sort needs the comparator to be a strict weak ordering; the rank tie-break is what
    // settles rows of different groups that are equal in every key.
    std::sort(records.begin(), records.end(), [this](const Record& a, const Record& b) {
        return CompareRows(a.key, b.key, a.shown != nullptr ? *a.shown : a.key, b.shown != nullptr ? *b.shown : b.key) <
               0;
    });
    // Only the pointers are written back; the entries themselves are untouched.
    for (std::size_t i = 0; i < records.size(); ++i)
        rows[i] = records[i].row;
}

int CFlagRowOrder::CompareRows(const SortKey& a, const SortKey& b, const SortKey& shownA, const SortKey& shownB) const
{
    // The same bucket means both rows are ungrouped, or both belong to one group with the group's
    // own row included; within a group the group row comes first and the rest order by their own
    // keys.
    if (a.bucket == b.bucket) {
        if (a.bucket != nullptr && a.group != b.group)
            return a.group ? -1 : 1;
        return CompareValues(a, b);
    }
    // Members stand for their group, so that they follow its row; groups
    // equal in every key keep the list's order, plain flags before them.
    if (const int values = CompareValues(shownA, shownB); values != 0)
        return values;
    // Equal shown keys across buckets fall to the rank: an ungrouped flag (-1) comes before a
    // group, and groups follow the order of their first members in the list.
    return Sign(a.rank, b.rank);
}

int CFlagRowOrder::CompareValues(const SortKey& a, const SortKey& b) const
{
    // Example: mode -5 sorts by time descending, with key 5 and direction -1.
    const int key = m_mode < 0 ? -m_mode : m_mode;
    const int direction = m_mode < 0 ? -1 : 1;
    // Blank names go after all others before any other test; the packed prefixes, where they are
    // set, settle most pairs before the full lowered texts are read.
    const auto names = [&a, &b] {
        if (a.blankName != b.blankName)
            return a.blankName ? 1 : -1;
        if (a.namePrefix != b.namePrefix)
            return a.namePrefix < b.namePrefix ? -1 : 1;
        return a.name.compare(b.name);
    };
    const int time = Sign(a.time, b.time);
    // In time mode only the time difference is reversed for descending; equal times fall to the
    // names, always ascending.
    if (key == kSortTime)
        return time != 0 ? direction * time : Sign(names(), 0);
    // In name mode, ties fall to ascending time and then put non-cursor rows before cursor rows,
    // since false sorts below true.
    if (key == kSortName) {
        if (const int name = Sign(names(), 0); name != 0)
            return direction * name;
        if (time != 0)
            return time;
        return Sign(a.cursor, b.cursor);
    }
    int first = 0;
    switch (key) {
    // Visible rows come first when ascending, because !visible is 0 for them.
    case kSortVisibility: first = Sign(!a.visible, !b.visible); break;
    case kSortKind: first = Sign(a.kind, b.kind); break;
    // Coloured rows come before uncoloured ones, then larger hue, luminance and saturation first;
    // Sign(b, a) reverses the order for saturation.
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
    // Entries without a length hold -1 and so come first when ascending.
    case kSortLength: first = Sign(a.length, b.length); break;
    case kSortDescription: first = Sign(a.description.compare(b.description), 0); break;
    default: break;
    }
    // Only the mode's own key takes the direction. In colour mode the kind breaks ties next; then
    // time and name break them for all these modes, always ascending.
    if (first != 0)
        return direction * first;
    if (key == kSortColor)
        if (const int kind = Sign(a.kind, b.kind); kind != 0)
            return kind;
    if (time != 0)
        return time;
    return Sign(names(), 0);
}
