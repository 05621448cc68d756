#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "dm/File.h"
#include "dm/ResultCodes.h"
#include "dm/TimeCompression.h"
#include "dm/ZlibCompression.h"

class CXmlArchive;

namespace DM {

class SignalSlots;

// Rebuilds a trace file that was not closed properly, or was damaged, into a
// new, closed file. It scans the damaged file for block headers, copies every
// intact block under its own id, salvages freed copies of blocks without a
// live copy, chooses among several copies of a record or time block the one
// that holds the most, rebuilds every signal index from the time blocks
// (keeping of each block the samples whose stamps stand in order among its
// neighbours, and filling gaps in the sample numbering that the stamps leave
// room for with samples without value) and rewrites the records to match,
// well formed. The work comes in small steps so that a dialog can run it on
// the user-interface thread in slices.
//
// Begin, then Step until it answers anything but 0, then End. Step answers
// 0 (more to do), 18 (complete), 17 (reading the damaged file failed) or the
// storage code of a failed write. Only a complete repair gets a directory:
// after a failure or an early stop End leaves the output marked as not
// closed, so it can never pass for a clean trace.
class CRepairer {
public:
    // The copy is deflated at this zlib level.
    static constexpr int OutputZlibLevel = 9;
    // No compressor of the format expands a payload further: deflate reaches
    // at most 1032:1 and the time coder halves the stamps before deflating
    // them. A block claiming more is a false one and must not size a buffer.
    static constexpr uint64_t MaxExpansion = 4096;
    // A stored byte holds at most this many stamps: the time coder writes at
    // least one 4-byte word per stamp, and deflate expands at most 1032:1.
    static constexpr uint64_t MaxStampsPerByte = 1032 / 4;

    CRepairer();
    ~CRepairer();
    CRepairer(const CRepairer&) = delete;
    CRepairer& operator=(const CRepairer&) = delete;

    [[nodiscard]] ResultCode Begin(const std::filesystem::path& damaged, const std::filesystem::path& output);
    [[nodiscard]] ResultCode Step(int& percent);
    [[nodiscard]] ResultCode End();

    // Once the repair is complete: the signals the copy holds, and those
    // the damaged file held: the copy's, each "Signal" record the copy
    // lacks, and index blocks (or samples naming one) that no record holds.
    uint32_t GetRecoveredSignalCount() const { return m_recoveredSignals; }
    uint32_t GetFoundSignalCount() const { return m_foundSignals; }
    // Once the repair is complete: the samples the copy holds, and those the
    // damaged file held, each a value with its stamp: values without stamps,
    // stamps without values and bytes past a block's samples are none.
    // Samples without value that fill gaps count in neither.
    uint64_t GetRecoveredSampleCount() const { return m_recoveredSamples; }
    uint64_t GetFoundSampleCount() const { return m_foundSamples; }

    // One data block as its time block describes it.
    struct Fact {
        int64_t firstStamp = 0;  // of the stamps that stand in order
        int64_t firstSample = 0;
        uint32_t timeBlockId = 0;
        uint32_t dataBlockId = 0;
        uint32_t listId = 0;  // shared-time list it came through; 0 for an own time block
        uint32_t count = 0;   // samples with stamp and value
        uint32_t found = 0;   // samples the pair holds, each a value with its stamp
        int64_t lastStamp = 0;
        // Of the count samples, those whose stamps stand in order by
        // themselves, and the smallest step between two of them.
        uint32_t inOrder = 0;
        int64_t minStep = 0;
        uint32_t dataLength = 0;  // of its data block, owner word included
        bool filler = false;
    };

private:
    struct Freed {
        uint32_t id;
        uint64_t position;
        uint32_t rawLength;
        // By id, then the longest copy first.
        bool operator<(const Freed& other) const
        {
            return id != other.id ? id < other.id : rawLength > other.rawLength;
        }
    };
    // Where the scan found a copy of a record or time block.
    struct Copy {
        uint64_t position = 0;
        bool live = false;
        uint32_t rawLength = 0;
    };
    // A signal's blocks, in sample order once its index is rebuilt. Damage
    // may give two blocks one first-sample number: both are kept.
    using FactList = std::vector<Fact>;
    // Samples missing before a salvaged block, spread over [start, start + span).
    struct Gap {
        int64_t start = 0;
        int64_t span = 0;  // never negative
        int64_t samples = 0;
        int64_t firstSample = 0;
        int64_t Stamp(int64_t i) const;
        // Stamps first to first + count - 1, flagged as samples without value.
        void WriteStamps(int64_t first, uint32_t count, uint8_t* out) const;
    };
    // What a signal's record says of its samples, by index block id.
    // Two records naming one index block leave it without a record here:
    // which of them it belongs to is decided by its data blocks.
    struct SignalRecord {
        uint32_t sampleSize = 0;
        bool varying = false;
        bool shapeKnown = false;
        int64_t minTime = 0;
        int64_t maxTime = 0;
        int64_t samples = 0;
        bool contested = false;
    };
    // Times a signal's stamps may take: [low, high).
    struct Bounds {
        int64_t low = 0;
        int64_t high = 0;
        bool lowFromRecord = false;
    };

    enum Stage { Scan, FreedCopies, RecordCopies, TimeFacts, DataBlocks, Orphans, Indexes, Records, Done };

    [[nodiscard]] ResultCode RunStage(bool& stageEnded, int& percent);
    void StartStage();
    [[nodiscard]] ResultCode ScanStep(bool& stageEnded, int& percent);
    [[nodiscard]] ResultCode FreedCopyStep(bool& stageEnded, int& percent);
    [[nodiscard]] ResultCode RecordCopyStep(bool& stageEnded, int& percent);
    [[nodiscard]] ResultCode TimeFactStep(bool& stageEnded, int& percent);
    [[nodiscard]] ResultCode DataBlockStep(bool& stageEnded, int& percent);
    [[nodiscard]] ResultCode OrphanStep(bool& stageEnded, int& percent);
    [[nodiscard]] ResultCode IndexStep(bool& stageEnded, int& percent);
    [[nodiscard]] ResultCode RecordStep(bool& stageEnded, int& percent);

    // The candidate header at the file position: magic, checksum, sane
    // lengths, and a payload that decodes. On success m_header and m_work
    // hold the block; bytes are taken from the scan chunk where it has them.
    bool ValidateHeader(uint64_t position);
    void ReadDamaged(uint64_t position, uint8_t* destination, uint32_t count, bool& complete);
    [[nodiscard]] ResultCode WriteSalvaged(uint8_t kind);
    // The next salvaged id (ascending) of the stage's walk. At the end the
    // stage is over; else the percent is base + width × the share walked.
    bool WalkSalvaged(bool& stageEnded, int& percent, int base, int width, uint32_t& id, uint8_t& kind);
    int StagePercent(int base, int width) const;
    // The other copies of a block, latest first: live ones from the last
    // the scan found, then freed ones, the longest first.
    std::vector<Copy> OtherCopies(uint32_t id) const;

    // Of several copies of a time block, the one whose stamps give the most
    // samples goes into the output.
    [[nodiscard]] ResultCode ChooseTimeCopy(uint32_t id, uint8_t kind);
    uint32_t TimeCopyScore(const Block& time, uint8_t kind);
    void EnterTimeFacts(uint32_t timeBlockId, const uint8_t* data, uint32_t length, bool shared);
    void EnterIndexEntries(uint32_t indexId, const Block& index);
    // The fact of a data block whose time block names another: the time
    // block an index entry pairs it with, when that holds stamps.
    bool FactFromEntry(uint32_t dataId, Fact& fact);
    // The index block a data block belongs to: the one whose entries name
    // it, or when none or several do, the one its owner word names.
    uint32_t OwnerOf(uint32_t dataId, const Block& data) const;
    void EnterFact(const Fact& fact);
    // The fact of a data block of values (-1: not known): of the time
    // blocks that name it, or failing those the one its index entry names.
    bool ChooseFact(uint32_t dataId, int64_t values, Fact& chosen);
    // The samples a data block holds whole; -1 when the signal's record, and
    // with it the sample size, was lost.
    int64_t ValuesHeld(uint32_t indexId, const Block& data) const;
    // Of count samples, how many the data block holds whole; all of them
    // when the sample size is not known.
    int64_t HeldSamples(uint32_t indexId, const Block& data, int64_t count) const;
    // Shortens the fact to its first count samples; false when its time
    // block no longer reads.
    bool EndFactAt(Fact& fact, int64_t count);
    [[nodiscard]] ResultCode RebuildIndex(uint32_t indexId);
    void FindTraceEnd();
    Bounds BoundsOf(uint32_t indexId, const std::vector<Fact>& facts) const;
    // The blocks in sample order whose stamps also rise from block to block;
    // each other block goes where its stamps or, failing them, its number
    // put it, keeping only the stamps that fit there.
    [[nodiscard]] ResultCode OrderFacts(uint32_t indexId, std::vector<Fact>& facts, const Bounds& bounds);
    // Of two blocks next to each other in sample order whose times overlap,
    // the one that loses fewer samples gives way, when that is a few of its
    // own; a block left without samples gets a count of 0.
    [[nodiscard]] ResultCode SeparateNeighbours(uint32_t indexId, Fact& earlier, Fact& later, const Bounds& bounds);
    // How many of the fact's stamps stand in order within [low, high).
    uint32_t StampsWithin(const Fact& fact, int64_t low, int64_t high);
    // Keeps of the fact the stamps in order within [low, high); answers the
    // count kept (0: nothing of it stands there).
    [[nodiscard]] ResultCode FitFact(uint32_t indexId, Fact& fact, int64_t low, int64_t high, uint32_t& kept);
    // Writes the fact's blocks again holding only the samples at positions
    // of its stamps.
    [[nodiscard]] ResultCode KeepSamples(uint32_t indexId, Fact& fact, const uint8_t* stamps,
                                         const std::vector<uint32_t>& positions);
    // Takes each block's first-sample number where the neighbours' stamps
    // leave room for it, else right after its predecessor, and fills the
    // gaps that remain.
    [[nodiscard]] ResultCode NumberFacts(uint32_t indexId, std::vector<Fact>& facts, const Bounds& bounds);
    // Rewrites the time block of a fact whose first-sample number was taken
    // anew, so that the copy says the same everywhere; a shared time block
    // takes the number its first signal gives it.
    [[nodiscard]] ResultCode RenumberTimeBlock(Fact& fact, bool renumbered);
    // Gives a fact of a shared time block a time block of its own.
    [[nodiscard]] ResultCode TakeOwnTimeBlock(Fact& fact);
    void DropFactBlocks(const Fact& fact);
    // Samples offset to offset + count of the gap as one data and time block.
    [[nodiscard]] ResultCode MakeFiller(uint32_t owner, const Gap& gap, int64_t offset, uint32_t count, Fact& filler);
    // New blocks take fresh ids, but never one that a surviving record or
    // data block names while no salvaged block holds it: a lost index block
    // is written again under its own id.
    [[nodiscard]] ResultCode AssignFreshId(uint32_t& id);
    [[nodiscard]] ResultCode WriteTimeBlock(uint32_t id, uint32_t dataId, int64_t firstSample, const uint8_t* stamps,
                                            uint32_t count);

    // Of several copies of a record, one that reads; a damaged latest copy
    // is rebuilt from what reads of it, with what it lost taken from an
    // older copy that reads.
    [[nodiscard]] ResultCode ChooseRecordCopy(uint32_t id);
    // The block ids an XML record names, and what the "Source" record says
    // of its signals.
    void CollectRecordFacts(uint32_t xmlId);
    void CollectNamedIds(CXmlArchive& level, int depth);
    void CollectSignalRecords(CXmlArchive& doc);
    [[nodiscard]] ResultCode RebuildRecord(uint32_t id);
    // A "Signal" record is kept when its name reads; a slot or type that
    // damage took is made good. It keeps the index block that it or its
    // blocks name when that fits, else it gets an empty one. Its counts and
    // times come from the rebuilt index.
    [[nodiscard]] ResultCode RebuildSignal(uint32_t sourceId, CXmlArchive& source, CXmlArchive& writer,
                                           SignalSlots& slots);
    // The index block a signal's record may keep: a rebuilt one that no
    // other signal took and whose data blocks hold samples of the record's
    // size, or a lost one; 0 when none fits.
    uint32_t AcceptedIndex(CXmlArchive& signal, int64_t named) const;
    // What a "Signal" record says of its index block: the id it names, the
    // owner word of its data block and of the data block its own time block
    // names, and that data block.
    struct IndexRefs {
        uint32_t named = 0;
        uint32_t viaData = 0;
        uint32_t viaTime = 0;
        uint32_t dataId = 0;
    };
    IndexRefs ReadIndexRefs(CXmlArchive& signal);
    // The first word of a salvaged data block; 0 for any other id.
    uint32_t OwnerWordOf(uint32_t dataId);
    bool IsSalvagedIndex(uint32_t id) const;
    bool IndexNamesData(uint32_t indexId, uint32_t dataId);
    // The index block that holds the record's signal; 0 when no reference
    // leads to one.
    uint32_t ResolveIndex(const IndexRefs& refs);
    // For a record whose references lead to no index that fits: the one
    // rebuilt index that no record names, no signal took, starts at the
    // record's first time and holds samples of its size; 0 when none or
    // several do.
    uint32_t UnnamedIndexFor(CXmlArchive& signal) const;
    // Elements naming settings blocks that the copy holds no XML block for
    // are dropped: reading one would put the whole trace in an error state.
    bool NamesLostSettingsBlock(CXmlArchive& element, const std::string& name);
    // The "Trace" record of the copy: it names the settings blocks and the
    // "Source" records that the copy holds and that load; a source whose
    // entry was lost takes a free slot. Written even when the damaged file
    // had none, so that the copy always opens.
    [[nodiscard]] ResultCode RebuildTraceRecord();
    void CountWhatCameBack(const std::map<uint32_t, uint32_t>& sourceBySlot);

    File m_damaged;
    uint64_t m_damagedLength = 0;
    // A file closed properly saved its records at the close: their times
    // bound the samples.
    bool m_damagedWasClosed = false;
    // Samples the fillers of all gaps may still add.
    int64_t m_fillerBudget = 0;
    BlockManager m_output;
    ZlibCompression m_zlib;
    TimeCompression m_timeZlib;
    std::vector<ICompression*> m_decoders;

    std::vector<uint8_t> m_chunk;
    uint32_t m_scanPosition = 0;
    uint64_t m_chunkEnd = 0;

    uint8_t m_header[BlockHeaderSize] = {};
    std::vector<uint8_t> m_stored;
    std::unique_ptr<Block> m_work;

    Stage m_stage = Scan;
    uint64_t m_progress = 0;
    uint64_t m_stageItems = 0;
    bool m_started = false;
    bool m_finished = false;

    std::set<Freed> m_freed;
    std::map<uint32_t, std::vector<Copy>> m_copies;
    std::map<uint32_t, uint8_t> m_salvagedKinds;
    std::set<uint32_t> m_salvagedTimeBlocks;
    uint32_t m_walkNext = 0;
    bool m_walkDone = false;
    // What each time block says of the data block it names, by that id.
    std::multimap<uint32_t, Fact> m_timeFacts;
    // Plain time blocks that a placed data block took.
    std::set<uint32_t> m_ownTimeBlockUsers;
    // The index block whose entries name a data block, 0 when several do,
    // and the time block an entry pairs it with.
    std::map<uint32_t, uint32_t> m_indexOfData;
    std::map<uint32_t, uint32_t> m_timeOfData;
    std::map<uint32_t, FactList> m_factsPerIndex;
    std::map<uint32_t, SignalRecord> m_signalRecords;
    // Where no record bounds a signal's times, its stamps reach no further
    // than this: the blocks of the trace start within a span, a block lasts
    // about as long as others do, and damage to its later stamps does not
    // change where it starts.
    int64_t m_traceEnd = 0;
    // Block ids that the salvaged XML records name.
    std::set<uint32_t> m_namedIds;
    // Stage 5's work: salvaged index blocks and lost ones that kept data.
    std::vector<uint32_t> m_indexIds;
    // Index blocks written by the index stage, with the samples with value
    // and stamp that the copy holds of the signal.
    std::map<uint32_t, uint64_t> m_rebuiltIndexes;
    // Shared time blocks by id, with the first sample their signals gave.
    std::map<uint32_t, int64_t> m_sharedFirstSamples;
    // Index blocks a rebuilt "Signal" record kept.
    std::set<uint32_t> m_takenIndexes;
    // "Source" records of the copy that load, by block id, with the index
    // block ids of their signals.
    std::map<uint32_t, std::vector<uint32_t>> m_loadableSources;
    // The signals the damaged file's "Signal" records describe, each by the
    // index block it holds or resolves to, or by a key of its own when it
    // names none; those a rebuilt "Source" record kept, by its block id; and
    // the count of records that named no index, so that an index block no
    // record names is not taken for one more signal when one of them was its.
    static constexpr uint64_t FirstOwnSignalKey = uint64_t{1} << 32;
    std::set<uint64_t> m_seenSignals;
    std::map<uint32_t, std::set<uint64_t>> m_keptSignalsBySource;
    uint32_t m_signalsWithoutIndex = 0;
    uint64_t m_nextOwnSignalKey = FirstOwnSignalKey;
    uint32_t m_recoveredSignals = 0;
    uint32_t m_foundSignals = 0;
    uint64_t m_recoveredSamples = 0;
    uint64_t m_foundSamples = 0;
};

} // namespace DM
