/*
 * Forwards each call of a signal handle to whatever signal is currently in its slot, looking it up
 * anew through the source handle every time. When the slot is empty, calls that answer a code give
 * BadLink, the name is empty, the link id is null and the setters do nothing.
 */
#include "dm/SignalRef.h"

#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/SourceRef.h"

namespace DM {

// Uses the source's locked slot lookup, which gives null for a free or out-of-range slot; the
// pointer is not kept between calls.
Signal* SignalRef::Get() const { return owner->GetSource()->GetSignal(slot); }

ResultCode SignalRef::AddSample(const void* data, uint32_t length, int64_t time)
{
    Signal* signal = Get();
    return signal ? signal->AddSample(data, length, time) : Result::BadLink;
}

std::wstring SignalRef::GetName() const
{
    Signal* signal = Get();
    return signal ? signal->GetName() : std::wstring();
}

const LinkId* SignalRef::GetLinkId() const
{
    Signal* signal = Get();
    return signal ? signal->GetLinkIdBytes() : nullptr;
}

void SignalRef::SetComment(const std::wstring& text)
{
    if (Signal* signal = Get())
        signal->SetComment(text);
}

void SignalRef::SetLinkFile(const std::wstring& text)
{
    if (Signal* signal = Get())
        signal->SetLinkFile(text);
}

void SignalRef::SetSymbol(const std::wstring& text)
{
    if (Signal* signal = Get())
        signal->SetSymbol(text);
}

void SignalRef::SetLinkId(const std::string& text)
{
    if (Signal* signal = Get())
        signal->SetLinkId(text);
}

ResultCode SignalRef::ShareTimeWith(uint32_t baseSlot)
{
    Signal* signal = Get();
    return signal ? signal->ShareTimeWith(baseSlot) : Result::BadLink;
}

ResultCode SignalRef::WriteMetaData(uint32_t key, const CXmlArchive& archive)
{
    Signal* signal = Get();
    return signal ? signal->WriteMetaData(key, archive) : Result::BadLink;
}

} // namespace DM
