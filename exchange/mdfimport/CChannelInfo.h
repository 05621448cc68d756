#pragma once
// A selectable channel: everything needed to decode it from a record. Array
// elements share the block, conversion and decoder of their array's channel
// and differ in byte offset, invalidation bit and index suffix.

#include "exchange/mdfimport/CDecodeEntry.h"
#include "exchange/mdfimport/CInterpretedNamespaceNode.h"
#include "exchange/mdfimport/SDataConverter.h"

class CChannelInfo : public CInterpretedNamespaceNode {
public:
    CChannelInfo(std::uint8_t state, std::wstring name, Block cn, Block conversion,
                 std::shared_ptr<MDF4::SDataConverter> decoder)
        : CInterpretedNamespaceNode(state, std::move(name), std::move(cn)),
          m_decoder(std::move(decoder)),
          m_conversion(std::move(conversion))
    {
    }

    std::wstring GetName() const override { return CNamespaceNode::GetName() + m_indexSuffix; }
    const Children& GetChildren() const override { return NoChildren(); }

    const std::shared_ptr<MDF4::SDataConverter>& GetDecoder() const { return m_decoder; }
    const Block& GetConversion() const { return m_conversion; }
    std::uint32_t GetInvalidationBit() const { return m_invalidationBit; }
    std::uint32_t GetByteOffset() const { return m_byteOffset; }
    const std::wstring& GetIndexSuffix() const { return m_indexSuffix; }
    void SetInvalidationBit(std::uint32_t bit) { m_invalidationBit = bit; }
    void SetByteOffset(std::uint32_t offset) { m_byteOffset = offset; }
    void SetIndexSuffix(std::wstring suffix) { m_indexSuffix = std::move(suffix); }

    // The CN fields the decoders read (bit offset, bit count), with this
    // entry's byte offset and conversion.
    MDF4::CDecodeEntry MakeDecodeEntry() const;
    // The CN block's flags.
    std::uint32_t ReadFlags() const;
    // Bytes the decoder reads from the record's start; 0 for virtual channels.
    std::uint64_t GetBytesNeeded() const;

private:
    std::shared_ptr<MDF4::SDataConverter> m_decoder;
    Block m_conversion;
    std::uint32_t m_invalidationBit = 0;
    std::uint32_t m_byteOffset = 0;
    std::wstring m_indexSuffix;
};
