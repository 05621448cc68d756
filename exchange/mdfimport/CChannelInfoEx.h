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
        : CChannelInfo(channel), m_signalName(std::move(signalName)), m_entry(MakeDecodeEntry())
    {
    }

    const std::wstring& GetSignalName() const { return m_signalName; }
    DM::SignalRef* GetSignal() const { return m_entry.signal; }
    void SetSignal(DM::SignalRef* signal) { m_entry.signal = signal; }
    const std::shared_ptr<CChannelInfoEx>& GetMaskCompanion() const { return m_companion; }
    void SetMaskCompanion(std::shared_ptr<CChannelInfoEx> companion) { m_companion = std::move(companion); }
    MDF4::CDecodeEntry& GetEntry() { return m_entry; }

private:
    std::wstring m_signalName;
    std::shared_ptr<CChannelInfoEx> m_companion;
    MDF4::CDecodeEntry m_entry;
};
