#pragma once
// A node of a bus-signal tree as the test-automation server describes a bus:
// the bus root, control units, frames, signal PDUs and signals. The kind is
// also the node's image in the selection tree.

#include "exchange/CNamespaceNode.h"

#include <string_view>

namespace bus_node_kind {
inline constexpr int Unknown = 1;
inline constexpr int Signal = 6;
inline constexpr int Root = 7;
inline constexpr int Ecu = 8;
inline constexpr int Frame = 9;
inline constexpr int SignalPdu = 10;
} // namespace bus_node_kind

class CBusNamespaceNode : public CNamespaceNode {
public:
    using BusPtr = std::shared_ptr<CBusNamespaceNode>;

    CBusNamespaceNode(std::uint8_t state, std::wstring name, int type)
        : CNamespaceNode(state, std::move(name)), m_type(type)
    {
    }

    const Children& GetChildren() const override { return m_children; }
    void AddChild(Ptr child) { m_children.push_back(std::move(child)); }
    int GetType() const { return m_type; }

    // The kind of a "type" text of the server's answer; unknown texts are 1.
    static int KindOf(std::string_view typeText);

private:
    std::int32_t m_type;
    Children m_children;
};
