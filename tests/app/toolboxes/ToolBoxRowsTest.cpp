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
    PlaceholderQuery Placeholders()
    {
        return [this](UINT id) { return minimized.count(id) != 0 ? &placeholders[id] : nullptr; };
    }
    void Minimize(UINT id)
    {
        placeholders[id] = MinimizeIntoRow(rows, id, outerAtEnd, Placeholders());
        minimized.insert(id);
    }
    size_t Restore(UINT id)
    {
        const size_t row = RestoreFromRow(rows, id, outerAtEnd, Placeholders());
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

TEST(ToolBoxRows, BoxesMinimisedTogetherComeBackIntoTheirRowInAnyOrder)
{
    // Minimise all and restore all, as F11 and Shift+F11 do (in the order of
    // the strips), and one after another in other orders: the neighbours a
    // box had are minimised themselves when it comes back.
    const std::vector<UINT> orders[] = {{3002, 3000, 3004, 3001}, {3001, 3004, 3000, 3002}, {3004, 3002, 3001, 3000}};
    for (const auto& minimiseOrder : orders)
        for (const auto& restoreOrder : orders) {
            Bar bottom({{3002, 3000, 3004, 3001}, {7}});
            for (UINT id : minimiseOrder)
                bottom.Minimize(id);
            ASSERT_EQ(bottom.rows, (ToolBoxRowList{{7}, minimiseOrder}));
            for (UINT id : restoreOrder)
                bottom.Restore(id);
            EXPECT_EQ(bottom.rows, (ToolBoxRowList{{3002, 3000, 3004, 3001}, {7}}))
                << "minimised from " << minimiseOrder[0] << ", restored from " << restoreOrder[0];
        }
    // Half of the row back: they stand in their order, the strips stay outside.
    Bar bottom({{3002, 3000, 3004, 3001}});
    for (UINT id : {3002u, 3000u, 3004u, 3001u})
        bottom.Minimize(id);
    bottom.Restore(3004);
    bottom.Restore(3002);
    EXPECT_EQ(bottom.rows, (ToolBoxRowList{{3002, 3004}, {3000, 3001}}));
    // The left bar: a box alone in its row keeps its row among the others.
    Bar left({{1}, {2}, {3}}, false);
    left.Minimize(2);
    left.Minimize(1);
    EXPECT_EQ(left.rows, (ToolBoxRowList{{2, 1}, {3}}));
    left.Restore(2);
    EXPECT_EQ(left.rows, (ToolBoxRowList{{1}, {2}, {3}}));
    left.Restore(1);
    EXPECT_EQ(left.rows, (ToolBoxRowList{{1}, {2}, {3}}));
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
    EXPECT_EQ(lone.Restore(2), 1u);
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
