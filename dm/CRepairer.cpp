/*
 * Rebuilds a damaged trace file into a new output file from whatever blocks still read correctly,
 * in stages that Step advances. Begin resets all per-repair state and opens both files. Each Step
 * runs the current stage through RunStage and, when a stage reports its end, moves on via
 * StartStage until Done. The scan reads the damaged file in chunks and checks candidate headers
 * with ValidateHeader, which leaves the decoded block in m_work. Live blocks are written through
 * WriteSalvaged; freed copies are noted and written later only for ids nothing else supplied. End
 * closes the output, passing whether the repair stopped short.
 */
#include "dm/CRepairer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <zlib.h>

#include "dm/ByteOrder.h"
#include "dm/ChecksumCheck.h"
#include "dm/Compressors.h"
#include "dm/StorageSettings.h"
#include "dm/TimeBlockHeader.h"
#include "dm/TraceFileProbe.h"

namespace DM {

namespace {

// Blocks that run past a chunk's end are still read whole: ReadDamaged fetches the rest from the
// file.
constexpr uint32_t ChunkSize = 4096;
// Keeps the expansion bound from rejecting tiny payloads: a block with stored length 0 may still
// claim up to 64 raw bytes.
constexpr uint64_t ExpansionSlack = 64;

uint32_t HeaderChecksum(const uint8_t* header)
{
    // The sum covers the 14 bytes after the two-byte magic, so flipping a block between live and
    // freed leaves its checksum matching.
    return static_cast<uint32_t>(adler32(0, header + 2, 14));
}

} // namespace

// ValidateHeader indexes m_decoders by the compressor id in header byte 7, so each decoder's place
// in this list must equal its id.
CRepairer::CRepairer()
    : m_zlib(OutputZlibLevel)
    , m_timeZlib(false, OutputZlibLevel)
    , m_decoders{&GetNoCompression(), &m_zlib, &m_timeZlib, &GetSnappyCompression(), &GetSnappyTimeCompression()}
{
    m_output.SetCompressor(CompressorId::Zlib, &m_zlib);
    m_output.SetCompressor(CompressorId::TimeZlib, &m_timeZlib);
}

CRepairer::~CRepairer()
{
    // An abandoned repair: its output is incomplete whatever End answers.
    if (m_started)
        (void)End();
}

// Every per-repair container is cleared so no fact from an earlier repair carries over; m_started
// is set only once both files are open.
ResultCode CRepairer::Begin(const std::filesystem::path& damaged, const std::filesystem::path& output)
{
    // The previous repair is abandoned for the new one.
    if (m_started)
        (void)End();
    m_chunk.clear();
    m_scanPosition = 0;
    m_chunkEnd = 0;
    m_stage = Scan;
    m_progress = 0;
    m_stageItems = 0;
    m_finished = false;
    m_freed.clear();
    m_copies.clear();
    m_salvagedKinds.clear();
    m_salvagedTimeBlocks.clear();
    m_shapes.clear();
    m_fromEarlierCopies.clear();
    m_timeFacts.clear();
    m_sharedTimesOfList.clear();
    m_firstOfList.clear();
    m_ownTimeBlockUsers.clear();
    m_pairStarts.clear();
    m_pairStartsKnown = false;
    m_entries.Clear();
    m_agreements.clear();
    m_entryGroups.clear();
    m_longestData.clear();
    m_longestDataKnown = false;
    m_indexesOfSharedTime.clear();
    m_sourcesNaming.clear();
    m_sourcesWithoutIndex.clear();
    m_tiedSources.clear();
    m_timesOfWholeLists.clear();
    m_varyingValues.clear();
    m_factsPerIndex.clear();
    m_records.clear();
    m_recordByKey.clear();
    m_signalRecords.clear();
    m_contestedIndexes.clear();
    m_namedIds.clear();
    m_indexIds.clear();
    m_rebuiltIndexes.clear();
    m_sharedFirstSamples.clear();
    m_takenIndexes.clear();
    m_unnamedByStart.clear();
    m_unnamedIndexesKnown = false;
    m_loadableSources.clear();
    m_keptSignalsBySource.clear();
    m_seenSignals.clear();
    m_signalsWithoutIndex = 0;
    m_nextOwnSignalKey = FirstOwnSignalKey;
    m_recoveredSignals = 0;
    m_foundSignals = 0;
    m_recoveredSamples = 0;
    m_foundSamples = 0;
    m_work.reset();

    m_damagedWasClosed = ProbeTraceFile(damaged).condition == TraceFileCondition::Closed;

    if (!m_damaged.Open(damaged, false, true))
        return Result::RepairReadFailed;
    try {
        // The length is clamped before the multiplication so the budget cannot exceed the largest
        // int64_t.
        m_damagedLength = m_damaged.GetLength();
        // The stamps of every missing sample were stored in this file: no
        // more of them can be missing than its bytes could have held.
        m_fillerBudget = static_cast<int64_t>(
            std::min<uint64_t>(m_damagedLength, std::numeric_limits<int64_t>::max() / MaxStampsPerByte) *
            MaxStampsPerByte);
    } catch (const FileException&) {
        m_damaged.Abort();
        return Result::RepairReadFailed;
    }
    // The output is opened only after the damaged file succeeded, and a failure here aborts the
    // damaged file, so no half-begun repair remains.
    const ResultCode code = m_output.OpenFile(output, true, false);
    if (code != Result::Success) {
        m_damaged.Abort();
        return code;
    }
    m_started = true;
    return Result::Success;
}

// Outside a repair, an output left open is still closed as unfinished; with none open, the answer
// is WrongState.
ResultCode CRepairer::End()
{
    m_damaged.Abort();
    if (!m_started)
        return m_output.IsFileOpen() ? m_output.CloseFile(true) : Result::WrongState;
    m_started = false;
    return m_output.CloseFile(!m_finished);
}

// One call can cross several stage boundaries: an ended stage leads straight into the next. Error
// codes from a stage are returned unchanged.
ResultCode CRepairer::Step(int& percent)
{
    if (!m_started)
        return Result::WrongState;
    while (true) {
        bool stageEnded = false;
        const ResultCode code = RunStage(stageEnded, percent);
        if (code != Result::Success || !stageEnded)
            return code;
        // Stages are advanced by ordinal, so the Stage enumerators must stay in running order,
        // ending with Done.
        m_stage = static_cast<Stage>(m_stage + 1);
        StartStage();
        if (m_stage == Done) {
            m_finished = true;
            percent = 100;
            return Result::RepairFinished;
        }
    }
}

// m_stageItems becomes the denominator that StagePercent divides by.
void CRepairer::StartStage()
{
    m_progress = 0;
    m_walkNext = 0;
    m_walkDone = false;
    switch (m_stage) {
    case FreedCopies:
        m_stageItems = m_freed.size();
        break;
    case TimeFacts:
        // Every record and index block has been read: the records can be
        // matched with the indexes, which bounds their stamps from here on.
        ResolveRecords();
        m_stageItems = m_salvagedKinds.size();
        break;
    case DataBlocks:
        EnterSharedTimeFacts();
        m_stageItems = m_salvagedKinds.size();
        break;
    case Orphans:
        m_stageItems = m_salvagedTimeBlocks.size();
        break;
    case Indexes:
        // Salvaged index blocks, and lost ones whose data blocks survived;
        // an id naming a salvaged block of another kind is not an index.
        m_indexIds.clear();
        for (const auto& [id, kind] : m_salvagedKinds)
            if (kind == BlockKind::SignalIndex)
                m_indexIds.push_back(id);
        for (const auto& [id, facts] : m_factsPerIndex)
            if (id != 0 && m_salvagedKinds.count(id) == 0)
                m_indexIds.push_back(id);
        FindTraceEnd();
        // The first loop yields ids in map order, but the second appends its own, so the combined
        // list needs sorting.
        std::sort(m_indexIds.begin(), m_indexIds.end());
        m_stageItems = m_indexIds.size();
        break;
    default:
        m_stageItems = m_salvagedKinds.size();
        break;
    }
}

// Done, or any value outside the listed stages, answers WrongState.
ResultCode CRepairer::RunStage(bool& stageEnded, int& percent)
{
    switch (m_stage) {
    case Scan:
        return ScanStep(stageEnded, percent);
    case FreedCopies:
        return FreedCopyStep(stageEnded, percent);
    case RecordCopies:
        return RecordCopyStep(stageEnded, percent);
    case TimeFacts:
        return TimeFactStep(stageEnded, percent);
    case DataBlocks:
        return DataBlockStep(stageEnded, percent);
    case Orphans:
        return OrphanStep(stageEnded, percent);
    case Indexes:
        return IndexStep(stageEnded, percent);
    case Records:
        return RecordStep(stageEnded, percent);
    case Done:
        break;
    }
    return Result::WrongState;
}

// Maps progress into base to base plus width in 64-bit arithmetic. Example: base 70, width 5, 3 of
// 10 items done gives 70 + 15 / 10 = 71.
int CRepairer::StagePercent(int base, int width) const
{
    if (m_stageItems == 0)
        return base;
    return base + static_cast<int>(static_cast<uint64_t>(width) * m_progress / m_stageItems);
}

// A resumable cursor over the salvaged ids, one per call. Without the flag set at UINT32_MAX, the
// next id would wrap to 0 and restart the walk.
bool CRepairer::WalkSalvaged(bool& stageEnded, int& percent, int base, int width, uint32_t& id, uint8_t& kind)
{
    const auto it = m_walkDone ? m_salvagedKinds.end() : m_salvagedKinds.lower_bound(m_walkNext);
    if (it == m_salvagedKinds.end()) {
        m_walkDone = true;
        stageEnded = true;
        return false;
    }
    id = it->first;
    kind = it->second;
    m_walkDone = id == UINT32_MAX;
    m_walkNext = id + 1;
    ++m_progress;
    percent = StagePercent(base, width);
    return true;
}

// Example: live copies A then B, freed C with raw length 10 and D with 20, order as B, A, D, C. B
// is dropped, so the result is A, D, C. Fewer than two copies give an empty list.
std::vector<CRepairer::Copy> CRepairer::OtherCopies(uint32_t id) const
{
    std::vector<Copy> others;
    const auto found = m_copies.find(id);
    if (found == m_copies.end() || found->second.size() < 2)
        return others;
    std::vector<Copy> live, freed;
    for (const Copy& copy : found->second)
        (copy.live ? live : freed).push_back(copy);
    // The output holds the last live copy found, or else the longest freed one.
    std::reverse(live.begin(), live.end());
    std::stable_sort(freed.begin(), freed.end(),
                     [](const Copy& a, const Copy& b) { return a.rawLength > b.rawLength; });
    others = live;
    others.insert(others.end(), freed.begin(), freed.end());
    others.erase(others.begin());
    return others;
}

// complete turns false on a short file read; Seek or Read failures propagate as FileException to
// the callers, which catch them.
void CRepairer::ReadDamaged(uint64_t position, uint8_t* destination, uint32_t count, bool& complete)
{
    // Bytes the scan chunk already holds are taken from it.
    const uint64_t chunkStart = m_chunkEnd - m_chunk.size();
    uint32_t taken = 0;
    // An empty read may come with no buffer at all, which memcpy must not see.
    if (count > 0 && position >= chunkStart && position < m_chunkEnd) {
        // Example: chunk covering 4096 to 8192, position 8000, count 500: 192 bytes come from the
        // chunk, and the other 308 are read from the file at 8192.
        taken = static_cast<uint32_t>(std::min<uint64_t>(count, m_chunkEnd - position));
        std::memcpy(destination, m_chunk.data() + (position - chunkStart), taken);
    }
    if (taken < count) {
        m_damaged.Seek(position + taken);
        complete = m_damaged.Read(destination + taken, count - taken) == count - taken;
    } else {
        complete = true;
    }
}

// On false, m_work is left unchanged. On true it holds the decoded block, and m_header keeps the
// raw header that ScanStep reads the magic and lengths from.
bool CRepairer::ValidateHeader(uint64_t position)
{
    bool complete = false;
    ReadDamaged(position, m_header, BlockHeaderSize, complete);
    if (!complete)
        return false;
    const uint16_t magic = LoadLE16(m_header);
    if ((magic != LiveBlockMagic && magic != FreedBlockMagic) || !ChecksumMatches(LoadLE32(m_header + 16), HeaderChecksum(m_header)))
        return false;
    const uint8_t compressorId = m_header[7];
    const uint32_t stored = LoadLE32(m_header + 8);
    const uint32_t raw = LoadLE32(m_header + 12);
    // False candidates are normal in damaged data: their lengths are
    // checked against the file and the format before anything is sized.
    const uint64_t available = m_damagedLength - std::min<uint64_t>(m_damagedLength, position + BlockHeaderSize);
    if (compressorId >= m_decoders.size() || stored > MaxBlockPayload || raw > MaxBlockPayload ||
        stored > available || raw > stored * MaxExpansion + ExpansionSlack)
        return false;
    // The buffer only grows and is reused for each candidate.
    if (m_stored.size() < stored)
        m_stored.resize(stored);
    ReadDamaged(position + BlockHeaderSize, m_stored.data(), stored, complete);
    if (!complete)
        return false;
    auto block = std::make_unique<Block>(LoadLE32(m_header + 2), m_header[6], compressorId);
    // A raw length of 0 leaves the block empty and skips the decoder.
    if (raw != 0) {
        uint8_t* data = block->Resize(raw);
        if (!m_decoders[compressorId]->Decompress(data, raw, m_stored.data(), stored))
            return false;
    }
    m_work = std::move(block);
    return true;
}

// A later block with the same id overwrites the recorded kind and shape. For time kinds that fail
// to parse, the shape keeps owner 0 and stamp count 0.
ResultCode CRepairer::WriteSalvaged(uint8_t kind)
{
    m_salvagedKinds[m_work->GetId()] = kind;
    if (kind == BlockKind::SignalData || kind == BlockKind::SignalTime || kind == BlockKind::SharedTime) {
        RepairBlockShape shape{kind, m_work->GetLength(), 0, 0};
        TimeBlockHeader header;
        if (kind == BlockKind::SignalData)
            shape.owner = shape.length >= 4 ? LoadLE32(m_work->GetData()) : 0;
        else if (TimeBlockHeader::Parse(m_work->GetData(), shape.length, header) == 0)
            shape = {kind, shape.length, header.ownerId, header.stampCount};
        m_shapes[m_work->GetId()] = shape;
    } else {
        m_shapes.erase(m_work->GetId());
    }
    // Snappy blocks are rewritten with zlib, which this output's table holds.
    if (m_work->GetCompressorId() == CompressorId::Snappy)
        m_work->SetCompressorId(CompressorId::Zlib);
    else if (m_work->GetCompressorId() == CompressorId::TimeSnappy)
        m_work->SetCompressorId(CompressorId::TimeZlib);
    return m_output.WriteBlock(*m_work);
}

// Handles at most one block per call: after a valid block it skips the whole block and returns;
// otherwise it scans to the chunk's end.
ResultCode CRepairer::ScanStep(bool& stageEnded, int& percent)
{
    try {
        if (m_scanPosition >= m_chunk.size()) {
            // Absolute file position to resume from. Example: a 4096-byte chunk ending at 8192
            // with m_scanPosition 4200 after a skipped block resumes at 8296, past the old chunk.
            const uint64_t next = m_chunkEnd - m_chunk.size() + m_scanPosition;
            m_chunk.resize(ChunkSize);
            m_damaged.Seek(next);
            // A short read near the end shrinks the chunk, and an empty one means the file is
            // exhausted.
            m_chunk.resize(m_damaged.Read(m_chunk.data(), ChunkSize));
            m_chunkEnd = next + m_chunk.size();
            m_scanPosition = 0;
            if (m_chunk.empty()) {
                stageEnded = true;
                return Result::Success;
            }
        }
        const uint64_t chunkStart = m_chunkEnd - m_chunk.size();
        ResultCode code = Result::Success;
        for (; m_scanPosition < m_chunk.size(); ++m_scanPosition) {
            const uint8_t b = m_chunk[m_scanPosition];
            // Only bytes equal to one of the two tested values are tried; any other position
            // advances by one byte.
            if ((b != 0xBB && b != 0xDD) || !ValidateHeader(chunkStart + m_scanPosition))
                continue;
            const uint32_t id = m_work->GetId();
            const uint8_t kind = m_work->GetKind();
            // Id 0 is treated like a directory block: never written, never queued.
            const bool isDirectory = id == 0 || kind == BlockKind::Directory;
            const bool live = LoadLE16(m_header) == LiveBlockMagic;
            // Records, time and data blocks may be chosen among their copies.
            if (kind == BlockKind::Xml || kind == BlockKind::SignalTime || kind == BlockKind::SharedTime ||
                kind == BlockKind::SignalData)
                m_copies[id].push_back({chunkStart + m_scanPosition, live, LoadLE32(m_header + 12)});
            // Freed blocks are only noted here, with position and raw length, for FreedCopyStep.
            if (!live) {
                if (!isDirectory)
                    m_freed.insert({id, chunkStart + m_scanPosition, LoadLE32(m_header + 12)});
            } else if (!isDirectory) {
                code = WriteSalvaged(kind);
            }
            m_work.reset();
            // The break skips the loop's increment, so the next scan starts exactly after the
            // block's stored bytes.
            m_scanPosition += BlockHeaderSize + LoadLE32(m_header + 8);
            break;
        }
        // The scan fills 0 to 70 percent in proportion to the bytes read.
        percent = m_damagedLength == 0 ? 0 : static_cast<int>(70 * m_chunkEnd / m_damagedLength);
        return code;
    } catch (const FileException&) {
        return Result::RepairReadFailed;
    }
}

// Takes the first remaining freed candidate per call. An id already salvaged, by a live copy or an
// earlier freed one, is passed over.
ResultCode CRepairer::FreedCopyStep(bool& stageEnded, int& percent)
{
    if (m_freed.empty()) {
        stageEnded = true;
        return Result::Success;
    }
    const Freed candidate = *m_freed.begin();
    m_freed.erase(m_freed.begin());
    ++m_progress;
    percent = StagePercent(70, 5);
    if (m_salvagedKinds.count(candidate.id) != 0)
        return Result::Success;
    // Read it from the file again, not from whatever the chunk holds now.
    m_chunk.clear();
    m_chunkEnd = 0;
    try {
        // A candidate that validated during the scan but no longer does ends the step with a read
        // failure.
        if (!ValidateHeader(candidate.position))
            return Result::RepairReadFailed;
    } catch (const FileException&) {
        return Result::RepairReadFailed;
    }
    const uint8_t kind = m_work->GetKind();
    // Noted for the Orphans stage, whose item count is this set's size.
    if (kind == BlockKind::SignalTime || kind == BlockKind::SharedTime || kind == BlockKind::SharedTimeList)
        m_salvagedTimeBlocks.insert(candidate.id);
    m_fromEarlierCopies.insert(candidate.id);
    const ResultCode code = WriteSalvaged(kind);
    m_work.reset();
    return code;
}

} // namespace DM
