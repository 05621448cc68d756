#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "dm/File.h"
#include "dm/IndexEntry.h"
#include "dm/RepairBlockShape.h"
#include "dm/RepairIndexEntries.h"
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

    // How a signal's samples are stored: a fixed size, or each with its own.
    struct SampleShape {
        bool known = false;
        bool varying = false;
        uint32_t size = 0;
        bool operator==(const SampleShape&) const = default;
    };
    // What the samples of a data block come to under a shape: the whole
    // samples it holds, and whether its bytes end with the last of them.
    struct HeldValues {
        int64_t values = -1;  // -1: the shape is not known
        bool whole = false;
    };

    // One data block as its time block describes it.
    struct Fact {
        int64_t firstStamp = 0;  // of the stamps that stand in order
        int64_t firstSample = 0;
        uint32_t timeBlockId = 0;
        uint32_t dataBlockId = 0;
        uint32_t listId = 0;  // shared-time list it came through; 0 for an own time block
        uint32_t count = 0;   // stamps that have their value in the data block
        // Of those, the samples: stamps not flagged as without value.
        uint32_t withValue = 0;
        int64_t lastStamp = 0;
        // Of the count samples, those whose stamps stand in order by
        // themselves, and the smallest step between two of them.
        uint32_t inOrder = 0;
        int64_t minStep = 0;
        uint32_t dataLength = 0;  // of its data block, owner word included
        bool filler = false;
        // Its time block shows damage of its own: stamps out of order, or
        // a part of a stamp at its end; and the stamps before the first out
        // of order, which still stand where the writer put them.
        bool stampsDamaged = false;
        uint32_t orderedPrefix = 0;
        int64_t leadingStamp = 0;  // its first stamp as stored, bit 62 cleared
        // A shared time block whose list does not name the data block: the
        // copy gives the block a time block of its own.
        bool outsideItsList = false;
        // Samples with value cut off at a stamp that damage took: found,
        // not recovered.
        uint32_t cutAtGap = 0;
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
    // What a signal's record says of its samples, by the index block it
    // resolved to.
    struct SignalRecord {
        SampleShape shape;
        int64_t minTime = 0;
        int64_t maxTime = 0;
        int64_t samples = 0;
    };
    // One "Signal" record of a "Source" record as the damaged file holds it:
    // its references and what it says of its samples.
    struct RecordRefs {
        uint32_t sourceId = 0;
        uint32_t ordinal = 0;  // among the source's "Signal" records
        uint32_t named = 0;    // "DirBlockId"
        uint32_t dataId = 0;   // "DataBlockId"
        uint32_t timeId = 0;   // "TimeBlockId"
        SampleShape declared;  // as its elements give it
        int64_t type = -1;     // -1: lost
        SignalRecord record;
        uint32_t resolved = 0;  // the index it holds; 0: none found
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
    // samples goes into the output, and of those one with a stamp for each
    // value of its data block.
    [[nodiscard]] ResultCode ChooseTimeCopy(uint32_t id, uint8_t kind);
    std::pair<uint32_t, bool> TimeCopyScore(const Block& time, uint8_t kind);
    // Of several copies of a data block whose values are no whole samples
    // of its signal, one for each stamp, an earlier copy that holds those.
    [[nodiscard]] ResultCode ChooseDataCopy(uint32_t id, const SampleShape& shape, uint32_t stamps, HeldValues& held);
    // The data block a shared-time list names first, read once per list.
    uint32_t FirstOfList(uint32_t listId);
    // What a time block says of its stamps, for the data blocks it names.
    bool DescribeTimeBlock(uint32_t timeBlockId, Fact& fact);
    // Each list serves the one shared time block that names it, or that the
    // index entries of its data blocks pair them with where several name
    // it; it adds each data block it names once, and only salvaged ones.
    void EnterSharedTimeFacts();
    void EnterFact(const Fact& fact);

    // Placing a data block. It goes to the index its references agree on:
    // its owner word and the entries that name it, an entry counting for
    // more when it pairs the block with a time block that names it. An index
    // that only the owner word names does not take a block whose samples
    // one of its entries already gives to a block of its own. 0: none, or
    // two that the references cannot tell apart.
    uint32_t IndexOfData(uint32_t dataId) const;
    uint32_t IndexSupport(uint32_t dataId, uint32_t indexId) const;
    // The time block that serves a data block of the given values: of
    // those that name it, the one its index entry pairs it with and whose
    // stamps match its values; where two remain that say different things,
    // none. An entry may pair it with a time block that names another data
    // block only when that block is served by a time block of its own.
    enum class Choice { None, Chosen, Undecided };
    Choice ChooseFact(uint32_t dataId, uint32_t indexId, const HeldValues& held, Fact& chosen);
    bool FactFromEntry(uint32_t dataId, uint32_t indexId, const HeldValues& held, Fact& fact);
    // One damaged entry of a shared-time list, or owner word of its time
    // block, leaves a data block out of the list that its index entry still
    // pairs it with that time block: its stamps serve the block where the
    // list is not whole and they fit its values exactly, one for each, from
    // where the entry starts it.
    bool SharedFactFromEntry(const IndexEntry& entry, const HeldValues& held, Fact& fact);
    bool ServedElsewhere(uint32_t dataId, uint32_t timeBlockId) const;
    // The samples a data block holds under the shape.
    HeldValues ValuesUnder(uint32_t dataId, const SampleShape& shape);
    // The shape the record of an index gives its samples.
    SampleShape ShapeOfIndex(uint32_t indexId) const;
    // Whether the data block's values are the samples of the fact's stamps;
    // the fact ends with the last value where a writer left stamps ahead,
    // and before the first damaged stamp where damage added or took some.
    bool HoldsSamplesOf(uint32_t indexId, Fact& fact, const HeldValues& held);
    // Whether the time block's first stamp is where the index entry of its
    // data block says the block starts; true where no entry says.
    bool StartsAsItsEntrySays(uint32_t indexId, const Fact& fact) const;
    // Whether the data block may hold fewer values than its time block has
    // stamps without damage to either.
    bool MayEndBeforeItsStamps(uint32_t indexId, const Fact& fact, int64_t values) const;
    // The killed writer's pair, its one rule kept in CRepairerKilledWriter.cpp
    // with its conditions: whether the data block's values may run past the
    // stamps of its time block, and the samples of the pair to keep then
    // (-1: none, it is damage).
    bool IsKilledWritersPair(uint32_t indexId, const Fact& fact, const HeldValues& held);
    int64_t KilledWritersSamples(uint32_t indexId, const Fact& fact, const HeldValues& held);
    bool AmongLastPairs(uint32_t indexId, const Fact& fact, int64_t values);
    bool LongerThanItsSignalCloses(uint32_t indexId, uint32_t dataId, int64_t values);
    int64_t StampsBeforeGap(const Fact& fact);
    // Samples of a data block that could not be placed: found, not recovered.
    void CountLost(const Fact& fact, const HeldValues& held);
    // Those of a block left out: what the damaged file serves of it, by the
    // time block an index entry pairs it with, or else by the candidate
    // that could not be taken.
    void CountUnplaced(uint32_t dataId, uint32_t indexId, const Fact* candidate, const HeldValues& held);
    // Shortens the fact to its first count samples; false when its time
    // block no longer reads.
    bool EndFactAt(Fact& fact, int64_t count);
    [[nodiscard]] ResultCode RebuildIndex(uint32_t indexId);
    void FindTraceEnd();
    Bounds BoundsOf(uint32_t indexId, const std::vector<Fact>& facts);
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
    // Widens lastBefore and firstFrom to the fact's last stamp before at and
    // its first one from at on.
    void StampsAround(const Fact& fact, int64_t at, int64_t& lastBefore, int64_t& firstFrom);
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
    // older copy that reads: a whole element, or of a signal's record the
    // name, type and shape.
    [[nodiscard]] ResultCode ChooseRecordCopy(uint32_t id);
    // The block ids an XML record names, and the references of its signals.
    void CollectRecordFacts(uint32_t xmlId);
    void CollectNamedIds(CXmlArchive& level, int depth);
    void CollectSignalRecords(uint32_t xmlId, CXmlArchive& doc);
    // Each signal's record takes the index its references agree on, its own
    // "DirBlockId" counting twice, its "DataBlockId", its "TimeBlockId" and
    // its first time once each: where two records want one index equally,
    // or a record two indexes, neither is taken, unless the stamps that the
    // index shares with another signal tie it to the source of one of them.
    // An index whose blocks hold samples of the record's shape counts once
    // more; one whose blocks all hold samples of another shape not at all.
    // An index that no record names goes to the one record its shared stamps
    // tie it to, and an index two records wanted equally to the one left
    // without an index.
    struct Claim {
        size_t record;
        uint32_t index;
        uint32_t support;
    };
    void ResolveRecords();
    std::vector<Claim> ClaimsOfRecords();
    void MatchClaims(const std::vector<Claim>& claims, std::map<uint32_t, std::vector<size_t>>& contenders);
    void GiveTiedIndexes();
    void SettleContests(const std::map<uint32_t, std::vector<size_t>>& contenders);
    void ResolveRecordShape(RecordRefs& refs, uint32_t indexId);
    // How many of the index's entries pair blocks whose values agree with
    // the shape, and how many hold values of another shape. Fixed sizes are
    // weighed on the entries grouped by what their blocks hold.
    struct EntryGroup {
        uint32_t length = 0;  // of the data block's values
        int64_t stamps = 0;   // of its time block
        bool mayHoldFewer = false;
        uint32_t count = 0;
    };
    std::pair<uint32_t, uint32_t> EntryAgreement(uint32_t indexId, const SampleShape& shape);
    const std::vector<EntryGroup>& EntryGroupsOf(uint32_t indexId);
    // Whether the entry's data block may hold fewer values than its time
    // block has stamps without damage.
    bool MayHoldFewerValues(const RepairIndexEntries::Index& entries, const IndexEntry& entry) const;
    // The length of the longest data block whose owner word names the index,
    // but the given one; 0 for none.
    uint32_t LongestOtherData(uint32_t indexId, uint32_t dataId);
    // Whether the data block was full, and its pair closed, when the writer
    // closed the file.
    bool FullWhenClosed(uint32_t dataId);
    // What ties an index to the signals it shares stamps with, gathered
    // once; then the source whose signals share the stamps of the index's
    // blocks, 0 where none or several do.
    void FindTies();
    uint32_t TiedSource(uint32_t indexId);
    // The sources whose records name the index, or else those whose records
    // name no index and could hold it.
    void AddSourcesOf(uint32_t indexId, std::set<uint32_t>& sources);
    // The shapes whose samples an index's blocks may hold: of varying size,
    // and each fixed size some block holds one sample of for each stamp.
    std::set<std::pair<bool, uint32_t>> ShapesHeldBy(uint32_t indexId);
    [[nodiscard]] ResultCode RebuildRecord(uint32_t id);
    // A "Signal" record is kept when its type and its shape are known; a
    // name or slot that damage took is made good. It keeps the index block
    // its references resolved to when that fits, else it gets an empty one.
    // Its counts and times come from the rebuilt index.
    [[nodiscard]] ResultCode RebuildSignal(uint32_t sourceId, uint32_t ordinal, CXmlArchive& source,
                                           CXmlArchive& writer, SignalSlots& slots);
    // The index block a signal's record may keep: a rebuilt one that no
    // other signal took and whose data blocks hold samples of the record's
    // shape, or a lost one; 0 when none fits.
    uint32_t AcceptedIndex(const SampleShape& shape, uint32_t id) const;
    // The first word of a salvaged data block; 0 for any other id.
    uint32_t OwnerWordOf(uint32_t dataId) const;
    bool IsSalvagedIndex(uint32_t id) const;
    // For a record whose references lead to no index that fits: the one
    // rebuilt index that no record names, no signal took, starts at the
    // record's first time and holds samples of its shape; 0 when none or
    // several do, or when the index the record names is one that two
    // records wanted equally: which of them is which cannot be told. One
    // whose shared stamps tie it to another source's signals is not its.
    uint32_t UnnamedIndexFor(const RecordRefs& refs);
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
    // Data and time blocks as the output holds them, and the blocks it
    // holds an earlier copy of: freed, or chosen over the latest.
    RepairBlockShapes m_shapes;
    std::set<uint32_t> m_fromEarlierCopies;
    // What each time block says of the data block it names, by that id.
    std::multimap<uint32_t, Fact> m_timeFacts;
    // Shared time blocks by the list they name, and what each says of its
    // stamps; the first data block of each list read so far.
    std::map<uint32_t, std::vector<Fact>> m_sharedTimesOfList;
    std::map<uint32_t, uint32_t> m_firstOfList;
    // Where the pairs of own time blocks start, by the index their data
    // block's owner word names, once a killed writer's pair is asked for.
    std::map<uint32_t, std::set<std::pair<int64_t, uint32_t>>> m_pairStarts;
    bool m_pairStartsKnown = false;
    // Plain time blocks that a placed data block took.
    std::set<uint32_t> m_ownTimeBlockUsers;
    // What the entries of the salvaged index blocks say of their data blocks.
    RepairIndexEntries m_entries{m_shapes};
    // What EntryAgreement found for an index and a shape, and the groups of
    // each index's entries it weighs fixed sizes on.
    std::map<std::tuple<uint32_t, bool, uint32_t>, std::pair<uint32_t, uint32_t>> m_agreements;
    std::map<uint32_t, std::vector<EntryGroup>> m_entryGroups;
    // The two longest data blocks whose owner word names each index.
    struct Longest {
        uint32_t length = 0;
        uint32_t id = 0;
        uint32_t second = 0;
    };
    std::map<uint32_t, Longest> m_longestData;
    bool m_longestDataKnown = false;
    // The indexes that pair data blocks with each shared time block, the
    // sources whose records name each index, and the source each index's
    // shared stamps tie it to.
    std::map<uint32_t, std::set<uint32_t>> m_indexesOfSharedTime;
    std::map<uint32_t, std::set<uint32_t>> m_sourcesNaming;
    std::map<std::tuple<int64_t, bool, uint32_t>, std::set<uint32_t>> m_sourcesWithoutIndex;
    std::map<uint32_t, uint32_t> m_tiedSources;
    // Shared time blocks that serve a whole list: each of its words names a
    // data block of its own, and it names each that index entries pair
    // with the time block.
    std::set<uint32_t> m_timesOfWholeLists;
    // Whole samples of varying-size data blocks, by id.
    std::map<uint32_t, HeldValues> m_varyingValues;
    std::map<uint32_t, FactList> m_factsPerIndex;
    // The "Signal" records, the index each resolved to (0: none), and by
    // index what its record says; indexes that two records wanted equally.
    std::vector<RecordRefs> m_records;
    std::map<std::pair<uint32_t, uint32_t>, size_t> m_recordByKey;
    std::map<uint32_t, SignalRecord> m_signalRecords;
    std::set<uint32_t> m_contestedIndexes;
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
    // Index blocks a rebuilt "Signal" record kept, and once a record asks,
    // the rebuilt ones with samples that no record resolved to, by their
    // first stamp and the sample size their blocks hold.
    std::set<uint32_t> m_takenIndexes;
    std::multimap<std::pair<int64_t, uint32_t>, uint32_t> m_unnamedByStart;
    bool m_unnamedIndexesKnown = false;
    // "Source" records of the copy that load, by block id, with the index
    // block ids of their signals.
    std::map<uint32_t, std::vector<uint32_t>> m_loadableSources;
    // The signals the damaged file's "Signal" records describe, each by the
    // index block it holds or resolves to, or by a key of its own when it
    // names none; those a rebuilt "Source" record kept, by its block id; and
    // the count of records that hold no index block of the damaged file, so
    // that an index block no record names is not taken for one more signal
    // when one of them was its.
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
