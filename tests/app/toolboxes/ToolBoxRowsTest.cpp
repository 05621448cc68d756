#include "kelvora-app/toolboxes/ToolBoxRows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Rows of a dock bar and the boxes minimised so far.
struct Bar {
    explicit Bar(ToolBoxRowList start, bool outerEdgeAtEnd = true) : rows(std::move(start)), outerAtEnd(outerEdgeAtEnd) {}

    ToolBoxRowList rows;
    std::set<UINT> minimized;
    std::map<UINT, ToolBoxPlaceholder> placeholders;
    bool outerAtEnd = true;

    IsMinimizedQuery Query() const
    {
        return [this](UINT id) { return minimized.count(id) != 0; };
    }
    void Minimize(UINT id)
    {
        placeholders[id] = MinimizeIntoRow(rows, id, outerAtEnd, Query());
        minimized.insert(id);
    }
    size_t Restore(UINT id)
    {
        const size_t row = RestoreFromRow(rows, id, placeholders[id], outerAtEnd, Query());
        minimized.erase(id);
        return row;
    }
};

} // namespace

TEST(ToolBoxRows, MinimisedBoxesQueueAtTheOuterEdgeAndComeBackToTheirPlaces)
{
    // The bottom bar: Properties, Flags, Video, Measure in one row.
    Bar bottom({{3002, 3000, 3004, 3001}});
    bottom.Minimize(3000);
    bottom.Minimize(3001);
    EXPECT_EQ(bottom.rows, (ToolBoxRowList{{3002, 3004}, {3000, 3001}}));
    EXPECT_EQ(bottom.placeholders[3000].previous, 3002u);
    EXPECT_EQ(bottom.placeholders[3000].next, 3004u);

    EXPECT_EQ(bottom.Restore(3000), 0u);
    EXPECT_EQ(bottom.rows, (ToolBoxRowList{{3002, 3000, 3004}, {3001}}));
    EXPECT_EQ(bottom.Restore(3001), 0u);
    EXPECT_EQ(bottom.rows, (ToolBoxRowList{{3002, 3000, 3004, 3001}})) << "the row of strips is gone";

    // At the top and the left the outer edge is the first row.
    Bar top({{1, 2}, {3}}, false);
    top.Minimize(3);
    top.Minimize(2);
    EXPECT_EQ(top.rows, (ToolBoxRowList{{3, 2}, {1}}));
    EXPECT_EQ(top.Restore(3), 2u) << "alone in its row, it gets a row of its own again";
    EXPECT_EQ(top.rows, (ToolBoxRowList{{2}, {1}, {3}}));
}

TEST(ToolBoxRows, RestoreFindsAPlaceWhenTheArrangementChanged)
{
    struct Case {
        const char* name;
        ToolBoxRowList changed; // the rows after the user moved boxes away
        ToolBoxRowList expected;
    };
    // Minimised from {{9, 10, 11, 12, 13}, {20}}: its neighbours were 10 and 12.
    const Case cases[] = {
        {"left neighbour kept", {{9, 10, 12, 13}, {20}, {11}}, {{9, 10, 11, 12, 13}, {20}}},
        {"only the right neighbour", {{9, 12, 13}, {20}, {11}}, {{9, 11, 12, 13}, {20}}},
        {"neighbours gone, a row mate stays", {{20}, {13, 9}, {11}}, {{20}, {13, 9, 11}}},
        {"whole row gone", {{20}, {11}}, {{11}, {20}}},
        {"nothing left but the strip", {{11}}, {{11}}},
    };
    for (const Case& c : cases) {
        Bar bar({{9, 10, 11, 12, 13}, {20}});
        bar.Minimize(11);
        ASSERT_EQ(bar.rows, (ToolBoxRowList{{9, 10, 12, 13}, {20}, {11}}));
        bar.rows = c.changed;
        bar.Restore(11);
        EXPECT_EQ(bar.rows, c.expected) << c.name;
    }
    // Without a placeholder at all (minimised before it sat in a row).
    Bar lone(ToolBoxRowList{{1}, {2}});
    lone.minimized = {2};
    EXPECT_EQ(RestoreFromRow(lone.rows, 2, ToolBoxPlaceholder{}, true, lone.Query()), 1u);
    EXPECT_EQ(lone.rows, (ToolBoxRowList{{1}, {2}}));
}

TEST(ToolBoxRows, ABoxDroppedOnTheStripsGetsARowJustInside)
{
    Bar bottom({{1, 2}, {3}, {4}});
    bottom.minimized = {3};
    // Dropped into the strip row, and outward of it.
    for (const ToolBoxRowList& dropped : {ToolBoxRowList{{1}, {3, 2}}, ToolBoxRowList{{1}, {3}, {2}}}) {
        bottom.rows = dropped;
        EXPECT_TRUE(PlaceInsideMinimizedRow(bottom.rows, 2, true, bottom.Query()));
        EXPECT_EQ(bottom.rows, (ToolBoxRowList{{1}, {2}, {3}}));
    }
    EXPECT_FALSE(PlaceInsideMinimizedRow(bottom.rows, 1, true, bottom.Query())) << "already inside";

    Bar left({{3}, {1, 2}}, false);
    left.minimized = {3};
    EXPECT_FALSE(PlaceInsideMinimizedRow(left.rows, 2, false, left.Query())) << "already inside";
    left.rows = {{2}, {3}, {1}};
    EXPECT_TRUE(PlaceInsideMinimizedRow(left.rows, 2, false, left.Query()));
    EXPECT_EQ(left.rows, (ToolBoxRowList{{3}, {2}, {1}}));
}
