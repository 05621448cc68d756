/*
 * Tests that BuildBusTree turns the server's JSON answer into a tree of bus nodes and that the bus
 * tree cache keeps one tree per key. The tree is rooted at the "key" of the "bus" object.
 * Malformed entries are dropped, and both depth and name length are bounded. Each test builds from
 * a literal or generated string and walks the result by its first children.
 */
#include "exchange/BusNamespaceJson.h"
#include "exchange/BusTreeCache.h"

#include "../core/LogCapture.h"
#include "core/OutsideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CBusNamespaceNode* Bus(const CNamespaceNode::Ptr& node)
{
    return static_cast<CBusNamespaceNode*>(node.get());
}

TEST(BusNamespaceJson, FiveLevelsWithTheirKinds)
{
    const auto root = BuildBusTree(R"({"bus": {"key": "CAN1", "other": 3, "children": [
        {"name": "Ecu\u00e4", "type": "BusEcu", "children": [
          {"name": "Frame", "type": "BusFrame", "children": [
            {"name": "Pdu", "type": "SignalPDU", "children": [
              {"name": "A", "type": "BusSignal"}, {"name": "B", "type": "BusSignal"}]}]}]}]}})");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), L"CAN1");
    EXPECT_EQ(root->GetLeafCount(), 2);
    std::vector<int> kinds;
    std::vector<std::wstring> names;
    // Follows the first child at each level, so the loop visits the root, Ecu, Frame, Pdu and A,
    // and stops at A because it has no children.
    for (CBusNamespaceNode* node = root.get(); node;
         node = node->GetChildren().empty() ? nullptr : Bus(node->GetChildren().front())) {
        kinds.push_back(node->GetType());
        names.push_back(node->GetName());
        EXPECT_EQ(node->GetPendingState(), 0);
        EXPECT_EQ(node->GetCommittedState(), 0);
    }
    EXPECT_EQ(kinds, (std::vector<int>{7, 8, 9, 10, 6}));
    EXPECT_EQ(names[1], L"Ecu\u00e4");
    EXPECT_EQ(Bus(root->GetChildren()[0]->GetChildren()[0]->GetChildren()[0]->GetChildren()[1])->GetName(), L"B");
}

TEST(BusNamespaceJson, NodesWithoutNamesAreLeftOutWithTheirChildren)
{
    const auto root = BuildBusTree(R"({"bus": {"key": "K", "children": [
        {"name": "NoType", "children": [{"name": "Lost", "type": "BusSignal"}]},
        {"type": "BusSignal"},
        {"name": "Odd", "type": "Gateway"},
        {"name": 5, "type": "BusSignal"},
        7,
        {"name": "Flat", "type": "BusFrame", "children": {"name": "X", "type": "BusSignal"}},
        {"name": "Keyed", "type": "BusEcu", "key": "Inner"}]}})");
    ASSERT_TRUE(root);
    std::vector<std::pair<std::wstring, int>> children;
    for (const auto& child : root->GetChildren())
        children.emplace_back(child->GetName(), Bus(child)->GetType());
    // Of the seven entries only three survive. NoType has no type, and the unnamed, numeric-name
    // and bare-number entries are dropped. Odd keeps its unknown type as kind 1. Flat keeps its
    // frame kind even though its children are not a list. Keyed takes its name from "key" rather
    // than "name".
    EXPECT_EQ(children, (std::vector<std::pair<std::wstring, int>>{{L"Odd", 1}, {L"Flat", 9}, {L"Inner", 7}}));
    EXPECT_TRUE(root->GetChildren()[1]->GetChildren().empty());
    // Odd, Flat and Inner have no children, so each counts as one leaf.
    EXPECT_EQ(root->GetLeafCount(), 3);
}

TEST(BusNamespaceJson, AnswersWithoutABusGiveNoTree)
{
    // Covers empty and broken JSON, a top level that is not an object, a bus that is not an
    // object, a wrongly cased "Bus", a bus without a key and a key that is not a string.
    for (const char* text : {"", "{", "not json", "[]", R"({"bus": 1})", R"({"Bus": {"key": "K"}})",
                             R"({"bus": {"name": "N"}})", R"({"bus": {"key": 3}})"})
        EXPECT_FALSE(BuildBusTree(text)) << text;
}

TEST(BusNamespaceJson, DeepAnswersAreCutAtTheDepthBound)
{
    std::string text = R"({"bus": {"key": "K")";
    const int levels = 20000;
    // Opens 20000 nested children lists, closed by the matching loop below, far deeper than the
    // bound.
    for (int i = 0; i < levels; ++i)
        text += R"(, "children": [{"name": "n", "type": "BusFrame")";
    for (int i = 0; i < levels; ++i)
        text += "}]";
    text += "}}";
    const auto root = BuildBusTree(text);
    ASSERT_TRUE(root);
    int depth = 0;
    for (CNamespaceNode* node = root.get(); node;
         node = node->GetChildren().empty() ? nullptr : node->GetChildren().front().get())
        ++depth;
    // The chain stops at exactly kMaxBusTreeDepth nodes, and the deepest kept node has no
    // children, so it is the single leaf.
    EXPECT_EQ(depth, kMaxBusTreeDepth);
    EXPECT_EQ(root->GetLeafCount(), 1);
}

// The server's answer is untrusted: a name beyond any sensible length is cut
// before the tree (and every list that shows it) holds it.
TEST(BusNamespaceJson, HugeNamesAreCutWithALineInTheLog)
{
    const LogCapture log(1);
    const std::string huge(kMaxOutsideNameLength * 8, 'k');
    const auto root = BuildBusTree(R"({"bus": {"key": ")" + huge + R"(", "children": [{"name": ")" + huge +
                                   R"(", "type": "BusSignal"}]}})");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), std::wstring(kMaxOutsideNameLength, L'k'));
    ASSERT_EQ(root->GetChildren().size(), 1u);
    EXPECT_EQ(root->GetChildren()[0]->GetName(), std::wstring(kMaxOutsideNameLength, L'k'));
    // There is one log line per cut name: the root key and the child name.
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST(BusTreeCache, KeepsOneTreePerKeyUntilCleared)
{
    auto a = std::make_shared<CBusNamespaceNode>(0, L"A", 7);
    auto b = std::make_shared<CBusNamespaceNode>(0, L"B", 7);
    CacheBusTree(L"A", a);
    CacheBusTree(L"B", b);
    // Storing again under "A" replaces the earlier tree rather than adding a second one.
    CacheBusTree(L"A", b);
    EXPECT_EQ(FindCachedBusTree(L"A"), b);
    // Keys are compared exactly, so a differently cased key finds nothing.
    EXPECT_EQ(FindCachedBusTree(L"a"), nullptr);
    ClearBusTreeCache();
    EXPECT_EQ(FindCachedBusTree(L"B"), nullptr);
}

} // namespace
