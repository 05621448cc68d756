#pragma once
// A small bus tree as the test-automation server describes one: the bus
// root, a control unit "Ecu" and its signals "S1" and "S2".

#include "core/TextHelpers.h"
#include "exchange/BusNamespaceJson.h"

#include <string>
#include <vector>

// The leaves given as "Ecu/S1" are checked and committed.
inline CBusNamespaceNode::BusPtr MakeBusTree(const std::wstring& key, const std::vector<std::wstring>& checked)
{
    auto root = BuildBusTree(R"({"bus": {"key": ")" + WideToUtf8(key) + R"(", "children": [
        {"name": "Ecu", "type": "BusEcu", "children": [
          {"name": "S1", "type": "BusSignal"}, {"name": "S2", "type": "BusSignal"}]}]}})");
    for (const std::wstring& path : checked)
        root->SelectPath(path, false);
    return root;
}
