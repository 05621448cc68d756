// The scan half of InterpretedSignalImport: data groups, channel groups,
// channels, structures, arrays and folders.

#include "exchange/mdfimport/InterpretedSignalImport.h"

#include "core/LogMessage.h"
#include "core/OutsideText.h"
#include "exchange/mdfimport/Mdf4BlockText.h"
#include "exchange/mdfimport/Mdf4Layout.h"

namespace MDF4 {

namespace {

// Walks the MDF4 block chains and turns the data groups, channel groups, channels, structures and
// arrays it reads into nodes, which it files under folders named by source and acquisition name.
// ScanNextDataGroup is called repeatedly: the first call only counts the data groups for progress,
// and each later call reads one DGBLOCK, its CGBLOCKs through ReadChannelGroups and their CNBLOCKs
// through the recursive ReadChannels. Sets of visited offsets stop loops in the link chains.
// m_channelCount grows with each data channel or array element added and is checked against the
// channel limit. m_cgMap keeps the groups that found a master so that later groups can borrow it
// as a remote master, and damage sets m_scanDamaged and is logged rather than ending the import.
constexpr unsigned kImportLog = 7;
// Texts from the file are cut to this many code units before they name
// anything in the tree or the trace.
constexpr std::size_t kMaxNameLength = 1024;
// Structures nest at most this deep.
constexpr int kMaxDepth = 32;
// Elements one array may have in a scan without a channel limit.
constexpr std::uint64_t kMaxArrayElements = 100000;

// Blocks are held by shared pointer because group and channel nodes keep them after the step that
// read them.
std::shared_ptr<CMdf4Block> NewBlock()
{
    return std::make_shared<CMdf4Block>();
}

// Checks that a read block has at least the link slots and data bytes that later fixed-offset
// reads use; a block whose data pointer is null fails even if its size is large enough.
bool HasShape(const CMdf4Block& block, std::uint64_t links, std::uint64_t dataBytes)
{
    return GetLinkCount(block) >= links && GetBlockDataSize(block) >= dataBytes && GetBlockData(block) != nullptr;
}

// The read at cg::kDataBytes is unchecked, so callers must first pass the block through HasShape;
// the result is the record size that every channel's GetBytesNeeded is compared against.
std::uint32_t RecordDataBytes(const CMdf4Block& cg)
{
    return ReadU32(GetBlockData(cg) + cg::kDataBytes);
}

} // namespace

// A ReadBlock failure code is passed on unchanged; a block that reads but is not a DG of the
// minimal shape gives FormatError.
Result InterpretedSignalImport::ReadDataGroupBlock(std::uint64_t offset, CMdf4Block& block)
{
    const Result result = m_file.ReadBlock(offset, block);
    if (result != Ok)
        return result;
    return GetBlockType(block) == BlockType('D', 'G') && HasShape(block, dg::kMinLinks, dg::kMinData) ? Ok
                                                                                                   : FormatError;
}

// The format must take, in order, the caller's file name (%hs), line (%i) and block offset (%llX);
// every use also marks the scan as damaged.
void InterpretedSignalImport::LogDamage(SourceLocation where, const wchar_t* format, std::uint64_t offset)
{
    m_scanDamaged = true;
    LogMessage(kImportLog, format, where.file_name(), static_cast<int>(where.line()),
               static_cast<unsigned long long>(offset));
}

// Returns true while another call may still make progress, and false once the channel limit is
// reached or the DG chain ends or breaks.
bool InterpretedSignalImport::ScanNextDataGroup(std::uint8_t state, std::uint32_t channelLimit)
{
    if (static_cast<std::uint32_t>(m_channelCount) >= channelLimit)
        return false;
    // An m_dgIndex of -1 marks the first call, which only finds the first DG and counts the chain
    // for GetScanPercent, reading no groups yet.
    if (m_dgIndex == -1) {
        const CMdf4Block* header = m_file.GetHeaderBlock();
        m_nextDg = header ? GetBlockLink(*header, 0) : 0;
        m_dgIndex = 0;
        std::set<std::uint64_t> counted;
        CMdf4Block dg;
        // The count walk has its own visited set, so a looped chain counts each DG once, and a
        // failed read just ends the count.
        for (std::uint64_t at = m_nextDg; at != 0 && counted.insert(at).second; at = GetBlockLink(dg, dg::kLinkNext)) {
            if (ReadDataGroupBlock(at, dg) != Ok)
                break;
            ++m_dgCount;
        }
        return true;
    }
    if (m_nextDg == 0)
        return false;

    auto entry = std::make_unique<DataGroupEntry>();
    entry->dg = NewBlock();
    const std::uint64_t offset = m_nextDg;
    // A DG offset met a second time, or one that fails to read, ends the whole scan: m_nextDg
    // becomes 0, so later calls return false.
    if (!m_visitedDgs.insert(offset).second || ReadDataGroupBlock(offset, *entry->dg) != Ok) {
        LogDamage(SourceLocation::current(), L"%hs(%i): Failed to read DGBLOCK @ 0x%llX", offset);
        m_nextDg = 0;
        return false;
    }
    m_dataGroups.push_back(std::move(entry));
    DataGroupEntry& current = *m_dataGroups.back();
    // The next link is taken before the groups are read, so the scan goes on to the next DG even
    // if this one's groups turn out damaged.
    m_nextDg = GetBlockLink(*current.dg, dg::kLinkNext);
    // Loop detection for CG, CN and CA blocks applies within one data group only, so the set
    // restarts with each DG.
    m_visitedInGroup.clear();
    if (!ReadChannelGroups(current, GetBlockLink(*current.dg, dg::kLinkFirstCg), state)) {
        m_scanDamaged = true;
        LogMessage(kImportLog, L"Failed to read Channel Groups of Data Group %i", m_dgIndex + 1);
        // The groups already filed into folders must leave the tree too.
        for (const auto& group : current.groups) {
            group->ClearChildren();
            group->master.reset();
        }
        // Removing this DG's entries keeps later groups from taking a master out of the discarded
        // groups.
        for (auto it = m_cgMap.begin(); it != m_cgMap.end();) {
            if (it->second.first == &current)
                it = m_cgMap.erase(it);
            else
                ++it;
        }
        current.groups.clear();
    }
    // m_dgIndex counts every DG attempted, including one whose groups were discarded.
    ++m_dgIndex;
    return true;
}

// Example: 3 of 8 data groups done gives 300 / 8 = 37; the product is taken in 64 bits and the
// result is clamped to 100.
int InterpretedSignalImport::GetScanPercent() const
{
    if (m_dgIndex <= 0 || m_dgCount <= 0)
        return 0;
    return std::min(100, static_cast<int>(static_cast<std::int64_t>(m_dgIndex) * 100 / m_dgCount));
}

std::wstring InterpretedSignalImport::GetFileName() const
{
    return m_file.GetPath().filename().wstring();
}

// Reads the CG chain first, then makes a second pass to resolve remote masters and file groups
// into folders. It returns false on a broken CG or CN chain, leaving the groups pushed so far in
// entry.groups for the caller to clear.
bool InterpretedSignalImport::ReadChannelGroups(DataGroupEntry& entry, std::uint64_t firstCg, std::uint8_t state)
{
    // A null first CG is only logged: the loop then reads nothing, and the method returns true
    // with no groups.
    if (firstCg == 0) {
        LogMessage(kImportLog, L"%hs(%i): dg_cg_first für Data Group %i ist NULL.",
                   SourceLocation::current().file_name(),
                   static_cast<int>(SourceLocation::current().line()), m_dgIndex + 1);
    }
    for (std::uint64_t at = firstCg; at != 0;) {
        auto cg = NewBlock();
        if (!m_visitedInGroup.insert(at).second || m_file.ReadBlock(at, *cg) != Ok
            || GetBlockType(*cg) != BlockType('C', 'G') || !HasShape(*cg, cg::kMinLinks, cg::kMinData)) {
            LogDamage(SourceLocation::current(), L"%hs(%i): Failed to read CGBLOCK @ 0x%llX", at);
            return false;
        }
        auto node = std::make_shared<ChannelGroupNode>(cg);
        entry.groups.push_back(node);
        // ReadChannels fills the node's children and may set node->master; a failure there fails
        // the whole group chain.
        if (!ReadChannels(*node, *node, GetBlockLink(*cg, cg::kLinkFirstCn), state, 0))
            return false;
        // Only groups that found their own master are offered as remote masters, keyed by the CG's
        // file offset.
        if (node->master)
            m_cgMap[at] = {&entry, node.get()};
        if (ReadU32(GetBlockData(*cg) + cg::kInvalidationBytes) == 0)
            node->sharesTime = true;
        at = GetBlockLink(*cg, cg::kLinkNext);
    }

    const auto groupCount = static_cast<unsigned long long>(entry.groups.size());
    // This pass runs after all CGs are read, so a remote master link can point to any group of
    // this DG that has a master, or to one from an earlier DG still in m_cgMap.
    for (const auto& node : entry.groups) {
        const CMdf4Block& cg = *node->GetBlock();
        if (ReadU16(GetBlockData(cg) + cg::kFlags) & cg::kFlagRemoteMaster) {
            const auto found = m_cgMap.find(GetBlockLink(cg, cg::kLinkMaster));
            if (found == m_cgMap.end()) {
                LogMessage(kImportLog, L"Channel Group %llu in Data Group %i had an invalid remote master link",
                           groupCount, m_dgIndex + 1);
            } else if (entry.remoteMaster && entry.remoteMaster != found->second.first) {
                LogMessage(kImportLog, L"Data Group %i refers to multiple remote masters", m_dgIndex + 1);
            } else {
                entry.remoteMaster = found->second.first;
                // The group shares the other group's master channel object through the shared
                // pointer.
                node->master = found->second.second->master;
            }
        }
        if (node->master) {
            const std::uint64_t nameLink = GetBlockLink(cg, cg::kLinkAcquisitionName);
            BuildFolders(*node, nameLink ? ReadText(nameLink, kMaxNameLength) : std::wstring(), state);
        } else {
            LogMessage(kImportLog, L"No time channel was found in Channel Group %llu in Data Group %i", groupCount,
                       m_dgIndex + 1);
            // A group without a master loses its channels and is not filed into any folder.
            node->ClearChildren();
        }
    }
    return true;
}

// Walks one CN chain. A channel whose composition link leads to a CN becomes a CStructuredChannel
// whose members are read recursively with depth + 1; one that leads to a supported CA becomes a
// CArrayChannel. Other channels become data channels or the group's master.
bool InterpretedSignalImport::ReadChannels(ChannelGroupNode& group, CStructuredChannel& parent, std::uint64_t firstCn,
                                           std::uint8_t state, int depth)
{
    const std::uint32_t recordBytes = RecordDataBytes(*group.GetBlock());
    for (std::uint64_t at = firstCn; at != 0;) {
        auto cnBlock = NewBlock();
        // Going deeper than kMaxDepth or meeting an offset again is treated like a read failure,
        // so the whole group chain fails.
        if (depth > kMaxDepth || !m_visitedInGroup.insert(at).second || m_file.ReadBlock(at, *cnBlock) != Ok
            || GetBlockType(*cnBlock) != BlockType('C', 'N') || !HasShape(*cnBlock, cn::kMinLinks, cn::kMinData)) {
            LogDamage(SourceLocation::current(), L"%hs(%i): Failed to read CNBLOCK @ 0x%llX", at);
            return false;
        }
        const CMdf4Block& cn = *cnBlock;
        const std::uint8_t* data = GetBlockData(cn);
        const std::uint64_t next = GetBlockLink(cn, cn::kLinkNext);
        const std::uint64_t nameLink = GetBlockLink(cn, cn::kLinkName);
        const std::uint8_t channelType = data[cn::kChannelType];
        const std::uint8_t syncType = data[cn::kSyncType];

        std::shared_ptr<CArrayChannel> array;
        std::shared_ptr<CMdf4Block> caBlock;
        std::uint64_t elementCount = 1;
        if (const std::uint64_t composition = GetBlockLink(cn, cn::kLinkComposition)) {
            auto block = NewBlock();
            if (!m_visitedInGroup.insert(composition).second || m_file.ReadBlock(composition, *block) != Ok) {
                LogDamage(SourceLocation::current(), L"%hs(%i): Failed to read CABLOCK @ 0x%llX", composition);
                return false;
            }
            const std::uint16_t type = GetBlockType(*block);
            if (type == BlockType('C', 'N')) {
                // The structure's members are read from the composition link,
                // which counts as visited only once they are.
                m_visitedInGroup.erase(composition);
                auto structure = std::make_shared<CStructuredChannel>(state, GetChannelName(group, nameLink), cnBlock);
                // The structure node is added before its members are read, so it stays even if the
                // composition chain yields no usable member.
                parent.AddChild(structure);
                if (!ReadChannels(group, *structure, composition, state, depth + 1))
                    return false;
                at = next;
                continue;
            }
            if (type == BlockType('C', 'A')) {
                const std::uint8_t* ca = GetBlockData(*block);
                const std::uint64_t size = GetBlockDataSize(*block);
                // One 64-bit size is read per dimension later on, so the data must hold 8 bytes
                // per dimension beyond the minimal CA data.
                if (GetLinkCount(*block) == 0 || !ca || size < ca::kMinData
                    || size < ca::kMinData + 8ull * ReadU16(ca + ca::kDimensions)) {
                    LogDamage(SourceLocation::current(), L"%hs(%i): Failed to read CABLOCK @ 0x%llX",
                              composition);
                    return false;
                }
            }
            // Only a CA with a null first link, array type 0, storage 0 and an allowed element
            // count is supported; anything else, including a composition that is neither CN nor
            // CA, skips just this channel.
            if (type != BlockType('C', 'A') || GetBlockLink(*block, 0) != 0 || GetBlockData(*block)[ca::kArrayType] != 0
                || GetBlockData(*block)[ca::kStorage] != 0 || !ElementCountAllowed(*block, elementCount)) {
                LogMessage(kImportLog, L"CNBLOCK @ 0x%llX was skipped due to an unsupported array type",
                           static_cast<unsigned long long>(at));
                at = next;
                continue;
            }
            caBlock = std::move(block);
            array = std::make_shared<CArrayChannel>(state, GetChannelName(group, nameLink), cnBlock);
        }

        std::shared_ptr<CMdf4Block> ccBlock;
        bool accepted = true;
        if (const std::uint64_t conversion = GetBlockLink(cn, cn::kLinkConversion)) {
            ccBlock = NewBlock();
            // An unreadable or undersized conversion block fails the group, while a readable but
            // unaccepted one only skips this channel.
            if (m_file.ReadBlock(conversion, *ccBlock) != Ok || !HasShape(*ccBlock, cc::kMinLinks, cc::kMinData)) {
                LogDamage(SourceLocation::current(), L"%hs(%i): Failed to read CCBLOCK @ 0x%llX", conversion);
                return false;
            }
            const std::uint8_t* cc = GetBlockData(*ccBlock);
            const std::uint8_t ccType = cc[cc::kType];
            const std::uint16_t values = ReadU16(cc + cc::kValueCount);
            // Only three pairings of conversion type and value count are accepted: 0 with 0
            // values, 1 with 2 and 2 with 6.
            accepted = (ccType == 0 && values == 0) || (ccType == 1 && values == 2) || (ccType == 2 && values == 6);
        }
        std::shared_ptr<SDataConverter> decoder;
        if (accepted)
            decoder = CreateDataConverter(cn, ccBlock.get());
        // A channel without a decoder is logged as skipped but does not mark the scan as damaged.
        if (!decoder) {
            LogSkipped(at, false);
            at = next;
            continue;
        }

        // Only the first channel with sync type 1 and channel type 2 or 3 can become master; once
        // group.master is set, later ones match neither class and are dropped without a log entry.
        const bool isMaster = !group.master && syncType == 1 && (channelType == 2 || channelType == 3);
        const bool isData = !isMaster && syncType != 4 && (channelType == 0 || channelType == 6);
        if (isMaster || isData) {
            // The master channel gets an empty name, and only data channels are named from their
            // text block.
            auto channel = std::make_shared<CChannelInfo>(state, isMaster ? std::wstring() : GetChannelName(group, nameLink),
                                                          cnBlock, ccBlock, decoder);
            channel->SetByteOffset(ReadU32(data + cn::kByteOffset));
            channel->SetInvalidationBit(ReadU32(data + cn::kInvalidationBit));
            // A master whose field does not fit the record is not taken and falls through to the
            // skip branch below.
            if (isMaster && channel->GetBytesNeeded() <= recordBytes) {
                group.master = channel;
            } else if (isData && array) {
                // For an array the CN describes element 0, which AddArrayElements copies once per
                // element; if any element fails, no elements are added and the array is skipped.
                if (!AddArrayElements(*array, *caBlock, *channel, elementCount, recordBytes))
                    LogSkipped(at, true);
                else
                    parent.AddChild(array);
            } else if (isData && channel->GetBytesNeeded() <= recordBytes) {
                parent.AddChild(channel);
                ++m_channelCount;
            } else {
                // The field lies outside the group's record.
                LogSkipped(at, true);
            }
        }
        at = next;
    }
    return true;
}

// Multiplies the dimension sizes into count, each cut to 32 bits, and checks with a division so
// the product cannot overflow. Example with allowed 10 and sizes 3 and 4: count becomes 3, then 3
// > 10 / 4 = 2, so the result is false. A zero size in any dimension sets count to 1 and accepts
// at once.
bool InterpretedSignalImport::ElementCountAllowed(const CMdf4Block& ca, std::uint64_t& count) const
{
    const std::uint8_t* data = GetBlockData(ca);
    const std::uint16_t dimensions = ReadU16(data + ca::kDimensions);
    const std::uint64_t allowed =
        std::min<std::uint64_t>(kMaxArrayElements, kNoLimit - static_cast<std::uint32_t>(m_channelCount));
    count = 1;
    for (std::uint16_t d = 0; d < dimensions; ++d) {
        const std::uint32_t size = static_cast<std::uint32_t>(ReadU64(data + ca::kSizes + 8ull * d));
        if (size == 0) {
            count = 1;
            return true;
        }
        if (count > allowed / size)
            return false;
        count *= size;
    }
    return count <= allowed;
}

// Makes one copy of first per element, naming it by its index suffix and moving its byte offset
// and invalidation bit by the element's linear position times the CA's bases. All elements are
// built before any is added, so one element outside the record leaves the array empty and
// m_channelCount unchanged.
bool InterpretedSignalImport::AddArrayElements(CArrayChannel& array, const CMdf4Block& caBlock,
                                               const CChannelInfo& first, std::uint64_t elementCount,
                                               std::uint32_t recordBytes)
{
    const std::uint8_t* ca = GetBlockData(caBlock);
    const std::uint16_t dimensions = ReadU16(ca + ca::kDimensions);
    const bool inverse = ReadU32(ca + ca::kFlags) & ca::kFlagInverseLayout;
    const auto byteBase = static_cast<std::int32_t>(ReadU32(ca + ca::kByteOffsetBase));
    const std::uint32_t bitBase = ReadU32(ca + ca::kInvalidationBitBase);
    std::vector<std::uint32_t> sizes(dimensions);
    bool empty = false;
    for (std::uint16_t d = 0; d < dimensions; ++d) {
        sizes[d] = static_cast<std::uint32_t>(ReadU64(ca + ca::kSizes + 8ull * d));
        empty = empty || sizes[d] == 0;
    }
    std::vector<std::shared_ptr<CChannelInfo>> elements;
    std::vector<std::uint32_t> index(dimensions, 0);
    for (std::uint64_t n = 0; n < elementCount; ++n) {
        std::uint64_t linear = 0;
        std::wstring suffix;
        for (std::uint16_t d = 0; d < dimensions; ++d) {
            suffix += L"[" + std::to_wstring(index[d]) + L"]";
            const std::size_t k = inverse ? dimensions - 1u - d : d;
            // Suffixes always follow dimension order, while the inverse-layout flag reverses the
            // order used for the linear position. Example with sizes {2,3} and index {1,0}: normal
            // gives 1*3+0 = 3, and inverse gives (0)*2+1 = 1.
            linear = linear * sizes[k] + index[k];
        }
        // byteBase is signed, so elements may lie below element 0. Example: an offset of 8, base 4
        // and linear 3 give 20; a result below 0 or above 32 bits rejects the array.
        const std::int64_t offset = static_cast<std::int64_t>(first.GetByteOffset())
                                    + static_cast<std::int64_t>(linear) * byteBase;
        auto element = std::make_shared<CChannelInfo>(first);
        element->SetIndexSuffix(suffix);
        element->SetByteOffset(static_cast<std::uint32_t>(offset));
        element->SetInvalidationBit(static_cast<std::uint32_t>(first.GetInvalidationBit() + linear * bitBase));
        if (offset < 0 || offset > 0xFFFFFFFFll || element->GetBytesNeeded() > recordBytes)
            return false;
        elements.push_back(std::move(element));
        // With a zero-sized dimension elementCount is 1, so exactly one element with all-zero
        // indices is made.
        if (empty)
            continue;
        // Steps the index like an odometer, with the last dimension fastest, carrying into earlier
        // dimensions when one wraps to 0.
        for (std::size_t d = dimensions; d-- > 0;) {
            if (++index[d] < sizes[d])
                break;
            index[d] = 0;
        }
    }
    for (auto& element : elements)
        array.AddChild(std::move(element));
    m_channelCount += static_cast<std::int32_t>(elements.size());
    return true;
}

void InterpretedSignalImport::LogSkipped(std::uint64_t cn, bool damaged)
{
    // This call can raise the damage flag but never clears it.
    m_scanDamaged = m_scanDamaged || damaged;
    LogMessage(kImportLog, L"CNBLOCK @ 0x%llX was skipped due to an unsupported type or conversion",
               static_cast<unsigned long long>(cn));
}

std::wstring InterpretedSignalImport::ReadText(std::uint64_t offset, std::size_t limit)
{
    CMdf4Block block;
    // A null or unreadable offset gives an empty string; otherwise the text is cut to limit by
    // BoundOutsideText.
    if (offset == 0 || m_file.ReadBlock(offset, block) != Ok)
        return {};
    return BoundOutsideText(GetBlockText(block), limit, L"MDF4 name");
}

// Keeps only the part after the last separator (the CG's path separator, or '.' when that is 0).
// Example: "a.b.c" gives "c", while "a.b.$MASK" keeps the segment before it and gives "b.$MASK".
std::wstring InterpretedSignalImport::GetChannelName(const ChannelGroupNode& group, std::uint64_t textOffset)
{
    const std::wstring text = ReadText(textOffset, kMaxNameLength);
    const std::uint16_t separatorCode = ReadU16(GetBlockData(*group.GetBlock()) + cg::kPathSeparator);
    const wchar_t separator = separatorCode ? static_cast<wchar_t>(separatorCode) : L'.';
    const std::size_t last = text.rfind(separator);
    if (last == std::wstring::npos)
        return text;
    std::wstring name = text.substr(last + 1);
    if (name != L"$MASK")
        return name;
    const std::wstring rest = text.substr(0, last);
    const std::size_t before = rest.rfind(separator);
    return (before == std::wstring::npos ? rest : rest.substr(before + 1)) + separator + L"$MASK";
}

std::wstring InterpretedSignalImport::GetSourceName(const CMdf4Block& cn)
{
    CMdf4Block si;
    const std::uint64_t link = GetBlockLink(cn, cn::kLinkSource);
    // Falls back to "device" when there is no SI link, the SI block fails to read, or both of its
    // texts are empty; the path text is preferred over the name.
    if (link == 0 || m_file.ReadBlock(link, si) != Ok)
        return L"device";
    const std::uint64_t path = GetBlockLink(si, si::kLinkPath);
    const std::wstring name = ReadText(path ? path : GetBlockLink(si, si::kLinkName), kMaxNameLength);
    return name.empty() ? L"device" : name;
}

// Adds each top-level child of the group to a root folder named by the child's source, and to a
// subfolder named by the acquisition name when that name is not empty. Folders are found by name
// first, so groups with the same source and acquisition share them.
void InterpretedSignalImport::BuildFolders(ChannelGroupNode& group, const std::wstring& acquisitionName,
                                           std::uint8_t state)
{
    for (const CNamespaceNode::Ptr& child : group.GetChildren()) {
        auto* node = static_cast<CInterpretedNamespaceNode*>(child.get());
        const std::wstring sourceName = node->GetBlock() ? GetSourceName(*node->GetBlock()) : L"device";
        CLogicalFolder::FolderPtr folder = m_root->FindFolder(sourceName);
        if (!folder) {
            folder = std::make_shared<CLogicalFolder>(state, sourceName);
            m_root->AddFolder(folder);
        }
        if (!acquisitionName.empty()) {
            CLogicalFolder::FolderPtr sub = folder->FindFolder(acquisitionName);
            if (!sub) {
                sub = std::make_shared<CLogicalFolder>(state, acquisitionName);
                folder->AddFolder(sub);
            }
            folder = sub;
        }
        // A structure node drops its CN block only after its source name has been read from that
        // block.
        if (dynamic_cast<CStructuredChannel*>(node))
            node->DropBlock();
        folder->AddChild(child);
    }
}

} // namespace MDF4
