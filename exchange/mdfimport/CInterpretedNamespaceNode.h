#pragma once
// A node of the MDF4 channel tree. It keeps the block it was read from (the
// CN block of a channel, structure or array, the CG block of a channel
// group, none for folders) and hides ".$MASK" companions.

#include "exchange/CNamespaceNode.h"
#include "exchange/mdfimport/CMdf4Block.h"

#include <memory>

class CInterpretedNamespaceNode : public CNamespaceNode {
public:
    using Block = std::shared_ptr<MDF4::CMdf4Block>;

    CInterpretedNamespaceNode(std::uint8_t state, std::wstring name, Block block)
        : CNamespaceNode(state, std::move(name)), m_block(std::move(block))
    {
    }

    bool IsHidden() const override { return IsMaskName(CNamespaceNode::GetName()); }

    const Block& GetBlock() const { return m_block; }
    void DropBlock() { m_block.reset(); }

    static bool IsMaskName(const std::wstring& name)
    {
        static const std::wstring kMask = L".$MASK";
        return name.size() >= kMask.size() ? name.compare(name.size() - kMask.size(), kMask.size(), kMask) == 0
                                           : name == kMask;
    }

private:
    Block m_block;
};
