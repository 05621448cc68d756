/*
 * Keeps one source's signals in a slot vector it owns and serialises them, with its name, type,
 * description and metadata ids, into an XML record. Public methods take the trace lock; NthSignal
 * takes none and is called only from locked members. Loading rebuilds slots from each Signal
 * element's index attribute, and writing emits only occupied slots with that index, so gaps
 * survive a round trip. Save asks the block manager to keep a copy whenever signals were added
 * since the last kept one.
 */
#include "dm/Source.h"

#include <cstdlib>
#include <set>

#include "core/CXmlArchive.h"
#include "dm/BlockManager.h"
#include "dm/ISignalListChangeListener.h"
#include "dm/ITraceContext.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/XmlBlock.h"

namespace DM {

// The slot count is read from the process-wide value when the source is built, so a later change
// affects only new sources.
Source::Source(const std::wstring& name, const std::wstring& typeName, int32_t typeIndex, ITraceContext* trace,
               int32_t slot)
    : MetaDataContainer(trace)
    , name(name)
    , typeName(typeName)
    , typeIndex(typeIndex)
    , signalSlots(SignalSlotCount)
    , slot(slot)
{
}

Source::~Source()
{
    TraceLockGuard lock(*trace);
    for (auto& signal : signalSlots)
        signal.reset();
}

ResultCode Source::AddSignal(Signal*& out, const std::wstring& signalName, uint32_t type, int64_t sampleSize,
                             bool isEventStream)
{
    TraceLockGuard lock(*trace);
    // A non-null out or a read-only trace answers WrongState without touching any slot.
    if (out != nullptr || trace->GetBlockManager().IsReadOnly())
        return Result::WrongState;
    const size_t n = signalSlots.size();
    for (size_t i = 0; i < n; ++i) {
        // Searches circularly from the hint: with 512 slots and hint 510 it tries 510, 511, 0, 1
        // and so on, and a hint equal to the slot count wraps to 0.
        const size_t s = (static_cast<size_t>(nextSlotHint) + i) % n;
        if (signalSlots[s])
            continue;
        auto signal = std::make_unique<Signal>(signalName, type, sampleSize, isEventStream, this, trace,
                                               static_cast<uint32_t>(s));
        const ResultCode code = signal->CreateIndexBlock();
        // If the index block cannot be created, the new signal is dropped, the slot stays free and
        // out stays null.
        if (code != Result::Success)
            return code;
        out = signal.get();
        signalSlots[s] = std::move(signal);
        nextSlotHint = static_cast<int32_t>(s + 1);
        ++signalCount;
        trace->NoteRecordsChanged();
        // Listeners are called with the trace lock still held.
        for (auto* listener : listeners)
            listener->OnSignalListChanged();
        return Result::Success;
    }
    return Result::NoFreeSlot;
}

Signal* Source::GetSignal(uint32_t s) const
{
    TraceLockGuard lock(*trace);
    // Out-of-range slots answer null like free ones; after a load the vector may be longer than
    // SignalSlotCount.
    return s < signalSlots.size() ? signalSlots[s].get() : nullptr;
}

uint32_t Source::GetSignalSlotCount() const
{
    TraceLockGuard lock(*trace);
    return static_cast<uint32_t>(signalSlots.size());
}

int32_t Source::GetSignalCount() const
{
    TraceLockGuard lock(*trace);
    return signalCount;
}

std::wstring Source::GetName() const
{
    TraceLockGuard lock(*trace);
    return name;
}

std::wstring Source::GetTypeName() const
{
    TraceLockGuard lock(*trace);
    return typeName;
}

std::wstring Source::GetDescription() const
{
    TraceLockGuard lock(*trace);
    return description;
}

void Source::SetDescription(const std::wstring& text)
{
    TraceLockGuard lock(*trace);
    // Setting the same text again does not mark the records changed.
    if (description == text)
        return;
    description = text;
    trace->NoteRecordsChanged();
}

void Source::AddListener(ISignalListChangeListener* listener)
{
    TraceLockGuard lock(*trace);
    listeners.push_back(listener);
}

void Source::RemoveListener(ISignalListChangeListener* listener)
{
    TraceLockGuard lock(*trace);
    // Removes every equal entry, so a listener added twice leaves in one call.
    std::erase(listeners, listener);
}

std::unique_ptr<Source> Source::Load(uint32_t id, ITraceContext* trace, int32_t slot)
{
    std::string text;
    if (ReadXmlBlockText(trace->GetBlockManager(), id, text) != Result::Success)
        return nullptr;
    return LoadRecord(text, id, trace, slot);
}

std::unique_ptr<Source> Source::LoadRecord(const std::string& text, uint32_t id, ITraceContext* trace, int32_t slot)
{
    // A link id holds 8 bits of source slot.
    if (slot < 0 || static_cast<uint32_t>(slot) >= SourceSlotLimit)
        return nullptr;
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), true);
    if (!doc.FindElement("Source", false, false))
        return nullptr;
    CXmlArchive ar = doc.GetElementArchive(true);
    std::wstring name, typeName;
    int32_t typeIndex = 0;
    // Missing Name, TypeName or TypeIndex elements keep their defaults, but any read error among
    // them, seen as a rise in the error count, refuses the record.
    const unsigned errorsBefore = ar.GetErrorCount();
    if (ar.FindElement("Name", false, true))
        ar.GetWString(name);
    if (ar.FindElement("TypeName", false, true))
        ar.GetWString(typeName);
    if (ar.FindElement("TypeIndex", false, true))
        ar.GetInt32(typeIndex);
    if (ar.GetErrorCount() != errorsBefore)
        return nullptr;

    auto source = std::make_unique<Source>(name, typeName, typeIndex, trace, slot);
    source->blockId = id;
    if (ar.FindElement("Description", false, false))
        ar.GetWString(source->description);
    source->ReadMetaDataIds(ar);

    // Each signal has an index block of its own: one named twice stands where
    // damage repeated or overwrote an entry, and two signals would write one
    // index.
    std::set<uint32_t> indexBlocks;
    for (bool found = ar.FindElement("Signal", false, false); found; found = ar.FindElement("Signal", true, false)) {
        uint64_t wide = 0;
        // Each Signal element needs content and an index attribute, or the whole source is
        // refused.
        if (!ar.HasContent() || !ar.GetAttributeUInt64("index", wide, false))
            return nullptr;
        // A link id holds 16 bits of signal slot; a larger index is damage,
        // refused before it could size the slot vector.
        if (wide >= SignalSlotLimit)
            return nullptr;
        const auto index = static_cast<uint32_t>(wide);
        // Grows the vector just enough: index 700 in a 512-slot source makes it 701 long.
        if (index >= source->signalSlots.size())
            source->signalSlots.resize(index + 1);
        // Keeps the hint past the highest loaded index, so AddSignal starts its search there.
        if (static_cast<int32_t>(index) >= source->nextSlotHint)
            source->nextSlotHint = static_cast<int32_t>(index + 1);
        // A slot named twice refuses the record instead of replacing the first signal.
        if (source->signalSlots[index])
            return nullptr;
        ++source->signalCount;
        CXmlArchive element = ar.GetElementArchive(false);
        auto signal = Signal::Load(element, source.get(), trace, index);
        if (!signal || !indexBlocks.insert(signal->GetIndexBlockId()).second)
            return nullptr;
        source->signalSlots[index] = std::move(signal);
    }
    // The loaded record already names these signals, so the next Save need not keep another copy.
    source->keptSignalCount = source->signalCount;
    return source;
}

void Source::WriteRecord(CXmlArchive& ar) const
{
    TraceLockGuard lock(*trace);
    ar.BeginElement("Source", true);
    ar.AddElementWide("Name", name.c_str());
    ar.AddElementWide("TypeName", typeName.c_str());
    ar.AddElementInt64("TypeIndex", typeIndex);
    if (!description.empty())
        ar.AddElementWide("Description", description.c_str());
    WriteMetaDataIds(ar);
    for (size_t i = 0; i < signalSlots.size(); ++i) {
        if (!signalSlots[i])
            continue;
        ar.BeginElement("Signal", true);
        // Each occupied slot is written with its slot number, which LoadRecord uses to put the
        // signal back in the same slot.
        ar.AddAttributeInt64("index", static_cast<int64_t>(i));
        signalSlots[i]->Save(ar);
        ar.EndElement(true);
    }
    ar.EndElement(true);
}

ResultCode Source::Save()
{
    TraceLockGuard lock(*trace);
    CXmlArchive ar(true);
    WriteRecord(ar);
    const ResultCode code = WriteXmlBlock(trace->GetBlockManager(), blockId, ar);
    // The blocks of a new signal come after the first copy of the record
    // that names it; that copy is kept, so whatever a cut leaves of them
    // can still be told whose samples they are.
    if (code == Result::Success && signalCount > keptSignalCount) {
        trace->GetBlockManager().KeepNextCopy(blockId);
        keptSignalCount = signalCount;
    }
    return code;
}

Signal* Source::NthSignal(int32_t n, const Signal* exclude) const
{
    // Counts only occupied slots other than exclude, in slot order; an n at or beyond that count
    // gives null.
    for (const auto& signal : signalSlots) {
        if (!signal || signal.get() == exclude)
            continue;
        if (n-- == 0)
            return signal.get();
    }
    return nullptr;
}

Signal* Source::PickRandomSignal(const Signal* exclude) const
{
    TraceLockGuard lock(*trace);
    const int64_t a = signalCount - (exclude != nullptr ? 1 : 0);
    if (a <= 0)
        return nullptr;
    // Maps the low 15 random bits onto 0 to a-1: with a = 3 and bits 32767, 3 * 32767 / 32768
    // gives 2.
    const int64_t n = a * (std::rand() & 0x7FFF) / 0x8000;
    return NthSignal(static_cast<int32_t>(n), exclude);
}

void Source::TimeMergeStep()
{
    TraceLockGuard lock(*trace);
    if (signalCount <= 0)
        return;
    const int64_t n = int64_t{signalCount} * (std::rand() & 0x7FFF) / 0x8000;
    Signal* chosen = NthSignal(static_cast<int32_t>(n), nullptr);
    if (chosen != nullptr && chosen->GetSource() != nullptr)
        chosen->TryTimeMerge();
}

} // namespace DM
