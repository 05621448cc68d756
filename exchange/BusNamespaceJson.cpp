/*
 * Turns the server's JSON answer for one bus into a CBusNamespaceNode tree. MakeNode builds a node
 * from one object, and BuildBusTree walks the "children" arrays with an explicit stack, attaching
 * each kept node to its parent and queueing it to have its own children read. Leaves are counted
 * once, after the whole tree is built.
 */
#include "exchange/BusNamespaceJson.h"

#include "core/OutsideText.h"
#include "exchange/TrfJson.h"

#include <vector>

namespace {

std::wstring NodeName(const std::string& name)
{
    return BoundOutsideText(std::string_view(name), kMaxOutsideNameLength, L"Bus namespace name");
}

// The node an answer's object describes, or none when it lacks its name.
CBusNamespaceNode::BusPtr MakeNode(const rapidjson::Value& object)
{
    // "key" is checked first, so an object holding "key" as well as "name" and "type" still
    // becomes a root node.
    if (auto key = trf_json::StringMember(object, "key"))
        return std::make_shared<CBusNamespaceNode>(0, NodeName(*key), bus_node_kind::Root);
    auto name = trf_json::StringMember(object, "name");
    auto type = trf_json::StringMember(object, "type");
    if (!name || !type)
        return nullptr;
    return std::make_shared<CBusNamespaceNode>(0, NodeName(*name), CBusNamespaceNode::KindOf(*type));
}

} // namespace

CBusNamespaceNode::BusPtr BuildBusTree(const std::string& jsonText)
{
    rapidjson::Document document;
    if (!trf_json::Parse(jsonText, document))
        return nullptr;
    const rapidjson::Value* bus = trf_json::Member(document, "bus");
    if (!bus)
        return nullptr;
    CBusNamespaceNode::BusPtr root = MakeNode(*bus);
    if (!root)
        return nullptr;

    // With an explicit stack, so a deep answer costs no stack.
    struct Pending {
        const rapidjson::Value* object;
        CBusNamespaceNode* node;
        int depth;
    };
    // The root has depth 1; a node at depth kMaxBusTreeDepth (64) gets no children, so the tree
    // never has more than 64 levels.
    std::vector<Pending> pending{{bus, root.get(), 1}};
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        const rapidjson::Value* children = trf_json::ArrayMember(*current.object, "children");
        if (!children || current.depth >= kMaxBusTreeDepth)
            continue;
        for (const rapidjson::Value& child : children->GetArray()) {
            CBusNamespaceNode::BusPtr node = MakeNode(child);
            if (!node)
                continue;
            // The raw pointer is taken before the move; it stays valid because the parent now owns
            // the node.
            pending.push_back({&child, node.get(), current.depth + 1});
            current.node->AddChild(std::move(node));
        }
    }
    root->CountLeaves();
    return root;
}
