#pragma once
// A node with an ordered list of children: a structure of channels, and the
// base of arrays and folders.

#include "exchange/mdfimport/CInterpretedNamespaceNode.h"

class CStructuredChannel : public CInterpretedNamespaceNode {
public:
    using CInterpretedNamespaceNode::CInterpretedNamespaceNode;

    const Children& GetChildren() const override { return m_children; }
    void AddChild(Ptr child) { m_children.push_back(std::move(child)); }
    void ClearChildren() { m_children.clear(); }

private:
    Children m_children;
};
