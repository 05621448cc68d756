/*
 * Implements a stored signal's construction, the load and save of its XML record, and its locked
 * accessors. Descriptive texts are read and written under the trace lock, and a real change marks
 * the trace's records as changed. Sample state such as counts, times and user data sits under the
 * signal's own lock. Setting the symbol or group, and detaching, advance a text revision drawn
 * from one process-wide counter.
 */
#include "dm/Signal.h"

#include "core/CXmlArchive.h"
#include "dm/BlockManager.h"
#include "dm/ITraceContext.h"
#include "dm/SignalCompressors.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"

namespace DM {

namespace {

// Stamps before this instant (1990-01-01) are times relative to a record start.
constexpr int64_t AbsoluteTimeStart = 631148400000000000;

// Answers true only when the element was found and parsed; a required element that is missing adds
// to the archive's error count, which Load compares.
bool ReadInt64(CXmlArchive& ar, const char* name, bool required, int64_t& value)
{
    return ar.FindElement(name, false, required) && ar.GetInt64(value);
}

void ReadText(CXmlArchive& ar, const char* name, std::wstring& value)
{
    if (ar.FindElement(name, false, false))
        ar.GetWString(value);
}

// Empty texts are left out of the record, and Load then leaves those fields empty.
void WriteTextIfSet(CXmlArchive& ar, const char* name, const std::wstring& value)
{
    if (!value.empty())
        ar.AddElementWide(name, value.c_str());
}

// A changed text is part of the signal's record, which the trace stores soon.
template <class Text>
void SetRecordText(ITraceContext& trace, Text& field, const Text& text)
{
    // Writing an equal text changes nothing and does not mark the records as changed.
    if (field == text)
        return;
    field = text;
    trace.NoteRecordsChanged();
}

} // namespace

// A negative sampleSize gives a stored size of 0 and a varying-size signal; the source index and
// slot are narrowed to the widths of their LinkId fields.
Signal::Signal(const std::wstring& name, uint32_t type, int64_t sampleSize, bool isEventStream, Source* source,
               ITraceContext* trace, uint32_t slot)
    : MetaDataContainer(trace)
    , source(source)
    , name(name)
    , type(type)
    , sampleSize(sampleSize < 0 ? 0 : static_cast<uint32_t>(sampleSize))
    , isEventStream(isEventStream)
    , isVaryingSize(sampleSize < 0)
{
    // Every new signal starts with a revision of its own.
    NewTextRevision();
    linkId.sourceSlot = source ? static_cast<uint8_t>(source->GetIndex()) : 0;
    linkId.signalSlot = static_cast<uint16_t>(slot);
}

void Signal::NewTextRevision()
{
    // Process-wide, so that a signal made where a freed one lay still differs.
    static std::atomic<uint64_t> last{0};
    // fetch_add answers the previous value, so revisions start at 1 and each call gets a distinct
    // one.
    textRevision.store(last.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

Signal::~Signal()
{
    // Under the signal lock, drops the pinned append blocks and returns the blocks held for
    // reading.
    ScopedLock lock(signalLock);
    UnpinBlocksLocked();
    Blocks().ReleaseBlock(readDataBlock, AccessMode::Read, false);
    Blocks().ReleaseBlock(readTimeBlock, AccessMode::Read, false);
}

BlockManager& Signal::Blocks() const { return trace->GetBlockManager(); }

ResultCode Signal::CreateIndexBlock()
{
    // The index block is made only once; a signal that has one answers WrongState.
    if (linkId.indexBlockId != 0)
        return Result::WrongState;
    Block* block = nullptr;
    const ResultCode code = Blocks().CreateBlock(block, AccessMode::Update, BlockKind::SignalIndex, GeneralCompressor());
    if (code != Result::Success)
        return code;
    linkId.indexBlockId = block->GetId();
    // Only the new block's id is kept; the block itself is released at once.
    Blocks().ReleaseBlock(block, AccessMode::Update, false);
    return Result::Success;
}

std::unique_ptr<Signal> Signal::Load(CXmlArchive& ar, Source* source, ITraceContext* trace, uint32_t slot)
{
    // If any of the required elements is missing or unreadable, the error count rises, and Load
    // answers no signal; the later elements are optional.
    const unsigned errorsBefore = ar.GetErrorCount();
    std::wstring name;
    uint16_t type = 0;
    int64_t dirBlockId = 0, minTime = 0, maxTime = 0, samples = 0, dataBlockId = 0, timeBlockId = 0;
    if (ar.FindElement("Name", false, true))
        ar.GetWString(name);
    if (ar.FindElement("Type", false, true))
        ar.GetUInt16(type);
    ReadInt64(ar, "DirBlockId", true, dirBlockId);
    ReadInt64(ar, "MinTime", true, minTime);
    ReadInt64(ar, "MaxTime", true, maxTime);
    ReadInt64(ar, "Samples", true, samples);
    ReadInt64(ar, "DataBlockId", true, dataBlockId);
    ReadInt64(ar, "TimeBlockId", true, timeBlockId);
    if (ar.GetErrorCount() != errorsBefore)
        return nullptr;

    bool isEventStream = false, isVaryingSize = false;
    int64_t sampleSize = 0;
    if (ar.FindElement("IsEventStream", false, false))
        ar.GetBool(isEventStream);
    ReadInt64(ar, "SampleSize", false, sampleSize);
    if (ar.FindElement("IsVaryingSize", false, false))
        ar.GetBool(isVaryingSize);
    // The stored size is widened through uint32_t, so only the IsVaryingSize flag makes a varying
    // signal: a stored 8 stays 8.
    auto signal = std::make_unique<Signal>(name, type, isVaryingSize ? int64_t{-1} : int64_t{static_cast<uint32_t>(sampleSize)},
                                           isEventStream, source, trace, slot);
    Signal& s = *signal;
    s.linkId.indexBlockId = static_cast<uint32_t>(dirBlockId);
    s.minTime = minTime;
    s.maxTime = maxTime;
    s.sampleCount = samples;
    s.countAtLastPass = samples;
    s.dataBlockId = static_cast<uint32_t>(dataBlockId);
    s.timeBlockId = static_cast<uint32_t>(timeBlockId);
    s.ReadMetaDataIds(ar);
    ReadText(ar, "Symbol", s.symbol);
    ReadText(ar, "Comment", s.comment);
    ReadText(ar, "Unit", s.unit);
    ReadText(ar, "Group", s.group);
    ReadText(ar, "LinkFile", s.linkFile);
    if (ar.FindElement("LinkId", false, false))
        ar.GetText(s.linkIdText);
    // Defaults to the last sample's index, so 10 samples give 9 and 0 samples give −1; a
    // LastValueSample element replaces it.
    s.lastValueSample = samples - 1;
    ReadInt64(ar, "LastValueSample", false, s.lastValueSample);
    int64_t progress = 0;
    // Without the element, timeMergeProgress keeps its initial 0.
    if (ReadInt64(ar, "TimeMergeProgress", false, progress))
        s.timeMergeProgress = static_cast<uint32_t>(progress);
    return signal;
}

void Signal::Save(CXmlArchive& ar) const
{
    // The signal lock makes the counts, times and block ids written here one consistent snapshot.
    ScopedLock lock(signalLock);
    ar.AddElementWide("Name", name.c_str());
    ar.AddElementInt64("Type", type);
    // A varying-size signal writes SampleSize 0; on load, IsVaryingSize alone decides its kind.
    ar.AddElementInt64("SampleSize", sampleSize);
    ar.AddElementInt64("IsVaryingSize", isVaryingSize ? 1 : 0);
    ar.AddElementInt64("IsEventStream", isEventStream ? 1 : 0);
    ar.AddElementInt64("MinTime", minTime);
    ar.AddElementInt64("MaxTime", maxTime);
    ar.AddElementInt64("Samples", sampleCount);
    ar.AddElementInt64("DirBlockId", linkId.indexBlockId);
    ar.AddElementInt64("DataBlockId", dataBlockId);
    ar.AddElementInt64("TimeBlockId", timeBlockId);
    WriteTextIfSet(ar, "Symbol", symbol);
    WriteTextIfSet(ar, "Comment", comment);
    WriteTextIfSet(ar, "Unit", unit);
    WriteTextIfSet(ar, "Group", group);
    WriteTextIfSet(ar, "LinkFile", linkFile);
    if (!linkIdText.empty())
        ar.AddElementUtf8("LinkId", linkIdText.c_str());
    WriteMetaDataIds(ar);
    ar.AddElementInt64("LastValueSample", lastValueSample);
    ar.AddElementInt64("TimeMergeProgress", timeMergeProgress);
}

std::wstring Signal::GetName() const
{
    TraceLockGuard lock(*trace);
    return name;
}

std::wstring Signal::GetSymbol() const
{
    TraceLockGuard lock(*trace);
    return symbol;
}

std::wstring Signal::GetComment() const
{
    TraceLockGuard lock(*trace);
    return comment;
}

std::wstring Signal::GetUnit() const
{
    TraceLockGuard lock(*trace);
    return unit;
}

std::wstring Signal::GetGroup() const
{
    TraceLockGuard lock(*trace);
    return group;
}

void Signal::GetTexts(std::wstring& nameOut, std::wstring& symbolOut, std::wstring& groupOut) const
{
    TraceLockGuard lock(*trace);
    nameOut.assign(name);
    symbolOut.assign(symbol);
    groupOut.assign(group);
}

// The new revision tells holders of text built with the old source that it is stale.
void Signal::Detach()
{
    source = nullptr;
    NewTextRevision();
}

std::wstring Signal::GetLinkFile() const
{
    TraceLockGuard lock(*trace);
    return linkFile;
}

std::string Signal::GetLinkId() const
{
    TraceLockGuard lock(*trace);
    return linkIdText;
}

uint32_t Signal::GetType() const
{
    TraceLockGuard lock(*trace);
    return type;
}

bool Signal::IsEventStream() const
{
    TraceLockGuard lock(*trace);
    return isEventStream;
}

bool Signal::IsVaryingSize() const
{
    TraceLockGuard lock(*trace);
    return isVaryingSize;
}

Source* Signal::GetSource() const
{
    TraceLockGuard lock(*trace);
    return source;
}

bool Signal::IsDetached() const
{
    TraceLockGuard lock(*trace);
    return source == nullptr;
}

void Signal::SetSymbol(const std::wstring& text)
{
    TraceLockGuard lock(*trace);
    SetRecordText(*trace, symbol, text);
    // The revision advances even when the symbol was equal and nothing was marked changed.
    NewTextRevision();
}

void Signal::SetComment(const std::wstring& text)
{
    TraceLockGuard lock(*trace);
    // Comment, unit and link texts leave the revision alone; only symbol, group and source changes
    // advance it.
    SetRecordText(*trace, comment, text);
}

void Signal::SetUnit(const std::wstring& text)
{
    TraceLockGuard lock(*trace);
    SetRecordText(*trace, unit, text);
}

void Signal::SetGroup(const std::wstring& text)
{
    TraceLockGuard lock(*trace);
    SetRecordText(*trace, group, text);
    NewTextRevision();
}

void Signal::SetLinkFile(const std::wstring& text)
{
    TraceLockGuard lock(*trace);
    SetRecordText(*trace, linkFile, text);
}

void Signal::SetLinkId(const std::string& text)
{
    TraceLockGuard lock(*trace);
    SetRecordText(*trace, linkIdText, text);
}

int64_t Signal::GetSampleCount() const
{
    ScopedLock lock(signalLock);
    return sampleCount;
}

int64_t Signal::GetMinTime() const
{
    ScopedLock lock(signalLock);
    return minTime;
}

int64_t Signal::GetMaxTime() const
{
    ScopedLock lock(signalLock);
    return maxTime;
}

int64_t Signal::GetLastValueSample() const
{
    ScopedLock lock(signalLock);
    return lastValueSample;
}

void* Signal::GetUserData() const
{
    ScopedLock lock(signalLock);
    return userData;
}

void Signal::SetUserData(void* data)
{
    ScopedLock lock(signalLock);
    userData = data;
}

int64_t Signal::GetNewSamples() const
{
    ScopedLock lock(signalLock);
    return newSamples;
}

bool Signal::IsRelativeTime() const
{
    ScopedLock lock(signalLock);
    // An empty signal answers false even though its minTime still holds the large initial value
    // below the threshold.
    return sampleCount != 0 && minTime < AbsoluteTimeStart;
}

} // namespace DM
