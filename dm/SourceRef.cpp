/*
 * Wraps a source for one user thread at a time, creating signals through it and handing out one
 * cached SignalRef per occupied slot; the other calls forward to the source.
 */
#include "dm/SourceRef.h"

#include "dm/Signal.h"
#include "dm/SignalRef.h"
#include "dm/Source.h"

namespace DM {

SourceRef::SourceRef(Source* source) : source(source) {}

SourceRef::~SourceRef() = default;

ResultCode SourceRef::AddSignal(SignalRef*& out, const std::wstring& name, uint32_t type, int64_t sampleSize,
                                bool isEventStream)
{
    if (out != nullptr)
        return Result::WrongState;
    Signal* signal = nullptr;
    const ResultCode code = source->AddSignal(signal, name, type, sampleSize, isEventStream);
    if (code != Result::Success)
        return code;
    // Answers the cached handle of the new slot, so later lookups of that slot give the same
    // pointer.
    out = GetSignal(signal->GetIndex());
    return Result::Success;
}

SignalRef* SourceRef::GetSignal(uint32_t slot)
{
    // A free slot gets no handle and no cache growth.
    if (source->GetSignal(slot) == nullptr)
        return nullptr;
    // The cache grows lazily to the source's slot count; the occupied check above ensures slot
    // lies inside it.
    if (signalRefs.size() < source->GetSignalSlotCount())
        signalRefs.resize(source->GetSignalSlotCount());
    auto& ref = signalRefs[slot];
    if (!ref)
        ref = std::make_unique<SignalRef>(this, slot);
    return ref.get();
}

uint32_t SourceRef::GetSignalSlotCount() const { return source->GetSignalSlotCount(); }

std::wstring SourceRef::GetName() const { return source->GetName(); }

int32_t SourceRef::GetTypeIndex() const { return source->GetTypeIndex(); }

void SourceRef::SetDescription(const std::wstring& text) { source->SetDescription(text); }

void SourceRef::AddListener(ISignalListChangeListener* listener) { source->AddListener(listener); }

ResultCode SourceRef::ReadMetaData(uint32_t key, std::string& text) const { return source->ReadMetaData(key, text); }

ResultCode SourceRef::WriteMetaData(uint32_t key, const CXmlArchive& archive)
{
    return source->WriteMetaData(key, archive);
}

// Destroys every cached handle, so pointers handed out earlier by GetSignal or AddSignal no longer
// point to live objects.
void SourceRef::ClearSignalRefs() { signalRefs.clear(); }

} // namespace DM
