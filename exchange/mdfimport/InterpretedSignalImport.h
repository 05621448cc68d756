#pragma once
// The MDF4 importer's working context. Its scan half walks the file's data
// groups, channel groups and channels one data group per call and builds the
// tree of selectable channels, then turns the checked channels into an
// import plan. Its import half creates one signal per planned channel and
// reads the records in slices of about 100 ms.

#include "core/SourceLocation.h"
#include "exchange/mdfimport/CArrayChannel.h"
#include "exchange/mdfimport/CChannelInfoEx.h"
#include "exchange/mdfimport/CLogicalFolder.h"
#include "exchange/mdfimport/CRecordBatch.h"
#include "exchange/mdfimport/Mdf4DataStream.h"
#include "exchange/mdfimport/Mdf4File.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDevice;
class CMdfImportFilter;
namespace DM {
class SourceRef;
}

namespace MDF4 {

// The channels, structures and arrays of one channel group, in file order.
struct ChannelGroupNode : CStructuredChannel {
    explicit ChannelGroupNode(Block cg) : CStructuredChannel(2, std::wstring(), std::move(cg)) {}
    std::shared_ptr<CChannelInfo> master;
    bool sharesTime = false;
};

struct DataGroupEntry {
    std::shared_ptr<CMdf4Block> dg;
    std::vector<std::shared_ptr<ChannelGroupNode>> groups;
    const DataGroupEntry* remoteMaster = nullptr;
};

// A channel group of the plan: its checked channels, companions first.
struct PlanGroup {
    std::shared_ptr<CMdf4Block> cg;
    // The CG block's record layout, read once for the import's record loop.
    std::uint32_t dataBytes = 0;
    std::uint32_t invalidationBytes = 0;
    bool vlsd = false;
    // The bytes of a record that the planned channels read: a variable-length
    // record shorter than this cannot be decoded.
    std::uint64_t bytesRead = 0;
    std::shared_ptr<CChannelInfoEx> master;
    bool sharesTime = false;
    std::vector<std::shared_ptr<CChannelInfoEx>> entries;
    // The group's signals, filled record by record and stored in runs.
    CRecordBatch batch;
};

struct PlanEntry {
    std::shared_ptr<CMdf4Block> dg;
    const DataGroupEntry* remoteMaster = nullptr;
    std::vector<PlanGroup> groups;
};

class InterpretedSignalImport {
public:
    static constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu;
    // The signal slots of a data source.
    static constexpr int kSignalSlots = 512;
    // Longest record (data plus invalidation bytes, or VLSD length) read.
    static constexpr std::uint64_t kMaxRecordLength = 0x6400000;

    InterpretedSignalImport(Mdf4File& file, CMdfImportFilter* filter);
    ~InterpretedSignalImport();
    InterpretedSignalImport(const InterpretedSignalImport&) = delete;
    InterpretedSignalImport& operator=(const InterpretedSignalImport&) = delete;

    // Scan and plan.
    bool ScanNextDataGroup(std::uint8_t state, std::uint32_t channelLimit);
    int GetScanPercent() const;
    const std::shared_ptr<CLogicalFolder>& GetRoot() const { return m_root; }
    std::wstring GetFileName() const;
    static void SortFolders(CLogicalFolder& folder) { folder.SortFolders(); }
    bool MarkExistingSignals(DM::SourceRef* source);
    void ResetExistingMarks();
    bool BuildImportPlan();
    void ClearImportPlan();
    int GetPlanCount() const { return static_cast<int>(m_plan.size()); }
    const PlanEntry& GetPlan(int index) const { return *m_plan[static_cast<std::size_t>(index)]; }
    int GetChannelCount() const { return m_channelCount; }
    // The scan met an unreadable block, a revisited link or a channel lying
    // outside its record: what it offers may be incomplete.
    bool ScanMetDamage() const { return m_scanDamaged; }

    // Import.
    bool StartImport();
    bool ImportStep(int& percent);
    void FinishImport();
    // The bytes of the planned groups' records read so far, and those that
    // their cycle counts announce (variable-length records left out): a
    // finer measure of the import than its plan entries.
    void GetRecordBytes(std::uint64_t& read, std::uint64_t& announced) const;

private:
    struct ChainGuard;

    // Scan.
    Result ReadDataGroupBlock(std::uint64_t offset, CMdf4Block& block);
    bool ReadChannelGroups(DataGroupEntry& entry, std::uint64_t firstCg, std::uint8_t state);
    bool ReadChannels(ChannelGroupNode& group, CStructuredChannel& parent, std::uint64_t firstCn,
                      std::uint8_t state, int depth);
    // False when an element lies outside the record; the array then stays empty.
    bool AddArrayElements(CArrayChannel& array, const CMdf4Block& ca, const CChannelInfo& first,
                          std::uint64_t elementCount, std::uint32_t recordBytes);
    bool ElementCountAllowed(const CMdf4Block& ca, std::uint64_t& count) const;
    std::wstring GetChannelName(const ChannelGroupNode& group, std::uint64_t textOffset);
    std::wstring ReadText(std::uint64_t offset, std::size_t limit);
    std::wstring GetSourceName(const CMdf4Block& cn);
    void BuildFolders(ChannelGroupNode& group, const std::wstring& acquisitionName, std::uint8_t state);
    void LogSkipped(std::uint64_t cn, bool damaged);
    void LogDamage(SourceLocation where, const wchar_t* format, std::uint64_t offset);

    // Plan.
    void CollectSelectedChannels(PlanGroup& group, const CNamespaceNode& container, const CNamespaceNode* parent,
                                 const std::wstring& prefix, wchar_t separator, bool& full);
    std::shared_ptr<CChannelInfo> FindMaskCompanion(const CChannelInfo& channel, const CNamespaceNode& container,
                                                    const CNamespaceNode* parent) const;

    // Import.
    bool PrepareNextDataGroup();
    bool CreateSignals();
    bool ImportDataGroup();
    bool ImportRecord(PlanGroup& group, const std::uint8_t* record, const std::uint8_t* timeRecord,
                      const std::uint8_t* invalidation, std::uint32_t invalidationBytes);
    // Stores the rows the current data group's batches hold; false when the
    // target refused them.
    bool FlushBatches();
    bool FlushBatch(PlanGroup& group);
    void AddDamageMessage();

    // Scan and plan fields.
    Mdf4File& m_file;
    std::uint64_t m_nextDg = 0;
    std::int32_t m_dgCount = 0;
    std::int32_t m_dgIndex = -1;
    std::shared_ptr<CLogicalFolder> m_root;
    std::map<std::uint64_t, std::pair<DataGroupEntry*, ChannelGroupNode*>> m_cgMap;
    std::vector<std::unique_ptr<DataGroupEntry>> m_dataGroups;
    std::vector<std::unique_ptr<PlanEntry>> m_plan;
    std::int32_t m_plannedCount = 0;
    std::int32_t m_channelCount = 0;
    bool m_marksDone = false;
    bool m_planBuilt = false;
    bool m_scanDamaged = false;
    std::set<std::uint64_t> m_visitedDgs;
    // Blocks of the current data group's channel tree, against link cycles.
    std::set<std::uint64_t> m_visitedInGroup;

    // Import fields.
    CMdfImportFilter* m_filter;
    CDevice* m_dataSource = nullptr;
    DM::SourceRef* m_sourceRef = nullptr;
    std::int64_t m_timeOffset = 0;
    std::unique_ptr<Mdf4DataStream> m_dataStream;
    std::unique_ptr<Mdf4DataStream> m_timeStream;
    std::unique_ptr<Mdf4DataStream> m_invalidationStream;
    bool m_hasInvalidationStream = false;
    PlanEntry* m_current = nullptr;
    std::int32_t m_planIndex = 0;
    std::int32_t m_nextMessageCode = 1000000;
    std::uint64_t m_recordIndex = 0;
    std::uint64_t m_recordBytesRead = 0;
    std::map<std::uint64_t, PlanGroup*> m_recordMap;
    std::map<std::uint64_t, std::uint64_t> m_recordCounts;
};

} // namespace MDF4
