#pragma once
// Builds a bus-signal tree from the JSON text the server answers for one bus:
// a root object whose member "bus" is the bus root node. A node has either
// "key" (a bus root, kind 7) or both "name" and "type"; nodes without them
// are left out with their children, as are nodes deeper than
// kMaxBusTreeDepth (the tree's operations recurse once per level). A
// "children" member that is not an array is ignored. Every node starts
// unchecked; the root's leaves are counted.

#include "exchange/CBusNamespaceNode.h"

#include <string>

inline constexpr int kMaxBusTreeDepth = 64;

// No tree when the text does not parse, has no "bus" or the bus node itself
// is left out.
CBusNamespaceNode::BusPtr BuildBusTree(const std::string& jsonText);
