/*
 * Maps the type texts of the server's bus description to node kinds; the lookup is exact and
 * case-sensitive.
 */
#include "exchange/CBusNamespaceNode.h"

#include <map>

int CBusNamespaceNode::KindOf(std::string_view typeText)
{
    // The keys are string literals, so their views stay valid as long as the map.
    static const std::map<std::string_view, int> kinds = {
        {"BusEcu", bus_node_kind::Ecu},
        {"BusFrame", bus_node_kind::Frame},
        {"SignalPDU", bus_node_kind::SignalPdu},
        {"BusSignal", bus_node_kind::Signal},
    };
    const auto found = kinds.find(typeText);
    return found == kinds.end() ? bus_node_kind::Unknown : found->second;
}
