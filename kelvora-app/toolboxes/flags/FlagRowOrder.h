#pragma once
// The order of the Flags tool window's rows: seven sort keys (the column
// indices 1 to 7, negative for descending), members kept right after their
// group row, and a consistent order even where the keys tie across groups.

#include "core/WinTypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class CFlagGroup;
class CFlagList;
class CFlagListCtrlEntry;

// Sort keys: the columns they belong to.
enum FlagSortKey : int {
    kSortVisibility = 1,
    kSortKind = 2,
    kSortName = 3,
    kSortColor = 4,
    kSortTime = 5,
    kSortLength = 6,
    kSortDescription = 7,
};

bool IsValidFlagSortMode(int mode);

// The length column: a chain's span, a chain point's distance to the next
// point, a dimension's or shading's own length; -1 where there is none.
std::int64_t GetEntryLength(const CFlagListCtrlEntry& entry);

// Colours by hue, then luminance, then saturation, larger first; no colour
// (kNoColor) after every colour.
int CompareFlagColors(COLORREF a, COLORREF b);

// Names without case; a name that begins with a blank after every name that
// does not.
int CompareFlagNames(const std::wstring& a, const std::wstring& b);

class CFlagRowOrder {
public:
    // The groups are ranked by their first member's place in the list; that
    // rank decides between rows of different groups equal in every key.
    CFlagRowOrder(int mode, const CFlagList& flags);

    // Negative when a comes first, zero when equal, positive when b does.
    int Compare(const CFlagListCtrlEntry& a, const CFlagListCtrlEntry& b) const;
    bool operator()(const CFlagListCtrlEntry* a, const CFlagListCtrlEntry* b) const { return Compare(*a, *b) < 0; }

private:
    int CompareKeys(const CFlagListCtrlEntry& a, const CFlagListCtrlEntry& b) const;
    int RankOf(const CFlagGroup* group) const;

    int m_mode;
    std::unordered_map<const CFlagGroup*, int> m_groupRank;
};
