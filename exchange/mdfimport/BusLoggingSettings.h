#pragma once
// The bus loggings chosen for conversion with an MDF4 import: the buses of
// the test configuration, the device names the file offers, the signal tree
// of each checked bus (with its committed check states) and which device of
// the file each bus was recorded as. Kept across openings of the options
// dialog for the same file.

#include "exchange/CBusNamespaceNode.h"

#include <map>
#include <string>
#include <vector>

struct BusLoggingSettings {
    std::vector<std::wstring> busKeys;
    std::vector<std::wstring> deviceNames;
    std::map<std::wstring, CBusNamespaceNode::BusPtr> signalTrees;
    std::map<std::wstring, std::wstring> deviceMap;
};
