/*
 * Checks how CToolBox sizes and minimised state go to and from profile sections named after a
 * prefix and the box's id. The fixture creates three real boxes, ids 3000 to 3002, in a scratch
 * profile folder. SaveToolBoxStates restores each box while writing a "Minimized" number.
 * LoadToolBoxStates reads those numbers back into an ordered list, which MinimizeInSavedOrder then
 * applies.
 */
#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/shell/ToolBoxStates.h"

#include "ProfileFolder.h"
#include "platform/Profile.h"

namespace {

class ToolBoxState : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        // Creates ids 3000, 3001 and 3002, and keeps their raw pointers in the same order in the
        // list.
        for (UINT id = 3000; id < 3003; ++id) {
            auto& box = boxes.emplace_back(std::make_unique<CToolBox>());
            ASSERT_TRUE(box->Create(L"Box", nullptr, id, 0x50002800));
            list.push_back(box.get());
        }
    }
    void TearDown() override
    {
        // The non-owning pointers are dropped before their owners, and both go before the profile
        // folder.
        list.clear();
        boxes.clear();
        ProfileFolder::TearDown();
    }

    // Owns the boxes; the list is the pointer form the state functions take.
    std::vector<std::unique_ptr<CToolBox>> boxes;
    std::vector<CToolBox*> list;
};

} // namespace

TEST_F(ToolBoxState, SizesRoundTripAndLowValuesComeBackAsMinimum)
{
    CToolBox& box = *boxes[0];
    box.m_horzSize = {300, 120};
    box.m_vertSize = {150, 400};
    box.m_floatSize = {250, 260};
    box.m_preferredHorzSize = {310, 130};
    box.m_preferredVertSize = {160, 410};
    box.SaveState(L"ControlBarState");
    EXPECT_EQ(plat::Profile::GetInt(L"ControlBarState-Toolbox3000", L"PreferredVertCY", 0), 410);

    CToolBox& other = *boxes[1];
    // Read through the other box's id: copy the section by writing its values.
    for (const wchar_t* entry : {L"HorzCX", L"HorzCY", L"PreferredHorzCX", L"PreferredHorzCY", L"VertCX", L"VertCY",
                                 L"PreferredVertCX", L"PreferredVertCY", L"FloatingCX", L"FloatingCY"})
        plat::Profile::WriteInt(L"ControlBarState-Toolbox3001", entry,
                                plat::Profile::GetInt(L"ControlBarState-Toolbox3000", entry, -1));
    other.LoadState(L"ControlBarState");
    EXPECT_EQ(other.m_horzSize, (SIZE{300, 120}));
    EXPECT_EQ(other.m_vertSize, (SIZE{150, 400}));
    EXPECT_EQ(other.m_floatSize, (SIZE{250, 260}));
    EXPECT_EQ(other.m_preferredHorzSize, (SIZE{310, 130}));
    EXPECT_EQ(other.m_preferredVertSize, (SIZE{160, 410}));

    // Only the plain sizes are zeroed; the preferred sizes keep their copied values.
    for (const wchar_t* entry : {L"HorzCX", L"HorzCY", L"VertCX", L"VertCY", L"FloatingCX", L"FloatingCY"})
        plat::Profile::WriteInt(L"ControlBarState-Toolbox3001", entry, 0);
    other.LoadState(L"ControlBarState");
    // Zero comes back raised to each size's minimum, here {33,34}, {35,32} and {37,32}.
    EXPECT_EQ(other.m_horzSize, (SIZE{33, 34}));
    EXPECT_EQ(other.m_vertSize, (SIZE{35, 32}));
    EXPECT_EQ(other.m_floatSize, (SIZE{37, 32}));

    // Missing values keep the current ones.
    CToolBox& fresh = *boxes[2];
    fresh.m_vertSize = {99, 98};
    fresh.LoadState(L"ControlBarState");
    EXPECT_EQ(fresh.m_vertSize, (SIZE{99, 98}));
}

TEST_F(ToolBoxState, MinimisedBoxesComeBackInTheirOrder)
{
    // 3002 minimised first, then 3000.
    boxes[2]->Minimize();
    boxes[0]->Minimize();
    // Walk order left to right: 3002, 3001, 3000 — the numbers follow the walk.
    SaveToolBoxStates({boxes[2].get(), boxes[1].get(), boxes[0].get()}, L"ControlBarState");
    for (auto& box : boxes)
        EXPECT_FALSE(box->IsMinimized()) << "saving restores every box";
    // A box that was not minimised is written as 0.
    EXPECT_EQ(plat::Profile::GetInt(L"ControlBarState-Toolbox3002", L"Minimized", -1), 1);
    EXPECT_EQ(plat::Profile::GetInt(L"ControlBarState-Toolbox3001", L"Minimized", -1), 0);
    EXPECT_EQ(plat::Profile::GetInt(L"ControlBarState-Toolbox3000", L"Minimized", -1), 2);

    // Only minimised boxes appear, as (number, id) pairs in ascending order.
    MinimizedOrder order = LoadToolBoxStates(list, L"ControlBarState");
    EXPECT_EQ(order, (MinimizedOrder{{1, 3002}, {2, 3000}}));
    MinimizeInSavedOrder(list, order);
    EXPECT_TRUE(boxes[0]->IsMinimized());
    EXPECT_FALSE(boxes[1]->IsMinimized());
    EXPECT_TRUE(boxes[2]->IsMinimized());

    // Equal numbers: ascending control id.
    plat::Profile::WriteInt(L"ControlBarState-Toolbox3001", L"Minimized", 2);
    // With 3001 also at 2, the tie is broken by ascending id.
    EXPECT_EQ(LoadToolBoxStates(list, L"ControlBarState"), (MinimizedOrder{{1, 3002}, {2, 3000}, {2, 3001}}));
}

TEST(ToolBox, StateAndStyleBits)
{
    CToolBox box;
    // The low four edge bits are dropped by the setter, so edges come only from the recalculation.
    box.SetToolBoxStyle(0x1F);
    EXPECT_EQ(box.GetToolBoxStyle(), 0x10u);
    EXPECT_TRUE(box.IsFloating()); // not yet in a dock bar
    box.SetDockBarId(kDockBarBottom);
    EXPECT_FALSE(box.IsFloating());
    EXPECT_TRUE(box.IsHorizontal());
    box.SetDockBarId(kDockBarLeft);
    EXPECT_FALSE(box.IsHorizontal());
    // A 200-character prefix yields a section name cut to 127 characters.
    EXPECT_EQ(CToolBox::StateSection(std::wstring(200, L'x'), 3000).size(), 127u);
}
