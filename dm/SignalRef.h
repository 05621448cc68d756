#pragma once

#include <cstdint>
#include <string>

#include "dm/LinkId.h"
#include "dm/ResultCodes.h"

class CXmlArchive;

namespace DM {

class Signal;
class SourceRef;

// A light handle to the signal in one slot of a source; every call looks the
// signal up by slot, so handles of different signals may be used from
// different threads at once.
class SignalRef {
public:
    SignalRef(SourceRef* owner, uint32_t slot) : owner(owner), slot(slot) {}

    // No data appends a sample without value of the given length.
    [[nodiscard]] ResultCode AddSample(const void* data, uint32_t length, int64_t time);
    std::wstring GetName() const;
    uint32_t GetIndex() const { return slot; }
    const LinkId* GetLinkId() const;
    void SetComment(const std::wstring& text);
    void SetLinkFile(const std::wstring& text);
    void SetSymbol(const std::wstring& text);
    void SetLinkId(const std::string& text);
    [[nodiscard]] ResultCode ShareTimeWith(uint32_t baseSlot);
    [[nodiscard]] ResultCode WriteMetaData(uint32_t key, const CXmlArchive& archive);

private:
    Signal* Get() const;

    SourceRef* owner;
    uint32_t slot;
};

} // namespace DM
