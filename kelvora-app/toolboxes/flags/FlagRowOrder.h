#pragma once
// The order of the Flags tool window's rows: seven sort keys (the column
// indices 1 to 7, negative for descending), members kept right after their
// group row, and a consistent order even where the keys tie across groups.
// Names compare without case, a name that begins with a blank after every
// name that does not; colours by hue, luminance and saturation, larger
// first, no colour last.

#include "core/WinTypes.h"
#include "kelvora-app/flags/FlagKind.h"

#include <array>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

class CFlagRowOrder {
public:
    // The groups are ranked by their first member's place in the list; that
    // rank decides between rows of different groups equal in every key.
    CFlagRowOrder(int mode, const CFlagList& flags);

    // Negative when a comes first, zero when equal, positive when b does.
    int Compare(const CFlagListCtrlEntry& a, const CFlagListCtrlEntry& b) const;
    // Sorts rows, taking each entry's keys once.
    void Sort(std::vector<CFlagListCtrlEntry*>& rows) const;

private:
    // What the sort looks at of one entry, in comparable form. The lowered
    // texts lie in the text store of the sort or comparison.
    struct SortKey {
        bool group = false;
        const CFlagGroup* bucket = nullptr;
        int rank = -1;
        bool visible = false;
        FlagKind kind = FlagKind::Empty;
        bool blankName = false;
        std::wstring_view name;
        // Orders names as they compare, from the place where all names of a
        // sort start to differ; 0 where not worked out.
        std::uint64_t namePrefix = 0;
        std::int64_t time = 0;
        bool coloured = false;
        WORD hue = 0;
        WORD luminance = 0;
        WORD saturation = 0;
        std::int64_t length = -1;
        std::wstring_view description;
        bool cursor = false;
    };
    // Lowered copies of the texts of one sort, in few allocations.
    class TextStore {
    public:
        explicit TextStore(std::size_t bytes) : m_arena(bytes) {}
        std::wstring_view Lowered(std::wstring_view text, const std::array<wchar_t, 128>& lowerAscii);

    private:
        std::pmr::monotonic_buffer_resource m_arena;
    };

    SortKey MakeKey(const CFlagListCtrlEntry& entry, TextStore& texts) const;
    // Rows a and b; shownA and shownB stand for them outside their bucket.
    int CompareRows(const SortKey& a, const SortKey& b, const SortKey& shownA, const SortKey& shownB) const;
    int CompareValues(const SortKey& a, const SortKey& b) const;
    int RankOf(const CFlagGroup* group) const;

    int m_mode;
    std::unordered_map<const CFlagGroup*, int> m_groupRank;
    // The locale's lower case of the first 128 code units, looked up once.
    std::array<wchar_t, 128> m_lowerAscii{};
};
