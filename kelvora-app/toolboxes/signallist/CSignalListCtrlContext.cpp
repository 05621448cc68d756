#include "kelvora-app/toolboxes/signallist/CSignalListCtrlContext.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "signals/CSignal.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

// Every signal below the group, depth first, children in order.
template <typename Visit>
void ForEachSignal(const CSignalGroupItem& group, const Visit& visit)
{
    for (const auto& child : group.GetChildren()) {
        if (child->IsSignal())
            visit(static_cast<CSignalItem&>(*child));
        else
            ForEachSignal(static_cast<const CSignalGroupItem&>(*child), visit);
    }
}

void CollectGroups(CSignalGroupItem& group, std::vector<CSignalGroupItem*>& groups)
{
    for (const auto& child : group.GetChildren())
        if (!child->IsSignal()) {
            auto* subgroup = static_cast<CSignalGroupItem*>(child.get());
            groups.push_back(subgroup);
            CollectGroups(*subgroup, groups);
        }
}

std::wstring SourceKey(std::int32_t index)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%02u", unsigned(index));
    return text;
}

} // namespace

CSignalListCtrlContext::CSignalListCtrlContext(const CSignalListCtrlSettings& settings)
    : m_settings(settings), m_root(nullptr, -1, std::wstring(), std::wstring(), true)
{
}

CSignalGroupItem* CSignalListCtrlContext::FindGroup(const std::wstring& key) const
{
    const auto found = m_groups.find(key);
    return found != m_groups.end() ? found->second : nullptr;
}

void CSignalListCtrlContext::Register(CSignalGroupItem* group)
{
    m_groups[group->GetKey()] = group;
    if (m_settings.IncludeSources)
        m_groupsBySourcelessKey[StripSourceKey(group->GetKey())] = group;
}

void CSignalListCtrlContext::Unregister(CSignalGroupItem* group)
{
    m_groups.erase(group->GetKey());
    if (m_settings.IncludeSources) {
        const auto found = m_groupsBySourcelessKey.find(StripSourceKey(group->GetKey()));
        if (found != m_groupsBySourcelessKey.end() && found->second == group)
            m_groupsBySourcelessKey.erase(found);
    }
}

CSignalGroupItem* CSignalListCtrlContext::GetOrCreateGroup(const std::wstring& key, int expandLevel)
{
    if (CSignalGroupItem* group = FindGroup(key))
        return group;
    const std::size_t tab = key.rfind(L'\t');
    CSignalGroupItem* parent = &m_root;
    std::wstring name = key;
    bool expanded = true;
    if (tab != std::wstring::npos) {
        parent = GetOrCreateGroup(key.substr(0, tab), -1);
        name = key.substr(tab + 1);
        expanded = parent->GetLevel() + 1 <= expandLevel;
    }
    auto group = std::make_unique<CSignalGroupItem>(parent, parent->GetLevel() + 1, std::move(name), key, expanded);
    auto* added = static_cast<CSignalGroupItem*>(parent->AddChild(std::move(group)));
    Register(added);
    return added;
}

std::wstring CSignalListCtrlContext::StripSourceKey(const std::wstring& key) const
{
    if (!m_settings.IncludeSources)
        return key;
    const std::size_t tab = key.find(L'\t');
    return tab == std::wstring::npos ? std::wstring() : key.substr(tab + 1);
}

void CSignalListCtrlContext::CopyExpandedFrom(const CSignalListCtrlContext& other)
{
    for (const auto& [key, group] : m_groups) {
        const CSignalGroupItem* found = nullptr;
        if (m_settings.IncludeSources && group->GetLevel() == 0) {
            // A data-source group follows the group of its own source; the
            // sourceless keys of all of them are the same empty text.
            if (other.m_settings.IncludeSources)
                found = other.FindGroup(key);
        } else if (other.m_settings.IncludeSources) {
            const auto it = other.m_groupsBySourcelessKey.find(StripSourceKey(key));
            found = it != other.m_groupsBySourcelessKey.end() ? it->second : nullptr;
        } else {
            found = other.FindGroup(StripSourceKey(key));
        }
        if (found != nullptr)
            group->SetExpanded(found->IsExpanded());
    }
}

bool CSignalListCtrlContext::RenameGroup(const std::wstring& oldKey, const std::wstring& newKey)
{
    if (oldKey == newKey)
        return true;
    if (FindGroup(newKey) != nullptr)
        return false;
    CSignalGroupItem* group = FindGroup(oldKey);
    if (group == nullptr)
        return false;
    std::vector<CSignalGroupItem*> moved{group};
    CollectGroups(*group, moved);
    for (CSignalGroupItem* item : moved)
        Unregister(item);
    for (CSignalGroupItem* item : moved) {
        std::wstring key = newKey + item->GetKey().substr(oldKey.size());
        std::wstring name = item->GetName();
        if (item == group) {
            const std::size_t tab = key.rfind(L'\t');
            name = tab == std::wstring::npos ? key : key.substr(tab + 1);
        }
        item->SetNameAndKey(std::move(name), std::move(key));
    }
    for (CSignalGroupItem* item : moved)
        Register(item);
    ForEachSignal(*group, [this](CSignalItem& signal) {
        signal.GetSignal()->SetGroup(StripSourceKey(signal.GetParent()->GetKey()));
    });
    return true;
}

void CSignalListCtrlContext::ApplyCheckStates(std::uint32_t flagBit)
{
    ForEachSignal(m_root, [flagBit](CSignalItem& item) {
        item.SetCheckState(item.GetSignal()->TestStateFlags(flagBit) ? CSignalListCtrlItem::Checked
                                                                     : CSignalListCtrlItem::Unchecked);
    });
}

void CSignalListCtrlContext::StoreCheckStates(std::uint32_t flagBit)
{
    ForEachSignal(m_root, [flagBit](CSignalItem& item) { item.GetSignal()->SetStateFlags(item.IsChecked(), flagBit); });
}

std::shared_ptr<CSignalListCtrlContext> BuildSignalTree(CKelvoraDoc& document,
                                                        const CSignalListCtrlSettings& settings)
{
    auto context = std::make_shared<CSignalListCtrlContext>(settings);
    // The data-source groups by source index, looked up once each.
    std::map<std::int32_t, std::pair<std::wstring, CSignalGroupItem*>> sourceGroups;
    // The groups by key, hashed: thousands of signals share a few hundred
    // groups, and the ordered lookup compares whole paths many times.
    std::unordered_map<std::wstring, CSignalGroupItem*> groups;
    std::wstring sourceKey;
    std::wstring key;
    for (CSignal* signal : document.GetSignals()) {
        CSignalGroupItem* parent = &context->GetRoot();
        if (settings.IncludeSources) {
            auto& [key, group] = sourceGroups[signal->GetDataSourceIndex()];
            if (group == nullptr) {
                key = SourceKey(signal->GetDataSourceIndex());
                group = context->GetOrCreateGroup(key, -1);
                group->SetDataSource(signal->GetDataSource());
            }
            sourceKey = key;
            parent = group;
        }
        if (settings.IncludeGroups) {
            const std::wstring path = settings.GetGroupPath(*signal);
            key = sourceKey;
            if (!sourceKey.empty() && !path.empty())
                key += L'\t';
            key += path;
            if (!key.empty()) {
                CSignalGroupItem*& group = groups[key];
                if (group == nullptr)
                    group = context->GetOrCreateGroup(key, settings.IncludeSources ? 1 : 0);
                parent = group;
            }
        }
        parent->AddChild(std::make_unique<CSignalItem>(parent, parent->GetLevel() + 1, signal));
    }
    if (settings.IncludeSources)
        context->GetRoot().SortChildren(false);
    return context;
}
