#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "dm/File.h"
#include "dm/ResultCodes.h"
#include "dm/TimeCompression.h"
#include "dm/ZlibCompression.h"

class CXmlArchive;

namespace DM {

// Rebuilds a trace file that was not closed properly into a new, closed file.
// It scans the damaged file for block headers, copies every intact block
// under its own id, salvages freed copies of blocks without a live copy,
// rebuilds every signal index from the time blocks (filling gaps in the
// sample numbering with samples without value) and rewrites the "Signal"
// records to match. The work comes in small steps so that a dialog can run
// it on the user-interface thread in slices.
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
    // the damaged file showed any sign of (a record, an index block or
    // samples), the copy's among them.
    uint32_t GetRecoveredSignalCount() const { return m_recoveredSignals; }
    uint32_t GetFoundSignalCount() const { return m_foundSignals; }

    // One data block as its time block describes it.
    struct Fact {
        int64_t firstStamp = 0;
        int64_t firstSample = 0;
        uint32_t timeBlockId = 0;
        uint32_t dataBlockId = 0;
        uint32_t listId = 0;  // shared-time list it came through; 0 for an own time block
        uint32_t count = 0;
        int64_t lastStamp = 0;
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
    struct BySample {
        bool operator()(const Fact& a, const Fact& b) const { return a.firstSample < b.firstSample; }
    };
    using FactSet = std::set<Fact, BySample>;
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

    enum Stage { Scan, FreedCopies, TimeFacts, DataBlocks, Orphans, Indexes, Records, Done };

    [[nodiscard]] ResultCode RunStage(bool& stageEnded, int& percent);
    void StartStage();
    [[nodiscard]] ResultCode ScanStep(bool& stageEnded, int& percent);
    [[nodiscard]] ResultCode FreedCopyStep(bool& stageEnded, int& percent);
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
    // stage is over; else the percent is base + 5 × the share walked.
    bool WalkSalvaged(bool& stageEnded, int& percent, int base, uint32_t& id, uint8_t& kind);
    int StagePercent(int base, int width) const;

    void EnterTimeFacts(uint32_t timeBlockId, const uint8_t* data, uint32_t length, bool shared);
    void EnterFact(const Fact& fact);
    // Of the fact's samples, how many the data block holds whole; all of
    // them when the signal's record, and with it the sample size, was lost.
    int64_t HeldSamples(uint32_t indexId, const Block& data, const Fact& fact) const;
    // Shortens the fact to its first count samples; false when its time
    // block no longer reads.
    bool EndFactAt(Fact& fact, int64_t count);
    [[nodiscard]] ResultCode RebuildIndex(uint32_t indexId);
    // Drops the facts whose numbers contradict themselves or their
    // neighbours in sample order, with their blocks in the output.
    void DropContradictingFacts(FactSet& facts);
    void DropFact(FactSet& facts, const Fact& fact);
    // Samples offset to offset + count of the gap as one data and time block.
    [[nodiscard]] ResultCode MakeFiller(uint32_t owner, const Gap& gap, int64_t offset, uint32_t count, Fact& filler);
    // Fillers take fresh ids, but never one that a surviving record or data
    // block names while no salvaged block holds it: a lost index block is
    // written again under its own id.
    [[nodiscard]] ResultCode AssignFillerId(uint32_t& id);
    // The block ids an XML record names, and the sample shapes of the
    // signals a "Source" record holds.
    void CollectRecordFacts(uint32_t xmlId);
    void CollectNamedIds(CXmlArchive& level, int depth);
    void CollectSampleShapes(CXmlArchive& doc);
    [[nodiscard]] ResultCode RebuildRecord(uint32_t id);
    [[nodiscard]] ResultCode RebuildSignal(CXmlArchive& source, CXmlArchive& writer, bool& rebuilt);
    // Elements naming settings blocks that the copy holds no XML block for
    // are dropped: reading one would put the whole trace in an error state.
    bool NamesLostSettingsBlock(CXmlArchive& element, const std::string& name);
    // The "Trace" record of the copy: it names the settings blocks and the
    // "Source" records that the copy holds and that load; a source whose
    // entry was lost takes a free slot. Written even when the damaged file
    // had none, so that the copy always opens.
    [[nodiscard]] ResultCode RebuildTraceRecord();

    File m_damaged;
    uint64_t m_damagedLength = 0;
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
    std::map<uint32_t, uint8_t> m_salvagedKinds;
    std::set<uint32_t> m_salvagedTimeBlocks;
    uint32_t m_walkNext = 0;
    bool m_walkDone = false;
    std::map<uint32_t, Fact> m_timeFacts;
    std::map<uint32_t, FactSet> m_factsPerIndex;
    // How each signal stores its samples, by index block id, from the records.
    struct SampleShape {
        uint32_t size = 0;
        bool varying = false;
    };
    std::map<uint32_t, SampleShape> m_shapes;
    // Block ids that the salvaged XML records name.
    std::set<uint32_t> m_namedIds;
    // Stage 5's work: salvaged index blocks and lost ones that kept data.
    std::vector<uint32_t> m_indexIds;
    // Index blocks written by stage 5; only records naming one are rebuilt.
    std::set<uint32_t> m_rebuiltIndexes;
    // "Source" records of the copy that load, by block id, with the index
    // block ids of their signals.
    std::map<uint32_t, std::vector<uint32_t>> m_loadableSources;
    // Index block ids that salvaged index and data blocks name.
    std::set<uint32_t> m_signalTraces;
    uint32_t m_recoveredSignals = 0;
    uint32_t m_foundSignals = 0;
};

} // namespace DM
