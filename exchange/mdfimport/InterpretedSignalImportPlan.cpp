// The plan half of InterpretedSignalImport: which checked channels become
// which signals, with their ".$MASK" companions, and the marks of signals
// that exist already.

#include "exchange/mdfimport/InterpretedSignalImport.h"

#include "dm/SignalRef.h"
#include "dm/SourceRef.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "exchange/mdfimport/Mdf4Layout.h"

#include <algorithm>

namespace MDF4 {

namespace {

const std::wstring kMask = L".$MASK";

// The separator joins path components into signal names; a zero code in the CG block falls back to
// '.'.
wchar_t PathSeparator(const CMdf4Block& cg)
{
    const std::uint16_t code = ReadU16(GetBlockData(cg) + cg::kPathSeparator);
    return code ? static_cast<wchar_t>(code) : L'.';
}

std::shared_ptr<CChannelInfo> AsChannel(const CNamespaceNode::Ptr& node)
{
    return std::dynamic_pointer_cast<CChannelInfo>(node);
}

} // namespace

InterpretedSignalImport::InterpretedSignalImport(Mdf4File& file, CMdfImportFilter* filter)
    : m_file(file), m_root(std::make_shared<CLogicalFolder>(2, std::wstring())), m_filter(filter)
{
}

InterpretedSignalImport::~InterpretedSignalImport() = default;

// Runs once per import: false, whether because the marking is done already or because there is no
// source, lets ImportStep go on to its next phase. Each existing signal's name is handed to
// SelectPath on the tree.
bool InterpretedSignalImport::MarkExistingSignals(DM::SourceRef* source)
{
    if (m_marksDone || !source)
        return false;
    for (std::uint32_t slot = 0; slot < source->GetSignalSlotCount(); ++slot) {
        if (DM::SignalRef* signal = source->GetSignal(slot))
            m_root->SelectPath(signal->GetName(), true);
    }
    m_marksDone = true;
    return true;
}

void InterpretedSignalImport::ResetExistingMarks()
{
    m_marksDone = false;
    // Clearing the flag lets the next import mark existing signals again.
    m_root->ClearPresent(0);
}

bool InterpretedSignalImport::BuildImportPlan()
{
    // True only on the call that builds the plan; ImportStep takes false as its signal to go on to
    // the import.
    if (m_planBuilt)
        return false;
    m_cgMap.clear();
    bool full = false;
    for (const auto& scanned : m_dataGroups) {
        auto entry = std::make_unique<PlanEntry>();
        entry->dg = scanned->dg;
        entry->remoteMaster = scanned->remoteMaster;
        bool anyChannel = false;
        for (const auto& node : scanned->groups) {
            PlanGroup group;
            group.cg = node->GetBlock();
            // The record layout is read once here, so the record loop does not re-read the CG
            // block.
            const std::uint8_t* cg = GetBlockData(*group.cg);
            group.dataBytes = ReadU32(cg + cg::kDataBytes);
            group.invalidationBytes = ReadU32(cg + cg::kInvalidationBytes);
            group.vlsd = ReadU16(cg + cg::kFlags) & cg::kFlagVlsd;
            if (node->master)
                group.master = std::make_shared<CChannelInfoEx>(*node->master, std::wstring());
            group.sharesTime = node->sharesTime;
            // Once the slots are used up, the remaining groups still enter the plan with their
            // layouts but without entries.
            if (!full)
                CollectSelectedChannels(group, *node, nullptr, std::wstring(), PathSeparator(*group.cg), full);
            // bytesRead is the largest need among the master and the entries: a master needing 8
            // bytes and a channel needing 12 give 12.
            if (group.master)
                group.bytesRead = group.master->GetBytesNeeded();
            for (const auto& channel : group.entries)
                group.bytesRead = std::max(group.bytesRead, channel->GetBytesNeeded());
            anyChannel = anyChannel || !group.entries.empty();
            entry->groups.push_back(std::move(group));
        }
        // Data groups without any checked channel are left out, so plan indices count only data
        // groups that have entries.
        if (anyChannel)
            m_plan.push_back(std::move(entry));
    }
    m_planBuilt = true;
    return true;
}

void InterpretedSignalImport::CollectSelectedChannels(PlanGroup& group, const CNamespaceNode& container,
                                                      const CNamespaceNode* parent, const std::wstring& prefix,
                                                      wchar_t separator, bool& full)
{
    for (const CNamespaceNode::Ptr& child : container.GetChildren()) {
        if (full)
            return;
        if (const auto channel = AsChannel(child)) {
            // Only channels in committed state 1 that are not hidden become signals.
            if (channel->GetCommittedState() != 1 || channel->IsHidden())
                continue;
            // The count runs across all groups of all data groups; mask companions are not
            // counted.
            if (m_plannedCount >= kSignalSlots) {
                if (m_filter)
                    m_filter->AddSignalLimitWarning();
                // Nothing more fits one data source.
                full = true;
                return;
            }
            auto entry = std::make_shared<CChannelInfoEx>(*channel, prefix + channel->GetName());
            // The companion is placed before its channel, so in each record its flag is decoded
            // before the channel reads it; the group then stops sharing one time base.
            if (const auto companion = FindMaskCompanion(*channel, container, parent)) {
                auto mask = std::make_shared<CChannelInfoEx>(*companion, std::wstring());
                group.entries.push_back(mask);
                entry->SetMaskCompanion(mask);
                group.sharesTime = false;
            }
            group.entries.push_back(entry);
            ++m_plannedCount;
        } else if (child->GetCommittedState() != 0) {
            const std::wstring next = child->IsPathComponent() ? prefix + child->GetName() + separator : prefix;
            CollectSelectedChannels(group, *child, &container, next, separator, full);
        }
    }
}

std::shared_ptr<CChannelInfo> InterpretedSignalImport::FindMaskCompanion(const CChannelInfo& channel,
                                                                          const CNamespaceNode& container,
                                                                          const CNamespaceNode* parent) const
{
    // For an array element, the companion lies beside the array in its parent as "<array>.$MASK".
    // It is either a single channel for every element, or an array whose element with the same
    // index suffix is used.
    if (dynamic_cast<const CArrayChannel*>(&container)) {
        if (!parent)
            return nullptr;
        const CNamespaceNode::Ptr found = parent->FindChild(container.GetName() + kMask);
        if (!found)
            return nullptr;
        if (!dynamic_cast<const CArrayChannel*>(found.get()))
            return AsChannel(found);
        return AsChannel(found->FindChild(container.GetName() + kMask + channel.GetIndexSuffix()));
    }
    // A plain channel's companion is a sibling named "<channel>.$MASK".
    return AsChannel(container.FindChild(channel.GetName() + kMask));
}

void InterpretedSignalImport::ClearImportPlan()
{
    // Resetting the count and the flag lets BuildImportPlan build again.
    m_plan.clear();
    m_plannedCount = 0;
    m_planBuilt = false;
}

} // namespace MDF4
