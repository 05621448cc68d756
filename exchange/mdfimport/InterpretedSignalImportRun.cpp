// The import half of InterpretedSignalImport: signals for the planned
// channels, then the records of each planned data group in slices.

#include "exchange/mdfimport/InterpretedSignalImport.h"

#include "core/CXmlArchive.h"
#include "core/LogMessage.h"
#include "core/OutsideText.h"
#include "core/ResourceString.h"
#include "dm/SignalRef.h"
#include "dm/SourceRef.h"
#include "kelvora-app/document/CDevice.h"
#include "kelvora-app/document/IKelvoraDocument.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "exchange/mdfimport/Mdf4BlockText.h"
#include "exchange/mdfimport/Mdf4Layout.h"

#include <chrono>

namespace MDF4 {

namespace {

constexpr unsigned kImportLog = 7;
constexpr std::int64_t kRelativeTimeBase = 315529200000000000LL;
// kSlice bounds one ImportDataGroup call; the clock is read after kRecordsPerClockRead records, or
// after any record of kLargeRecord bytes or more.
constexpr auto kSlice = std::chrono::milliseconds(100);
constexpr unsigned kRecordsPerClockRead = 64;
constexpr std::uint64_t kLargeRecord = 65536;
constexpr UINT kDamaged = 23012;
constexpr UINT kUnknownBlocks = 23013;
constexpr UINT kTimeOrder = 23014;

// The format receives the file name and then the line, so it must hold %hs and %i in that order.
void LogAt(SourceLocation where, const wchar_t* format)
{
    LogMessage(kImportLog, format, where.file_name(), static_cast<int>(where.line()));
}

// The bytes of one fixed-length record of the group in its data stream.
std::uint64_t RecordBytes(const PlanGroup& group, std::uint8_t idSize)
{
    // Record id, data bytes and invalidation bytes: an id of 1 byte, 10 data bytes and 2
    // invalidation bytes make 13.
    return idSize + std::uint64_t{group.dataBytes} + group.invalidationBytes;
}

bool IsInvalid(const CChannelInfoEx& entry, const std::uint8_t* invalidation, std::uint32_t invalidationBytes)
{
    const std::uint32_t flags = entry.GetFlags();
    // The all-invalid flag wins over any bit.
    if (flags & cn::kFlagAllInvalid)
        return true;
    const std::uint32_t bit = entry.GetInvalidationBit();
    // Only a channel that says it has an invalidation bit uses one (writers
    // leave position 0 in the others); a bit beyond the invalidation bytes
    // cannot mark anything either.
    if (!(flags & cn::kFlagInvalidationBit) || !invalidation || bit / 8 >= invalidationBytes)
        return false;
    // Bit n lies in byte n / 8 at bit n % 8: bit 11 is bit 3 of byte 1.
    return (invalidation[bit / 8] >> (bit % 8)) & 1;
}

} // namespace

void InterpretedSignalImport::AddDamageMessage()
{
    m_filter->AddMessage(false, 0, false, LoadResourceString(kDamaged).c_str());
}

// Resets the run state and opens three streams over the file; the only failure is that no data
// source can be acquired. ResetExistingMarks makes ImportStep mark the existing signals of that
// source again.
bool InterpretedSignalImport::StartImport()
{
    m_current = nullptr;
    m_planIndex = 0;
    m_recordBytesRead = 0;
    m_nextMessageCode = 1000000;
    ResetExistingMarks();
    m_dataStream = std::make_unique<Mdf4DataStream>(m_file);
    m_timeStream = std::make_unique<Mdf4DataStream>(m_file);
    m_invalidationStream = std::make_unique<Mdf4DataStream>(m_file);
    m_dataSource = m_filter->AcquireDataSource();
    if (!m_dataSource)
        return false;
    m_sourceRef = m_dataSource->GetDataSource();
    const IKelvoraDocument* document = m_filter->GetTargetDocument();
    // Samples are placed at the target document's start time when the document holds absolute
    // signals; otherwise they are placed at kRelativeTimeBase.
    m_timeOffset = document && !document->IsEmpty() && !document->HasRelativeSignals() ? document->GetStartTime()
                                                                                        : kRelativeTimeBase;
    return true;
}

bool InterpretedSignalImport::ImportStep(int& percent)
{
    // The percent is -1 until a plan exists; after 2 of 5 plan entries it is 40.
    percent = m_plan.empty() ? -1 : static_cast<int>(static_cast<std::int64_t>(m_planIndex) * 100 / GetPlanCount());
    // The phases run in order, each answering true while it still has work: the scan (state 1,
    // limit one above the slot count), the marking of existing signals, the plan, then preparing
    // and importing one plan entry after another. False ends the import: every entry is done, or a
    // write failed.
    if (ScanNextDataGroup(1, kSignalSlots + 1))
        return true;
    if (MarkExistingSignals(m_sourceRef))
        return true;
    if (BuildImportPlan()) {
        if (m_scanDamaged)
            AddDamageMessage();
        return true;
    }
    return m_current ? ImportDataGroup() : PrepareNextDataGroup();
}

void InterpretedSignalImport::GetRecordBytes(std::uint64_t& read, std::uint64_t& announced) const
{
    read = m_recordBytesRead;
    announced = 0;
    for (const auto& entry : m_plan) {
        // Announced bytes cover only fixed-length records, the same ones that ImportDataGroup adds
        // to m_recordBytesRead.
        const std::uint8_t idSize = GetBlockData(*entry->dg)[dg::kRecordIdSize];
        for (const PlanGroup& group : entry->groups) {
            if (group.vlsd)
                continue;
            // A damaged file may announce any count: the sum stops at the top.
            const std::uint64_t cycles = ReadU64(GetBlockData(*group.cg) + cg::kCycleCount);
            const std::uint64_t bytes = RecordBytes(group, idSize);
            const std::uint64_t left = UINT64_MAX - announced;
            // When cycles times bytes would pass what is left below UINT64_MAX, the rest is added
            // instead. With 10 left and 4 bytes a record, 3 cycles exceed 10 / 4 = 2, so the sum
            // stops at UINT64_MAX.
            announced += bytes != 0 && cycles > left / bytes ? left : cycles * bytes;
        }
    }
}

void InterpretedSignalImport::FinishImport()
{
    // Closes the file and drops the plan, the record map and the streams, so a later StartImport
    // has to open them again.
    m_file.Close();
    ClearImportPlan();
    m_current = nullptr;
    m_recordMap.clear();
    m_dataStream.reset();
    m_timeStream.reset();
    m_invalidationStream.reset();
}

bool InterpretedSignalImport::PrepareNextDataGroup()
{
    // False after the last plan entry ends the import.
    if (m_planIndex >= GetPlanCount())
        return false;
    m_current = m_plan[static_cast<std::size_t>(m_planIndex)].get();
    ++m_planIndex;
    m_recordIndex = 0;
    m_recordCounts.clear();
    // A refused signal fails the whole import with a write error.
    if (!CreateSignals()) {
        m_filter->AddTargetWriteError();
        m_current = nullptr;
        return false;
    }

    m_recordMap.clear();
    const CMdf4Block& dgBlock = *m_current->dg;
    // Only a data group with record ids interleaves several channel groups in one stream; the map
    // finds a record's group by its id.
    if (GetBlockData(dgBlock)[dg::kRecordIdSize] != 0) {
        for (PlanGroup& group : m_current->groups)
            m_recordMap[ReadU64(GetBlockData(*group.cg) + cg::kRecordId)] = &group;
    }

    m_hasInvalidationStream = false;
    // The data stream always reads this data group's data. With a remote master, the time stream
    // reads the remote data group's data and a third stream reads this group's invalidation bytes;
    // NoInvalidation leaves m_hasInvalidationStream false and is no error.
    Result result = m_dataStream->Open(GetBlockLink(dgBlock, dg::kLinkData), 0);
    if (result == Ok && m_current->remoteMaster) {
        result = m_timeStream->Open(GetBlockLink(*m_current->remoteMaster->dg, dg::kLinkData), 0);
        if (result == Ok) {
            result = m_invalidationStream->Open(GetBlockLink(dgBlock, dg::kLinkData), Mdf4DataStream::kInvalidationMode);
            m_hasInvalidationStream = result == Ok;
            if (result == NoInvalidation)
                result = Ok;
        }
    }
    if (result == Ok)
        return true;
    // A data group that cannot be opened is passed over while the import goes on. Unsupported
    // blocks give a message with its own code and the entry's number, NothingToDo stays silent,
    // and any other result counts as damage.
    if (result == UnsupportedBlock) {
        m_filter->AddMessage(false, m_nextMessageCode++, false, LoadResourceString(kUnknownBlocks).c_str(),
                             m_planIndex);
    } else if (result != NothingToDo) {
        LogMessage(kImportLog, L"%hs(%i): Failed to prepare readers for Data Group %i",
                   SourceLocation::current().file_name(),
                   static_cast<int>(SourceLocation::current().line()), m_planIndex);
        AddDamageMessage();
    }
    m_current = nullptr;
    return true;
}

bool InterpretedSignalImport::CreateSignals()
{
    for (PlanGroup& group : m_current->groups) {
        std::uint32_t timeBase = 0;
        bool haveTimeBase = false;
        for (const auto& entry : group.entries) {
            // Hidden entries, the mask companions, get no signal; ImportRecord decodes them only
            // for their flag.
            if (entry->IsHidden())
                continue;
            const std::uint64_t commentLink = GetBlockLink(*entry->GetBlock(), cn::kLinkComment);
            std::wstring comment;
            CMdf4Block commentBlock;
            // A comment that cannot be read leaves the signal's comment empty.
            if (commentLink && m_file.ReadBlock(commentLink, commentBlock) == Ok) {
                comment = BoundOutsideText(GetBlockText(commentBlock), kMaxOutsideTextLength, L"MDF4 comment");
            }
            DM::SignalRef* signal = nullptr;
            const SDataConverter& decoder = *entry->GetDecoder();
            const DM::ResultCode result = m_sourceRef->AddSignal(signal, entry->GetSignalName(),
                                                                 static_cast<std::uint32_t>(decoder.dataType),
                                                                 decoder.sampleSize, false);
            // When the slots run out, creating signals stops but the import goes on: signals made
            // so far are filled, and ImportRecord skips entries left without a signal.
            if (result == DM::Result::NoFreeSlot) {
                m_filter->AddSignalLimitWarning();
                return true;
            }
            if (result != DM::Result::Success || !signal)
                return false;
            entry->SetSignal(signal);
            // The column number is kept on the entry so that ImportRecord finds the entry's values
            // in the batch.
            entry->SetColumn(group.batch.AddColumn(signal->GetIndex(), static_cast<std::uint32_t>(decoder.sampleSize)));
            signal->SetSymbol(entry->GetName());
            signal->SetComment(comment);
            // The group's first signal becomes the time base of the others.
            if (group.sharesTime) {
                if (!haveTimeBase) {
                    timeBase = signal->GetIndex();
                    haveTimeBase = true;
                }
                // Sharing only saves space: on failure the signal keeps
                // time stamps of its own.
                (void)signal->ShareTimeWith(timeBase);
            }
            // Each signal's metadata records its index block id (0 without a link id) and the
            // attachment's time offset.
            CXmlArchive archive(true);
            archive.BeginElement("GuiSignal", true);
            const DM::LinkId* link = signal->GetLinkId();
            archive.AddAttributeInt64("DirBlockId", link ? link->indexBlockId : 0);
            archive.AddElementDouble("Offset", m_filter->GetAttachmentTimeOffset());
            archive.EndElement(true);
            // A failed write stays in the trace's error state, which the
            // document reports as a storage error.
            (void)signal->WriteMetaData(0, archive);
        }
    }
    return true;
}

bool InterpretedSignalImport::ImportDataGroup()
{
    const std::uint8_t idSize = GetBlockData(*m_current->dg)[dg::kRecordIdSize];
    PlanGroup* group = nullptr;
    std::uint64_t recordLength = 0;
    std::uint64_t timeLength = 0;
    std::uint32_t invalidationLength = 0;
    const DataGroupEntry* remote = m_current->remoteMaster;
    // A data group with a remote master and record ids is refused as damaged.
    if (remote && idSize != 0) {
        // Column storage has no record ids: such a group cannot be read.
        LogAt(SourceLocation::current(), L"%hs(%i): Invalid dg_rec_id_size");
        AddDamageMessage();
        m_current = nullptr;
        return true;
    }
    // Without record ids, the data group holds one channel group, the first planned, and its fixed
    // record length is set once here.
    if (idSize == 0) {
        if (m_current->groups.empty()) {
            LogAt(SourceLocation::current(), L"%hs(%i): Skipped empty data group");
            m_current = nullptr;
            return true;
        }
        group = &m_current->groups.front();
        if (remote) {
            if (remote->groups.empty()) {
                LogAt(SourceLocation::current(), L"%hs(%i): Skipped data group, remote master was empty");
                m_current = nullptr;
                return true;
            }
            recordLength = group->dataBytes;
            // The time records are as long as the records of the remote data group's first channel
            // group.
            timeLength = ReadU32(GetBlockData(*remote->groups.front()->GetBlock()) + cg::kDataBytes);
            invalidationLength = group->invalidationBytes;
            // The master may come from another group of the remote data
            // group than its first: its field must lie in the time record.
            if (group->master && group->master->GetBytesNeeded() > timeLength) {
                LogAt(SourceLocation::current(), L"%hs(%i): Failed to read record from time stream");
                AddDamageMessage();
                m_current = nullptr;
                return true;
            }
        } else {
            // Here the invalidation bytes follow the data bytes inside each record.
            recordLength = std::uint64_t{group->dataBytes} + group->invalidationBytes;
        }
        // A record of no bytes would never end the data; one above the limit
        // is refused before anything is allocated for it.
        if ((recordLength == 0 && timeLength == 0) || recordLength > kMaxRecordLength
            || timeLength > kMaxRecordLength || invalidationLength > kMaxRecordLength) {
            LogAt(SourceLocation::current(), L"%hs(%i): Failed to read record from data stream");
            AddDamageMessage();
            m_current = nullptr;
            return true;
        }
    }

    // The slice is measured from the start of this call.
    const auto started = std::chrono::steady_clock::now();
    unsigned sinceClock = 0;
    while (true) {
        std::uint64_t recordIndex = m_recordIndex;
        if (idSize > 0) {
            // An id longer than 8 bytes does not fit the 64-bit id.
            if (idSize > 8) {
                LogAt(SourceLocation::current(), L"%hs(%i): Invalid dg_rec_id_size");
                AddDamageMessage();
                break;
            }
            const std::uint8_t* idBytes = nullptr;
            std::uint64_t got = 0;
            const Result result = m_dataStream->Read(idSize, idBytes, got);
            // No bytes at all at a record boundary is the end of the data; part of an id is
            // damage.
            if (result != Ok || (got > 0 && got < idSize)) {
                LogAt(SourceLocation::current(), L"%hs(%i): Failed to read record ID");
                AddDamageMessage();
                break;
            }
            if (got == 0)
                break;
            // The id is little endian: the bytes 02 01 give 0x0102, which is 258.
            std::uint64_t id = 0;
            for (unsigned i = 0; i < idSize; ++i)
                id |= std::uint64_t{idBytes[i]} << (8 * i);
            const auto found = m_recordMap.find(id);
            if (found == m_recordMap.end()) {
                LogMessage(kImportLog, L"%hs(%i): Invalid record ID %llu", SourceLocation::current().file_name(),
                           static_cast<int>(SourceLocation::current().line()),
                           static_cast<unsigned long long>(id));
                AddDamageMessage();
                break;
            }
            group = found->second;
            // A VLSD record carries a 4-byte length ahead of its bytes and has no invalidation
            // bytes.
            if (group->vlsd) {
                const std::uint8_t* lengthBytes = nullptr;
                if (m_dataStream->Read(4, lengthBytes, got) != Ok || got < 4) {
                    LogAt(SourceLocation::current(), L"%hs(%i): Failed to read VLSD sample size");
                    AddDamageMessage();
                    break;
                }
                recordLength = ReadU32(lengthBytes);
            } else {
                recordLength = std::uint64_t{group->dataBytes} + group->invalidationBytes;
            }
            if (recordLength > kMaxRecordLength) {
                LogAt(SourceLocation::current(), L"%hs(%i): Failed to read record from data stream");
                AddDamageMessage();
                break;
            }
            // Each id counts its own records from 0, so each channel group numbers its records
            // apart from the others.
            recordIndex = m_recordCounts[id]++;
        }

        const std::uint8_t* record = nullptr;
        std::uint64_t got = 0;
        // A length of 0 reads no data: the time stream alone then drives the loop.
        if (recordLength > 0) {
            const Result result = m_dataStream->Read(recordLength, record, got);
            // A clean end of the data ends this data group.
            if (result == Ok && got == 0)
                break;
            if (result != Ok || got < recordLength) {
                LogAt(SourceLocation::current(), L"%hs(%i): Failed to read record from data stream");
                AddDamageMessage();
                break;
            }
        }
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        // Fuzzing builds decode a copy of exactly the record's size, so that
        // a read past the record is a sanitizer finding, not the next bytes.
        const std::vector<std::uint8_t> exact(record, record + recordLength);
        record = exact.empty() ? nullptr : exact.data();
#endif
        // Without a remote master, the time is read from the same record as the data.
        const std::uint8_t* timeRecord = record;
        const std::uint8_t* invalidation = nullptr;
        std::uint32_t invalidationBytes = 0;
        if (remote) {
            const Result result = m_timeStream->Read(timeLength, timeRecord, got);
            if (result != Ok || got < timeLength) {
                // With no data bytes, the end of the time stream is the end of the data.
                if (recordLength == 0 && result == Ok && got == 0)
                    break;
                LogAt(SourceLocation::current(), L"%hs(%i): Failed to read record from time stream");
                AddDamageMessage();
                break;
            }
            if (invalidationLength != 0 && m_hasInvalidationStream) {
                const Result read = m_invalidationStream->Read(invalidationLength, invalidation, got);
                if (read != Ok || got < invalidationLength) {
                    LogAt(SourceLocation::current(), L"%hs(%i): Failed to read record from invalidation stream");
                    AddDamageMessage();
                    break;
                }
                invalidationBytes = invalidationLength;
            }
        } else if (!group->vlsd) {
            // The invalidation bytes of a fixed-length record start right after its data bytes.
            invalidation = record + group->dataBytes;
            invalidationBytes = group->invalidationBytes;
        }

        // Only fixed-length records count toward progress, matching GetRecordBytes.
        if (!group->vlsd)
            m_recordBytesRead += RecordBytes(*group, idSize);
        // A variable-length record takes its length from the stream: one
        // shorter than what the channels read is damage, passed over whole.
        if (group->vlsd && recordLength < group->bytesRead) {
            LogAt(SourceLocation::current(), L"%hs(%i): Variable-length record shorter than its channels");
            AddDamageMessage();
        } else if (group->master) {
            m_recordIndex = recordIndex;
            if (!ImportRecord(*group, record, timeRecord, invalidation, invalidationBytes)) {
                m_current = nullptr;
                return false;
            }
            // With record ids, m_recordIndex was set from the count of that id; without them it
            // advances here.
            if (idSize == 0)
                ++m_recordIndex;
        }
        // The clock is read every few small records, but after every large one.
        if (++sinceClock < kRecordsPerClockRead && recordLength < kLargeRecord)
            continue;
        sinceClock = 0;
        // When the slice is over, the batches are stored and true is answered with m_current kept,
        // so the next ImportStep carries on with this data group where the streams stand.
        if (std::chrono::steady_clock::now() - started >= kSlice) {
            if (FlushBatches())
                return true;
            m_current = nullptr;
            return false;
        }
    }
    // What was read before any damage is kept.
    const bool stored = FlushBatches();
    m_current = nullptr;
    return stored;
}

bool InterpretedSignalImport::FlushBatch(PlanGroup& group)
{
    if (group.batch.Flush(*m_sourceRef) == DM::Result::Success)
        return true;
    // A refused run is reported once here, and the caller ends the data group.
    m_filter->AddTargetWriteError();
    return false;
}

bool InterpretedSignalImport::FlushBatches()
{
    // Stops at the first group whose run is refused.
    for (PlanGroup& group : m_current->groups)
        if (!FlushBatch(group))
            return false;
    return true;
}

bool InterpretedSignalImport::ImportRecord(PlanGroup& group, const std::uint8_t* record, const std::uint8_t* timeRecord,
                                           const std::uint8_t* invalidation, std::uint32_t invalidationBytes)
{
    // The caller checks that the group has a master before calling.
    CChannelInfoEx& master = *group.master;
    const std::int64_t stamp = master.GetDecoder()->timeDecoder(timeRecord, master.GetEntry(), m_recordIndex);
    if (stamp < 0) {
        // A time the trace cannot hold: the record's samples are left out.
        m_filter->AddMessage(false, 1, false, LoadResourceString(kTimeOrder).c_str());
        return true;
    }
    const std::int64_t time = stamp + m_timeOffset;
    // Every signal of the group takes each record's time, so one check
    // stands for all of them.
    const bool accepted = group.batch.Accepts(time);
    if (!accepted)
        m_filter->AddMessage(false, 1, false, LoadResourceString(kTimeOrder).c_str());
    else if (group.batch.GetColumnCount() > 0)
        group.batch.AddRow(time);
    for (const auto& entry : group.entries) {
        DM::SignalRef* signal = entry->GetSignal();
        const SDataConverter& decoder = *entry->GetDecoder();
        if (!signal) {
            // A companion takes its flag from every record it is valid in,
            // also one whose samples are refused.
            if (entry->IsHidden() && !IsInvalid(*entry, invalidation, invalidationBytes))
                decoder.valueDecoder(record, entry->GetEntry(), m_recordIndex, nullptr);
            continue;
        }
        if (!accepted)
            continue;
        const std::size_t column = entry->GetColumn();
        const auto& mask = entry->GetMaskCompanion();
        // With a companion, its flag alone decides whether the value is empty and the channel's
        // own invalidation bit is not used. Companions come first in the entries, so the flag is
        // already decoded for this record; if the companion is invalid here, it keeps the flag of
        // the last record it was valid in.
        if ((mask && mask->GetEntry().maskFlag) || (!mask && IsInvalid(*entry, invalidation, invalidationBytes)))
            group.batch.SetNoValue(column);
        else
            decoder.valueDecoder(record, entry->GetEntry(), m_recordIndex, group.batch.Value(column));
    }
    // A full batch of kRows rows is stored right away; a refused store makes the caller end the
    // data group with failure.
    return !group.batch.IsFull() || FlushBatch(group);
}

} // namespace MDF4
