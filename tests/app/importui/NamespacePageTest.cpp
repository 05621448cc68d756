/*
 * Tests the page that shows a namespace tree with check boxes, a text filter that runs on a
 * worker, and find keys. Node builds the tree in memory and can slow its name reads, so a filter
 * count is still running when the next filter is set. TestPage is both the page and its own owner:
 * it answers the title, the root and the images, and counts summary updates. The fixture builds a
 * root with one Engine folder of five leaves and counts the leaves. Open puts the page into a
 * property sheet and fills the tree, WaitForFilter pumps until the worker is done, and TearDown
 * stops any running filter before the sheet goes.
 */
#include "../../ui/GuiTestSupport.h"
#include "PumpUntil.h"

#include "kelvora-app/importui/CNamespacePage.h"
#include "kelvora-app/importui/INamespacePageOwner.h"
#include "exchange/CNamespaceNode.h"
#include "ui/CNestedResizablePropertySheet.h"
#include "platform/MessageLoop.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A node whose name can be made slow to read, so that a filter count is
// still running when the next filter is typed.
class Node : public CNamespaceNode {
public:
    Node(std::uint8_t state, std::wstring name) : CNamespaceNode(state, std::move(name)) {}
    // Answers the children added through Add.
    const Children& GetChildren() const override { return m_children; }
    std::wstring GetName() const override
    {
        // SlowNames is read on every call, from whichever thread reads the names, which is why the
        // flag is atomic.
        if (SlowNames())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return CNamespaceNode::GetName();
    }
    std::shared_ptr<Node> Add(std::uint8_t state, std::wstring name)
    {
        auto child = std::make_shared<Node>(state, std::move(name));
        // Shared ownership lets the fixture keep the returned pointer and reach the node later.
        m_children.push_back(child);
        return child;
    }
    static std::atomic<bool>& SlowNames()
    {
        // One flag serves every node and every test, so TearDown resets it.
        static std::atomic<bool> slow{false};
        return slow;
    }

private:
    Children m_children;
};

class TestPage : public CNamespacePage, public INamespacePageOwner {
public:
    // Passes itself as the page's owner, so the page's callbacks land in the overrides below.
    explicit TestPage(std::shared_ptr<Node> root) : CNamespacePage(this), m_root(std::move(root)) {}
    std::wstring GetTitle() const override { return L"file.mf4"; }
    CNamespaceNode* GetRoot() const override { return m_root.get(); }
    // Items at the top level, which have no parent, get image 1, and all others get 6.
    int GetImage(HTREEITEM parent, const CNamespaceNode*) const override { return parent == nullptr ? 1 : 6; }
    // Counts how often the page asks for the selection summary to be redone.
    void UpdateSelectionSummary() override { ++summaries; }
    int summaries = 0;

private:
    std::shared_ptr<Node> m_root;
};

class NamespacePageTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        root = std::make_shared<Node>(0, L"file");
        engine = root->Add(0, L"Engine");
        for (const wchar_t* name : {L"Speed", L"Temp", L"SpeedLimit", L"Torque", L"Throttle"})
            leaves.push_back(engine->Add(0, name));
        // Called again after any change to the tree, as in the second test, so the counts cover
        // every node.
        root->CountLeaves();
    }
    void TearDown() override
    {
        // Turned off before the filter is stopped, so a worker still reading names speeds up again
        // and no later test inherits the slow flag.
        Node::SlowNames() = false;
        // A test may end without having opened the page.
        if (page)
            page->StopFilter();
        // The sheet's window is destroyed before GuiTest::TearDown tears down the host it lives
        // in.
        sheet.DestroyWindow();
        GuiTest::TearDown();
    }
    void Open()
    {
        page = std::make_unique<TestPage>(root);
        sheet.AddPage(page.get());
        // A fatal ASSERT in this helper only returns from Open, so the calling test then goes on.
        ASSERT_TRUE(sheet.Create(&host, plat::WS_CHILD | plat::WS_VISIBLE, RECT{0, 0, 360, 400}));
        // Builds the tree items from the nodes' states. The cancel test calls it again to show the
        // page afresh.
        page->FillTree();
    }
    // Lets the filter worker finish and its result arrive.
    void WaitForFilter()
    {
        EXPECT_TRUE(app_test::PumpUntil([&] { return !page->IsFiltering(); }));
        Pump();
    }
    std::vector<std::wstring> ChildTexts(HTREEITEM parent) const
    {
        std::vector<std::wstring> texts;
        const CCheckboxTreeCtrl& tree = page->GetTree();
        // Walks only the direct children of parent, not their descendants.
        for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr; item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item));
        return texts;
    }
    // FindItem searches below the given item for the tree item of the node.
    HTREEITEM EngineItem() { return page->FindItem(page->GetTree().GetRootItem(), engine.get()); }
    HTREEITEM LeafItem(int index) { return page->FindItem(EngineItem(), leaves[static_cast<std::size_t>(index)].get()); }

    std::shared_ptr<Node> root;
    std::shared_ptr<Node> engine;
    std::vector<std::shared_ptr<Node>> leaves;
    std::unique_ptr<TestPage> page;
    CNestedResizablePropertySheet sheet;
};

TEST_F(NamespacePageTest, FilterHidesNonMatchingChildrenBehindALineThatChecksExactlyThem)
{
    Open();
    // A single folder under the root opens by itself.
    EXPECT_EQ(ChildTexts(EngineItem()).size(), 5u);
    // Matching ignores case, so "speed" matches Speed and SpeedLimit and hides Temp, Torque and
    // Throttle.
    page->SetFilterText(L"speed");
    WaitForFilter();
    // The leaves that do not match are replaced by one line at the end that gives their count.
    EXPECT_EQ(ChildTexts(EngineItem()), (std::vector<std::wstring>{L"Speed", L"SpeedLimit", L"(3 entries hidden)"}));

    CCheckboxTreeCtrl& tree = page->GetTree();
    HTREEITEM line = tree.GetChildItem(EngineItem());
    // Walks to the last child, which is the hidden-entries line.
    while (tree.GetNextSiblingItem(line) != nullptr)
        line = tree.GetNextSiblingItem(line);
    // Toggling the line sets the pending state of the hidden leaves (indexes 1, 3 and 4) to 1 and
    // leaves the two shown leaves at 0.
    tree.Toggle(line);
    std::vector<int> pending;
    for (const auto& leaf : leaves)
        pending.push_back(leaf->GetPendingState());
    EXPECT_EQ(pending, (std::vector<int>{0, 1, 0, 1, 1})) << "the three hidden leaves, and only they";
    // The line shows checked, because every leaf it stands for is now checked.
    EXPECT_EQ(tree.GetCheckState(line), kCheckChecked);
    EXPECT_GT(page->summaries, 0);

    page->SetFilterText(L"S?eed");
    WaitForFilter();
    EXPECT_EQ(ChildTexts(EngineItem()), (std::vector<std::wstring>{L"Speed", L"SpeedLimit", L"(3 entries hidden)"}))
        << "a question mark stands for one letter";
    page->SetFilterText(L"Torque");
    WaitForFilter();
    // Only Torque matches, so the other four leaves are hidden.
    EXPECT_EQ(ChildTexts(EngineItem()), (std::vector<std::wstring>{L"Torque", L"(4 entries hidden)"}));
}

TEST_F(NamespacePageTest, ASecondFilterStopsTheFirstCountAndItsResultIsShown)
{
    // With 1500 extra leaves under Engine, a count at slow name speed takes long enough to still
    // be running.
    for (int i = 0; i < 1500; ++i)
        engine->Add(0, L"Extra" + std::to_wstring(i));
    // Recounted so that the new leaves are included.
    root->CountLeaves();
    Open();
    Node::SlowNames() = true;
    page->SetFilterText(L"Extra");
    // The first filter's worker must still be running when the next filter is set.
    ASSERT_TRUE(page->IsFiltering());
    const auto typed = std::chrono::steady_clock::now();
    // Setting a new filter stops the running count, and the check below times how long that took.
    page->SetFilterText(L"Temp");
    // Stopping did not wait for the slow count to run its course (1500 names
    // at 10 ms each, at least 15 s); the bound leaves room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::seconds(5));
    Node::SlowNames() = false;
    WaitForFilter();
    EXPECT_FALSE(page->IsFiltering());
    // Only Temp matches, so the other four leaves and the 1500 extras are hidden: 1504 in all.
    EXPECT_EQ(ChildTexts(EngineItem()), (std::vector<std::wstring>{L"Temp", L"(1504 entries hidden)"}));
}

TEST_F(NamespacePageTest, FindStopsAtTheFirstAndLastMatch)
{
    Open();
    page->SetFilterText(L"Speed");
    WaitForFilter();
    CCheckboxTreeCtrl& tree = page->GetTree();
    // Starts on Speed, the first match.
    tree.SelectItem(LeafItem(0));
    // OnFindKey(false) is F3, which moves forward to the next match, SpeedLimit at index 2.
    // OnFindKey(true) is Shift+F3, which moves back.
    page->OnFindKey(false);
    EXPECT_EQ(tree.GetSelectedItem(), LeafItem(2)) << "F3 goes to the next match";
    page->OnFindKey(false);
    EXPECT_EQ(tree.GetSelectedItem(), LeafItem(2)) << "F3 on the last match does nothing";
    page->OnFindKey(true);
    EXPECT_EQ(tree.GetSelectedItem(), LeafItem(0));
    page->OnFindKey(true);
    EXPECT_EQ(tree.GetSelectedItem(), LeafItem(0)) << "Shift+F3 on the first match does nothing";

    page->SetFilterText(L"");
    Pump();
    tree.SelectItem(LeafItem(0));
    page->OnFindKey(false);
    EXPECT_EQ(tree.GetSelectedItem(), LeafItem(0)) << "without a filter the find buttons are off";
}

TEST_F(NamespacePageTest, PresentLeavesShowTheirImageAndDoNotChange)
{
    // Temp and Torque are marked present before the page is filled.
    root->SelectPath(L"Engine/Temp", true);
    root->SelectPath(L"Engine/Torque", true);
    Open();
    CCheckboxTreeCtrl& tree = page->GetTree();
    // Leaf 1 is Temp, and a present leaf shows the fixed state.
    EXPECT_EQ(tree.GetCheckState(LeafItem(1)), kCheckFixed);
    EXPECT_EQ(tree.GetCheckState(EngineItem()), kCheckFixedBelow) << "unchecked with some leaves present";
    // Toggling a fixed leaf changes neither its check state nor its pending state.
    tree.Toggle(LeafItem(1));
    EXPECT_EQ(tree.GetCheckState(LeafItem(1)), kCheckFixed);
    EXPECT_EQ(leaves[1]->GetPendingState(), 0);

    // Checking the folder checks the others; the present leaves stay as they are.
    tree.Toggle(EngineItem());
    std::vector<int> pending;
    for (const auto& leaf : leaves)
        pending.push_back(leaf->GetPendingState());
    // Speed, SpeedLimit and Throttle become pending at 1, while the present Temp and Torque stay
    // at 0.
    EXPECT_EQ(pending, (std::vector<int>{1, 0, 1, 0, 1}));
    // Counts only the three newly checked leaves, not the present ones.
    EXPECT_EQ(root->CountNewSelected(), 3);
    // Leaf 3 is Torque, a present leaf, and it answers state image 4.
    EXPECT_EQ(CNamespacePage::GetStateImage(*leaves[3]), 4);
}

TEST_F(NamespacePageTest, CancelRestoresTheConfirmedStatesAndOkPushesThemDown)
{
    Open();
    CCheckboxTreeCtrl& tree = page->GetTree();
    // Checking Speed changes only its pending state.
    tree.Toggle(LeafItem(0));
    EXPECT_EQ(leaves[0]->GetPendingState(), 1);
    // Cancel puts the pending state back to the committed one, 0.
    page->OnCancel();
    EXPECT_EQ(leaves[0]->GetPendingState(), 0);
    EXPECT_EQ(leaves[0]->GetCommittedState(), 0);

    // Shown again, the page starts from the confirmed states.
    page->FillTree();
    EXPECT_EQ(tree.GetCheckState(LeafItem(0)), kCheckUnchecked);
    // Toggling the folder checks all five leaves, since none of them is present.
    tree.Toggle(EngineItem());
    // OK copies each leaf's pending state into its committed state.
    page->OnOK();
    for (const auto& leaf : leaves)
        EXPECT_EQ(leaf->GetCommittedState(), 1);
}

} // namespace
