/*
 * Tests the tree logic of CNamespaceNode through a small in-memory subclass. It covers leaf
 * counting, committing and reverting check states, marking leaves present, selecting by dotted
 * path, counting name matches and collecting checked leaf paths. Each test builds a fresh Tree,
 * whose constructor counts leaves once. It then changes pending states and calls Commit on the
 * root before reading committed states.
 */
#include "exchange/CNamespaceNode.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A node whose children are given; a leaf when it has none.
class Node : public CNamespaceNode {
public:
    // Passing false for pathComponent makes the node a folder that the dotted paths of SelectPath
    // skip, as root and dev are here.
    Node(std::uint8_t state, std::wstring name, bool pathComponent = true)
        : CNamespaceNode(state, std::move(name)), m_pathComponent(pathComponent)
    {
    }
    const Children& GetChildren() const override { return m_children; }
    bool IsPathComponent() const override { return m_pathComponent; }
    // Names ending in ".$MASK" are hidden, which keeps them out of leaf counts and matches.
    bool IsHidden() const override { return GetName().ends_with(L".$MASK"); }
    std::shared_ptr<Node> Add(std::uint8_t state, std::wstring name, bool pathComponent = true)
    {
        auto child = std::make_shared<Node>(state, std::move(name), pathComponent);
        m_children.push_back(child);
        return child;
    }

private:
    Children m_children;
    bool m_pathComponent;
};

// root (folder, not a path component) > dev > { S > { x, y }, Speed, Speed2, Speed.$MASK }
struct Tree {
    // The root starts partly checked (2) and every node below it starts checked (1).
    std::shared_ptr<Node> root = std::make_shared<Node>(2, L"", false);
    std::shared_ptr<Node> dev = root->Add(1, L"dev", false);
    std::shared_ptr<Node> s = dev->Add(1, L"S");
    std::shared_ptr<Node> x = s->Add(1, L"x");
    std::shared_ptr<Node> y = s->Add(1, L"y");
    std::shared_ptr<Node> speed = dev->Add(1, L"Speed");
    std::shared_ptr<Node> speed2 = dev->Add(1, L"Speed2");
    std::shared_ptr<Node> mask = dev->Add(1, L"Speed.$MASK");
    Tree() { root->CountLeaves(); }
};

TEST(NamespaceNode, LeavesCountWithoutHiddenOrUnnamedOnes)
{
    Tree t;
    t.dev->Add(1, L"");
    // x, y, Speed and Speed2 make four; the hidden mask and the unnamed leaf added here are not
    // counted.
    EXPECT_EQ(t.root->CountLeaves(), 4);
    EXPECT_EQ(t.s->GetLeafCount(), 2);
}

TEST(NamespaceNode, CommitHandsCheckedAndUncheckedDownButNotPartlyChecked)
{
    Tree t;
    // A checked parent overrides what its children were given.
    t.s->SetPendingState(0);
    t.root->Commit();
    EXPECT_EQ(t.x->GetCommittedState(), 1);

    // With dev only partly checked, the unchecked S hands 0 down to x and y, while Speed keeps its
    // own checked state.
    t.dev->SetPendingState(2);
    t.s->SetPendingState(0);
    t.root->Commit();
    EXPECT_EQ(t.x->GetCommittedState(), 0);
    EXPECT_EQ(t.speed->GetCommittedState(), 1);

    // A partly checked node leaves its children's own choice.
    t.s->SetPendingState(2);
    t.x->SetPendingState(1);
    t.root->Commit();
    EXPECT_EQ(t.x->GetCommittedState(), 1);
    // y was not set again, so it keeps the 0 that S handed down in the previous commit.
    EXPECT_EQ(t.y->GetCommittedState(), 0);

    t.dev->SetPendingState(0);
    // Revert drops the pending 0 and restores the committed 2.
    t.root->Revert();
    EXPECT_EQ(t.dev->GetPendingState(), 2);
}

TEST(NamespaceNode, PresentLeavesAreUncheckedAndKeepTheirStateUntilCleared)
{
    Tree t;
    // Marking x present checks nothing, so the returned count is 0, and the present count rises
    // through S to the root.
    EXPECT_EQ(t.root->SelectPath(L"S.x", true), 0);
    EXPECT_EQ(t.x->GetPresentCount(), 1);
    EXPECT_EQ(t.x->GetCommittedState(), 0);
    EXPECT_EQ(t.s->GetPresentCount(), 1);
    EXPECT_EQ(t.root->GetPresentCount(), 1);
    EXPECT_EQ(t.s->CountNewSelected(), 1);

    // Checking the structure again reaches y only: x exists already.
    t.x->SetPendingState(1);
    // A present leaf refuses a pending check.
    EXPECT_EQ(t.x->GetPendingState(), 0);
    t.s->SetPendingState(1);
    t.root->Commit();
    EXPECT_EQ(t.x->GetCommittedState(), 0);
    EXPECT_EQ(t.y->GetCommittedState(), 1);

    t.root->ClearPresent(0);
    EXPECT_EQ(t.root->GetPresentCount(), 0);
    EXPECT_EQ(t.x->GetPresentCount(), 0);
    EXPECT_EQ(t.x->GetCommittedState(), 1); // its structure is checked
}

TEST(NamespaceNode, SelectPathMatchesWholeComponentsOnly)
{
    struct Case {
        const wchar_t* path;
        int checked;
        const char* target;
    };
    const Case cases[] = {
        {L"Speed", 1, "Speed"},
        {L"Speed2", 1, "Speed2"},
        {L"S.y", 1, "y"},
        {L"S", 0, ""},
        {L"Sx", 0, ""},
        {L"Speed.z", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " " << c.checked);
        Tree t;
        // Before each case every leaf is committed unchecked under partly checked folders, so only
        // the leaf named by the path can change.
        for (auto& n : {t.dev, t.s})
            n->SetPendingState(2);
        for (auto& n : {t.x, t.y, t.speed, t.speed2})
            n->SetPendingState(0);
        t.root->Commit();
        // Because dev is skipped, "S.y" reaches y. "S" names a folder, "Sx" is not a whole name
        // and "Speed.z" has no such child, so none of these check anything.
        EXPECT_EQ(t.root->SelectPath(c.path, false), c.checked);
        const std::string target = c.target;
        EXPECT_EQ(t.speed->GetCommittedState(), target == "Speed" ? 1 : 0);
        EXPECT_EQ(t.speed2->GetCommittedState(), target == "Speed2" ? 1 : 0);
        EXPECT_EQ(t.y->GetCommittedState(), target == "y" ? 1 : 0);
        EXPECT_EQ(t.x->GetCommittedState(), 0);
    }
}

TEST(NamespaceNode, MatchesAreCountedCaseInsensitivelyAndStopOnCancel)
{
    Tree t;
    std::atomic<bool> cancel{false};
    // Matching ignores case and also finds the pattern inside a longer name, so "SPEED" hits both
    // Speed and Speed2.
    EXPECT_EQ(t.root->CountMatches(L"SPEED", cancel), 2); // the companion is hidden
    EXPECT_EQ(t.dev->GetMatchCount(), 2);
    EXPECT_EQ(t.root->CountMatches(L"s?e*2", cancel), 1);
    // An empty pattern matches the root, dev, S, x, y, Speed and Speed2, giving 7; dev's own
    // subtree accounts for 6 of them.
    EXPECT_EQ(t.root->CountMatches(L"", cancel), 7);
    EXPECT_FALSE(t.mask->Match(L""));

    cancel = true;
    // Once cancel is set, only the root's own match is counted and the walk does not descend.
    EXPECT_EQ(t.root->CountMatches(L"", cancel), 1);
    EXPECT_EQ(t.dev->GetMatchCount(), 6); // left from the last full count
}

TEST(NamespaceNode, SelectedLeafPathsSkipUncheckedSubtrees)
{
    Tree t;
    t.dev->SetPendingState(2);
    t.s->SetPendingState(0);
    t.speed2->SetPendingState(0);
    t.root->Commit();
    // Paths join names with "/" and, unlike SelectPath paths, include dev and the hidden mask; S
    // is unchecked, so x and y are skipped.
    EXPECT_EQ(t.root->CollectSelectedLeafPaths(), (std::vector<std::string>{"dev/Speed", "dev/Speed.$MASK"}));
    // FindChild returns the stored pointer itself, and nullptr for a name no child has.
    EXPECT_EQ(t.root->FindChild(L"dev"), t.dev);
    EXPECT_EQ(t.dev->FindChild(L"Speed3"), nullptr);
}

} // namespace
