#pragma once
// A checked channel in the import plan: the signal it is stored as, its
// ".$MASK" companion, and the decode entry the decoders fill record by record.

#include "exchange/mdfimport/CChannelInfo.h"

namespace DM {
class SignalRef;
}

class CChannelInfoEx : public CChannelInfo {
public:
    CChannelInfoEx(const CChannelInfo& channel, std::wstring signalName)
        : CChannelInfo(channel), m_signalName(std::move(signalName)), m_flags(ReadFlags()), m_entry(MakeDecodeEntry())
    {
    }

    // The CN flags, read once: the import asks them for every record.
    std::uint32_t GetFlags() const { return m_flags; }
    const std::wstring& GetSignalName() const { return m_signalName; }
    DM::SignalRef* GetSignal() const { return m_signal; }
    void SetSignal(DM::SignalRef* signal) { m_signal = signal; }
    // The signal's column in its group's record batch.
    std::size_t GetColumn() const { return m_column; }
    void SetColumn(std::size_t column) { m_column = column; }
    const std::shared_ptr<CChannelInfoEx>& GetMaskCompanion() const { return m_companion; }
    void SetMaskCompanion(std::shared_ptr<CChannelInfoEx> companion) { m_companion = std::move(companion); }
    MDF4::CDecodeEntry& GetEntry() { return m_entry; }

private:
    std::wstring m_signalName;
    std::shared_ptr<CChannelInfoEx> m_companion;
    std::uint32_t m_flags;
    DM::SignalRef* m_signal = nullptr;
    std::size_t m_column = 0;
    MDF4::CDecodeEntry m_entry;
};
