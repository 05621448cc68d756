/*
 * Builds and maintains the signal tree behind the Signals list. BuildSignalTree reads each
 * document signal once and places it under an optional data-source group and a group path, using
 * GetOrCreateGroup for the groups. It hands the cut name and symbol texts to AddSignal, which
 * places the item and its texts in the arena, and FinishBuild then records the shortening rules
 * and marks the build done. Groups are found by their tab-separated key in m_groups and, with
 * data-source groups, also by the key without its source part. Any item added or group renamed
 * after FinishBuild makes IsCurrentFor false, so the next refresh builds a new tree.
 */
#include "kelvora-app/toolboxes/signallist/CSignalListCtrlContext.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// Every signal below the group, depth first, children in order.
template <typename Visit>
void ForEachSignal(const CSignalGroupItem& group, const Visit& visit)
{
    // A subgroup's signals are all visited before the next child of this group.
    for (const auto& child : group.GetChildren()) {
        if (child->IsSignal())
            visit(static_cast<CSignalItem&>(*child));
        else
            ForEachSignal(static_cast<const CSignalGroupItem&>(*child), visit);
    }
}

// Appends every group below the given one, each before its own subgroups; the given group itself
// is not added, which is why RenameGroup seeds the vector with it.
void CollectGroups(CSignalGroupItem& group, std::vector<CSignalGroupItem*>& groups)
{
    for (const auto& child : group.GetChildren())
        if (!child->IsSignal()) {
            auto* subgroup = static_cast<CSignalGroupItem*>(child);
            groups.push_back(subgroup);
            CollectGroups(*subgroup, groups);
        }
}

// Key of a data-source group, at least two digits: index 3 gives "03" and 12 gives "12". This key
// is also the first tab-separated part of every group key below that source.
std::wstring SourceKey(std::int32_t index)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%02u", unsigned(index));
    return text;
}

// Arena bytes per signal item: the item and the usual length of its texts.
constexpr std::size_t kArenaBytesPerSignal = sizeof(CSignalItem) + 40 * sizeof(wchar_t);

} // namespace

// The arena starts with room for at least 16 signals, so 1000 signals reserve 1000 *
// kArenaBytesPerSignal bytes up front; the monotonic resource takes more from upstream when texts
// run longer. The root has level -1, so top-level groups get level 0.
CSignalListCtrlContext::CSignalListCtrlContext(const CSignalListCtrlSettings& settings, std::size_t signalCount)
    : m_settings(settings),
      m_arena(std::max<std::size_t>(signalCount, 16) * kArenaBytesPerSignal),
      m_root(nullptr, -1, std::wstring(), std::wstring(), true, &m_arena)
{
    // m_built gets one entry per AddSignal, so reserving the count avoids regrowth during the
    // build.
    m_built.reserve(signalCount);
}

// Exact key lookup; null when no group has the key.
CSignalGroupItem* CSignalListCtrlContext::FindGroup(const std::wstring& key) const
{
    const auto found = m_groups.find(key);
    return found != m_groups.end() ? found->second : nullptr;
}

// With data-source groups, several groups can share one sourceless key: the same path under
// different sources, or every data-source group with its empty key. The latest registration
// replaces the earlier one in m_groupsBySourcelessKey.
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
        // Erased only while the entry still points at this group, so unregistering one of several
        // groups with the same sourceless key keeps another group's entry.
        if (found != m_groupsBySourcelessKey.end() && found->second == group)
            m_groupsBySourcelessKey.erase(found);
    }
}

CSignalGroupItem* CSignalListCtrlContext::GetOrCreateGroup(const std::wstring& key, int expandLevel)
{
    if (CSignalGroupItem* group = FindGroup(key))
        return group;
    // The part after the last tab is the group's own name and the part before it the parent's key;
    // a key without a tab makes a top-level group under the root.
    const std::size_t tab = key.rfind(L'\t');
    CSignalGroupItem* parent = &m_root;
    std::wstring name = key;
    bool expanded = true;
    if (tab != std::wstring::npos) {
        // Ancestors made here get expandLevel -1, so they start collapsed unless top-level. With
        // expandLevel 1, creating "03\tA\tB" makes "03" expanded, "03\tA" (level 1) collapsed and
        // "03\tA\tB" (level 2) collapsed, while creating "03\tA" directly makes it expanded.
        parent = GetOrCreateGroup(key.substr(0, tab), -1);
        name = key.substr(tab + 1);
        expanded = parent->GetLevel() + 1 <= expandLevel;
    }
    // Stays false during the build because m_finished is not yet set; once the build is finished,
    // any new group marks the tree as changed.
    m_changed = m_finished;
    m_groupItems.push_back(
        std::make_unique<CSignalGroupItem>(parent, parent->GetLevel() + 1, std::move(name), key, expanded, &m_arena));
    CSignalGroupItem* added = m_groupItems.back().get();
    parent->AddChild(added);
    Register(added);
    return added;
}

CSignalItem* CSignalListCtrlContext::AddSignal(CSignalGroupItem& parent, CSignal* signal, std::uint64_t revision,
                                               std::wstring_view name, std::wstring_view symbol)
{
    // As with groups, a signal added after FinishBuild marks the tree changed.
    m_changed = m_finished;
    // The item with its texts right behind it.
    const std::size_t length = name.size() + symbol.size();
    // The texts are written right behind the item in the same block, which needs the item's size
    // to keep the following wchar_t aligned.
    static_assert(alignof(CSignalItem) >= alignof(wchar_t) && sizeof(CSignalItem) % alignof(wchar_t) == 0);
    // One arena block per signal, holding the name then the symbol with no terminator. Name
    // "Speed" and symbol "v" take sizeof(CSignalItem) + 6 wide characters, and the item gets the
    // 6-character view with 5 as the split between name and symbol.
    void* place = m_arena.allocate(sizeof(CSignalItem) + length * sizeof(wchar_t), alignof(CSignalItem));
    auto* texts = reinterpret_cast<wchar_t*>(static_cast<char*>(place) + sizeof(CSignalItem));
    std::copy(symbol.begin(), symbol.end(), std::copy(name.begin(), name.end(), texts));
    // Constructed only after the texts are copied, so the view it receives already points at its
    // final characters.
    auto* item = ::new (place)
        CSignalItem(&parent, parent.GetLevel() + 1, signal, std::wstring_view(texts, length), name.size());
    parent.AddChild(item);
    // Recorded in build order, which IsCurrentFor compares index by index against the document's
    // signal list.
    m_built.push_back(BuiltSignal{signal, revision});
    return item;
}

void CSignalListCtrlContext::FinishBuild(const SignalNameShortening& nameRule, const SignalNameShortening& symbolRule)
{
    // Stored so that IsCurrentFor can tell when the texts would now be cut differently.
    m_nameRule = nameRule;
    m_symbolRule = symbolRule;
    // Sorting the data-source groups is part of the build.
    m_root.ForgetSorting();
    // From here on, GetOrCreateGroup, AddSignal and RenameGroup set m_changed.
    m_finished = true;
    m_changed = false;
}

bool CSignalListCtrlContext::IsCurrentFor(const std::vector<CSignal*>& signals,
                                          const CSignalListCtrlSettings& settings) const
{
    // Cheapest checks first. A tree that was never finished, has changed since, or was built under
    // other settings or for another signal count is never reused.
    if (!m_finished || m_changed || !(settings == m_settings) || signals.size() != m_built.size())
        return false;
    const PresentationSettings& presentation = GetPresentationSettings();
    if (!(presentation.NameShortening == m_nameRule) || !(presentation.SymbolShortening == m_symbolRule))
        return false;
    // A sort after the build reorders children, so a new build would give a different order.
    if (m_root.WasSorted())
        return false;
    for (const auto& group : m_groupItems)
        if (group->WasSorted())
            return false;
    // Needs the same pointers in the same order, with each signal's text revision unchanged since
    // it was read; one signal whose revision has moved on forces a new build.
    for (std::size_t i = 0; i < signals.size(); ++i)
        if (signals[i] != m_built[i].signal || signals[i]->GetTextRevision() != m_built[i].revision)
            return false;
    return true;
}

void CSignalListCtrlContext::ResetStates(bool keepExpanded)
{
    // Groups are reset through m_groupItems, while signal items are reachable only by walking the
    // tree.
    m_root.ResetState(keepExpanded);
    for (const auto& group : m_groupItems)
        group->ResetState(keepExpanded);
    ForEachSignal(m_root, [](CSignalItem& item) { item.ResetState(); });
}

std::wstring CSignalListCtrlContext::StripSourceKey(const std::wstring& key) const
{
    if (!m_settings.IncludeSources)
        return key;
    // "03\tA\tB" gives "A\tB", and a data-source key "03" gives an empty text.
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
            // The other tree keeps one group per sourceless key, so when the same path exists
            // under several sources, all of them take the state of the group the other tree
            // registered last under that key.
            const auto it = other.m_groupsBySourcelessKey.find(StripSourceKey(key));
            found = it != other.m_groupsBySourcelessKey.end() ? it->second : nullptr;
        } else {
            // The other tree's keys have no source part, so this tree's key is stripped before the
            // exact lookup; it stays unchanged if this tree has no sources either.
            found = other.FindGroup(StripSourceKey(key));
        }
        // Groups with no counterpart keep the state they were made with.
        if (found != nullptr)
            group->SetExpanded(found->IsExpanded());
    }
}

void CSignalListCtrlContext::CopyTextWidthsFrom(const CSignalListCtrlContext& other)
{
    // Keyed by signal; emplace keeps the first item found for a signal, and items with neither
    // width measured are left out.
    std::unordered_map<const CSignal*, const CSignalItem*> measured;
    ForEachSignal(other.m_root, [&measured](const CSignalItem& item) {
        if (item.GetTextWidth(0) >= 0 || item.GetTextWidth(1) >= 0)
            measured.emplace(item.GetSignal(), &item);
    });
    // Skipped when the other tree measured nothing.
    if (!measured.empty())
        ForEachSignal(m_root, [&measured](CSignalItem& item) {
            const auto found = measured.find(item.GetSignal());
            if (found == measured.end())
                return;
            const CSignalItem& old = *found->second;
            // Each column is checked on its own, and a width is reused only for identical text,
            // since a different text can have another width.
            if (old.GetTextWidth(0) >= 0 && old.GetNameText() == item.GetNameText())
                item.SetTextWidth(0, old.GetTextWidth(0));
            if (old.GetTextWidth(1) >= 0 && old.GetSymbolText() == item.GetSymbolText())
                item.SetTextWidth(1, old.GetTextWidth(1));
        });
    // Groups match by full key and only their column 0 width is carried, again only when the name
    // is unchanged.
    for (const auto& [key, group] : m_groups) {
        const CSignalGroupItem* old = other.FindGroup(key);
        if (old != nullptr && old->GetTextWidth(0) >= 0 && old->GetName() == group->GetName())
            group->SetTextWidth(0, old->GetTextWidth(0));
    }
}

bool CSignalListCtrlContext::RenameGroup(const std::wstring& oldKey, const std::wstring& newKey)
{
    // Renaming to the same key succeeds without marking the tree changed.
    if (oldKey == newKey)
        return true;
    // Checked before the old key is looked up, so a taken new key fails even when the old key is
    // missing.
    if (FindGroup(newKey) != nullptr)
        return false;
    CSignalGroupItem* group = FindGroup(oldKey);
    if (group == nullptr)
        return false;
    m_changed = m_finished;
    // The renamed group first, then every group below it.
    std::vector<CSignalGroupItem*> moved{group};
    CollectGroups(*group, moved);
    // Every Unregister runs before SetNameAndKey, since it looks the group up by its current, old
    // key; all old keys leave the maps before any new key is registered.
    for (CSignalGroupItem* item : moved)
        Unregister(item);
    for (CSignalGroupItem* item : moved) {
        // The old key is a prefix of every moved key and is swapped for the new one: renaming
        // "03\tA" to "03\tB" turns "03\tA\tX" into "03\tB\tX".
        std::wstring key = newKey + item->GetKey().substr(oldKey.size());
        std::wstring name = item->GetName();
        // Only the renamed group takes the last part of the new key as its name; groups below keep
        // their names, since only their key prefix changes.
        if (item == group) {
            const std::size_t tab = key.rfind(L'\t');
            name = tab == std::wstring::npos ? key : key.substr(tab + 1);
        }
        item->SetNameAndKey(std::move(name), std::move(key));
    }
    for (CSignalGroupItem* item : moved)
        Register(item);
    // Each signal below gets its parent's new key, without the source part, as its group text:
    // under "03\tB\tX" its group becomes "B\tX".
    ForEachSignal(*group, [this](CSignalItem& signal) {
        signal.GetSignal()->SetGroup(StripSourceKey(signal.GetParent()->GetKey()));
    });
    return true;
}

void CSignalListCtrlContext::ApplyCheckStates(std::uint32_t flagBit)
{
    // Only signal items are set, each to Checked or Unchecked from the flag bit, never Mixed.
    ForEachSignal(m_root, [flagBit](CSignalItem& item) {
        item.SetCheckState(item.GetSignal()->TestStateFlags(flagBit) ? CSignalListCtrlItem::Checked
                                                                     : CSignalListCtrlItem::Unchecked);
    });
}

void CSignalListCtrlContext::StoreCheckStates(std::uint32_t flagBit)
{
    // The reverse of ApplyCheckStates: each signal's flag bit is set or cleared from its item's
    // check box.
    ForEachSignal(m_root, [flagBit](CSignalItem& item) { item.GetSignal()->SetStateFlags(item.IsChecked(), flagBit); });
}

std::shared_ptr<CSignalListCtrlContext> BuildSignalTree(CKelvoraDoc& document,
                                                        const CSignalListCtrlSettings& settings)
{
    const std::vector<CSignal*>& signals = document.GetSignals();
    // The arena is sized for the document's whole signal count up front.
    auto context = std::make_shared<CSignalListCtrlContext>(settings, signals.size());
    const PresentationSettings& presentation = GetPresentationSettings();
    // The data-source groups by source index, looked up once each.
    std::map<std::int32_t, std::pair<std::wstring, CSignalGroupItem*>> sourceGroups;
    // The groups by key, hashed: thousands of signals share a few hundred
    // groups, and the ordered lookup compares whole paths many times. The
    // keys are the groups' own, which stay put while the tree is built.
    std::unordered_map<std::wstring_view, CSignalGroupItem*> groups;
    // Each signal's texts land in the same strings, whose storage is reused.
    std::wstring name;
    std::wstring symbol;
    std::wstring groupText;
    std::wstring path;
    std::wstring sourceKey;
    std::wstring key;
    std::wstring lastKey;
    // lastKey and lastGroup cache the previous signal's group, so a run of signals in one group
    // skips the hash lookup; lastGroup is null until the first group is found.
    CSignalGroupItem* lastGroup = nullptr;
    for (CSignal* signal : signals) {
        // Taken before the texts: a change meanwhile leaves the tree out of date.
        const std::uint64_t revision = signal->GetTextRevision();
        signal->GetTexts(name, symbol, groupText);
        CSignalGroupItem* parent = &context->GetRoot();
        if (settings.IncludeSources) {
            const std::int32_t index = signal->GetDataSourceIndex();
            // operator[] adds an empty entry for a new index, and its null group marks the first
            // signal of that source; the group is made and given its data source only then.
            auto& [indexKey, group] = sourceGroups[index];
            if (group == nullptr) {
                indexKey = SourceKey(index);
                group = context->GetOrCreateGroup(indexKey, -1);
                group->SetDataSource(signal->GetDataSource());
            }
            // Used for the group key below. It stays empty for every signal when data-source
            // groups are off, since it is assigned only here.
            sourceKey = indexKey;
            parent = group;
        }
        if (settings.IncludeGroups) {
            settings.GetGroupPath(name, symbol, groupText, path);
            // Source "03" and path "A\tB" give "03\tA\tB"; no tab is added when either part is
            // empty.
            key = sourceKey;
            if (!sourceKey.empty() && !path.empty())
                key += L'\t';
            key += path;
            // The key is empty only without sources and without a path, and the signal then stays
            // under the root. With sources and no path, the key is the source key alone, which
            // finds the data-source group.
            if (!key.empty()) {
                // Signals of one group mostly follow each other.
                if (lastGroup == nullptr || key != lastKey) {
                    const auto found = groups.find(key);
                    if (found != groups.end()) {
                        lastGroup = found->second;
                    } else {
                        // With sources, expandLevel 1 lets a new group right below a data-source
                        // group start expanded. Without sources, 0 leaves every new nested group
                        // collapsed.
                        lastGroup = context->GetOrCreateGroup(key, settings.IncludeSources ? 1 : 0);
                        // The map key is a view into the group's own key, which keeps its storage
                        // because nothing renames groups during the build.
                        groups.emplace(lastGroup->GetKey(), lastGroup);
                    }
                    lastKey = key;
                }
                parent = lastGroup;
            }
        }
        // The texts are stored already cut by the current rules, the same rules that FinishBuild
        // records.
        context->AddSignal(*parent, signal, revision, CutSignalName(name, presentation.NameShortening),
                           CutSignalName(symbol, presentation.SymbolShortening));
    }
    if (settings.IncludeSources)
        context->GetRoot().SortChildren(false);
    context->FinishBuild(presentation.NameShortening, presentation.SymbolShortening);
    return context;
}
