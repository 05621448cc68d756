/*
 * Owns a document's flags in one time-ordered multiset and keeps the cursor slots, a lazily
 * rebuilt group-by-name index and chain band levels in step with it. A flag leaves the set and its
 * group before its time changes and goes back afterwards. All changes belong to the thread that
 * made the list; callers read GetLevelCount before a batch and pass it to NotifyFlagsChanged.
 */
#include "kelvora-app/flags/CFlagList.h"

#include "core/ThreadControl.h"

#include <algorithm>
#include <cassert>
#include <set>
#include <vector>

CFlagList::~CFlagList()
{
    // Several flags share a group, so the groups are collected during the walk and deleted after
    // every flag is gone.
    std::set<CFlagGroup*> groups;
    for (CFlag* flag : m_flags) {
        if (flag->GetGroup() != nullptr)
            groups.insert(flag->GetGroup());
        delete flag;
    }
    for (CFlagGroup* group : groups)
        delete group;
}

FlagSet::iterator CFlagList::Find(const CFlag* flag) const
{
    auto& flags = const_cast<FlagSet&>(m_flags);
    auto [it, end] = flags.equal_range(const_cast<CFlag*>(flag));
    // Equal times form one range, so the exact pointer is looked for inside it; a flag not in the
    // list answers end().
    while (it != end && *it != flag)
        ++it;
    return it != end ? it : flags.end();
}

CFlagList::CFlagList() : m_ownerThread(GetCurrentThreadId()) {}

void CFlagList::AssertOwnerThread() const
{
    assert(GetCurrentThreadId() == m_ownerThread);
}

// Takes ownership: a refused flag is deleted, together with a group it empties, and false is
// answered. A second red or blue cursor is refused, and so is a flag past kMaxFlags plus the
// cursors present; with both cursors in, the set may hold kMaxFlags + 2.
bool CFlagList::AddFlag(CFlag* flag)
{
    AssertOwnerThread();
    const std::wstring name = flag->GetName();
    const bool red = name == kRedCursorName;
    const bool blue = name == kBlueCursorName;
    if ((red && m_redCursor != nullptr) || (blue && m_blueCursor != nullptr)) {
        // A refused flag must not stay behind as a member of its group.
        flag->LeaveGroup(true);
        delete flag;
        return false;
    }
    m_flags.insert(flag);
    if (flag->GetGroup() != nullptr)
        ForgetGroupIndex();
    if (red) {
        m_redCursor = flag;
        return true;
    }
    if (blue) {
        m_blueCursor = flag;
        return true;
    }
    const std::size_t cursors = (m_redCursor != nullptr ? 1 : 0) + (m_blueCursor != nullptr ? 1 : 0);
    if (m_flags.size() <= kMaxFlags + cursors)
        return true;
    RemoveFlag(flag);
    delete flag;
    return false;
}

// Answers false only when the flag is refused; a group name joins the first group of that name, or
// else a new group that takes the name and description.
bool CFlagList::AddFlag(const std::wstring& name, std::int64_t time, COLORREF colour, bool visible,
                        const std::wstring& description, FlagKind kind, std::int64_t diff,
                        const std::wstring& groupName, const std::wstring& groupDescription, bool transient,
                        bool rightOpen)
{
    auto* flag = new CFlag(name, time, colour, kind, visible, description);
    flag->SetDiff(diff);
    flag->SetTransient(transient);
    flag->SetRightOpen(rightOpen);
    if (!AddFlag(flag))
        return false;
    if (groupName.empty())
        return true;
    if (CFlagGroup* group = FindGroup(groupName)) {
        flag->JoinGroup(group);
        // The whole group takes the new flag's visibility.
        group->SetVisible(visible);
        KeepGroupIndex(group, groupName, false);
        return true;
    }
    auto* group = new CFlagGroup;
    flag->JoinGroup(group);
    group->SetName(groupName);
    group->SetDescription(groupDescription);
    KeepGroupIndex(group, groupName, true);
    return true;
}

// Hands the flag back undeleted, or null when it is not in the list. With formerGroup the group is
// reported and kept even when empty, so it can be rejoined; without it, an emptied group is
// deleted.
CFlag* CFlagList::RemoveFlag(CFlag* flag, CFlagGroup** formerGroup)
{
    AssertOwnerThread();
    if (formerGroup != nullptr)
        *formerGroup = nullptr;
    const auto it = Find(flag);
    if (it == m_flags.end())
        return nullptr;
    if (flag == m_redCursor)
        m_redCursor = nullptr;
    if (flag == m_blueCursor)
        m_blueCursor = nullptr;
    m_flags.erase(it);
    if (CFlagGroup* group = flag->GetGroup()) {
        ForgetGroupIndex();
        // Read before leaving, since afterwards the flag bounds nothing; only a chain's ends
        // change its band's span.
        const bool bordering = flag->IsFirstInGroup() || flag->IsLastInGroup();
        if (formerGroup != nullptr)
            *formerGroup = group;
        flag->LeaveGroup(formerGroup == nullptr);
        if (flag->GetKind() == FlagKind::TimeMeasurement && bordering)
            UpdateChainLevels();
    }
    return flag;
}

bool CFlagList::DeleteFlag(CFlag* flag)
{
    if (RemoveFlag(flag) == nullptr)
        return false;
    delete flag;
    return true;
}

void CFlagList::MoveFlag(CFlag* flag, std::int64_t time)
{
    AssertOwnerThread();
    // Read first because RemoveFlag clears the cursor slots.
    const bool red = flag == m_redCursor;
    const bool blue = flag == m_blueCursor;
    CFlagGroup* group = nullptr;
    if (RemoveFlag(flag, &group) == nullptr)
        return;
    flag->SetTime(time);
    // The flag was in the list, so it goes back in without the checks of
    // AddFlag, under the cursor role it had.
    m_flags.insert(flag);
    if (red)
        m_redCursor = flag;
    if (blue)
        m_blueCursor = flag;
    // A grouped flag rejoins the group that RemoveFlag kept alive; the bands are recomputed when
    // the flag now bounds its chain.
    if (group == nullptr)
        return;
    flag->JoinGroup(group);
    if (flag->GetKind() == FlagKind::TimeMeasurement && (flag->IsFirstInGroup() || flag->IsLastInGroup()))
        UpdateChainLevels();
}

// Two passes: matching flags all come out before any goes back, so a flag moved forward is not met
// again by the walk and shifted twice.
void CFlagList::ShiftSignalFlags(const CSignal* signal, std::int64_t offset)
{
    AssertOwnerThread();
    struct Shifted {
        CFlag* flag;
        CFlagGroup* group;
    };
    std::vector<Shifted> shifted;
    for (auto it = m_flags.begin(); it != m_flags.end();) {
        CFlag* flag = *it;
        if (flag->GetKind() != FlagKind::BinaryMeasurement || flag->GetSignal() != signal) {
            ++it;
            continue;
        }
        it = m_flags.erase(it);
        // The group orders its members by time too: take the flag out of it
        // while its time changes.
        CFlagGroup* group = flag->GetGroup();
        flag->LeaveGroup(false);
        flag->SetTime(flag->GetTime() + offset);
        shifted.push_back({flag, group});
    }
    for (const Shifted& entry : shifted) {
        m_flags.insert(entry.flag);
        entry.flag->JoinGroup(entry.group);
    }
}

// Other names match the earliest flag whose shown name is equal, so an unnamed dimension is found
// by its default text.
CFlag* CFlagList::FindFlag(const std::wstring& name) const
{
    if (name == kRedCursorName)
        return m_redCursor;
    if (name == kBlueCursorName)
        return m_blueCursor;
    for (CFlag* flag : m_flags) {
        if (flag->GetName() == name)
            return flag;
    }
    return nullptr;
}

CFlag* CFlagList::FindFlagAt(std::int64_t time, const CSignal* signal) const
{
    // Only the run of flags at exactly this time is scanned; a null signal matches a flag tied to
    // no signal.
    for (auto it = LowerBound(time); it != m_flags.end() && (*it)->GetTime() == time; ++it) {
        if ((*it)->GetSignal() == signal)
            return *it;
    }
    return nullptr;
}

CFlag* CFlagList::FindSignalFlag(const CSignal* signal) const
{
    for (CFlag* flag : m_flags) {
        if (flag->GetSignal() == signal)
            return flag;
    }
    return nullptr;
}

CFlagList::const_iterator CFlagList::LowerBound(std::int64_t time) const
{
    // The comparator reads only the time, so a bare flag serves as the search key.
    CFlag probe;
    probe.SetTime(time);
    return m_flags.lower_bound(&probe);
}

CFlagGroup* CFlagList::FindGroup(const std::wstring& name) const
{
    if (!IsGroupIndexCurrent())
        RebuildGroupIndex();
    const auto found = m_groupsByName.find(name);
    return found != m_groupsByName.end() ? found->second : nullptr;
}

bool CFlagList::IsGroupIndexCurrent() const
{
    // The count is shared by every group of every list, so a change anywhere marks this index
    // stale.
    return m_groupIndexValid && m_groupIndexChangeCount == CFlagGroup::GetChangeCount();
}

void CFlagList::RebuildGroupIndex() const
{
    m_groupsByName.clear();
    // A group's members mostly follow one another in time, and a name can be
    // costly to make (a chain's text), so each run of one group is asked once.
    const CFlagGroup* asked = nullptr;
    for (CFlag* flag : m_flags) {
        CFlagGroup* group = flag->GetGroup();
        if (group == nullptr || group == asked)
            continue;
        // The walk is in time order: the first group of a name stays.
        m_groupsByName.try_emplace(group->GetName(), group);
        asked = group;
    }
    m_groupIndexValid = true;
    m_groupIndexChangeCount = CFlagGroup::GetChangeCount();
}

void CFlagList::KeepGroupIndex(CFlagGroup* group, const std::wstring& groupName, bool made)
{
    // Groups change on the list's thread only, so every change counted since
    // FindGroup made the index current is this one. A found group only grew
    // (it stays the first of its name); a group made for a name no group had
    // is the first of its own. Anything else is left to the next rebuild.
    const std::wstring name = group->GetName();
    bool kept = false;
    if (made)
        kept = m_groupsByName.try_emplace(name, group).second;
    else
        kept = name == groupName;
    if (kept)
        m_groupIndexChangeCount = CFlagGroup::GetChangeCount();
    else
        ForgetGroupIndex();
}

// Walks the visible grouped time-measurement flags in time order. An opening chain takes the
// lowest level freed by an ended chain, otherwise the number of open chains; m_levelCount keeps
// the peak. Example: chains over 0–10, 5–20 and 15–30 get levels 1, 2 and 1, and the count is 2.
void CFlagList::UpdateChainLevels()
{
    AssertOwnerThread();
    m_levelCount = 0;
    std::set<int> released;
    int open = 0;
    for (CFlag* flag : m_flags) {
        CFlagGroup* group = flag->GetGroup();
        if (flag->GetKind() != FlagKind::TimeMeasurement || !flag->IsVisible() || group == nullptr)
            continue;
        // A one-point chain is first and last at once, so it takes a level and frees it on the
        // same flag.
        if (flag->IsFirstInGroup()) {
            ++open;
            if (!released.empty()) {
                group->SetLevel(*released.begin());
                released.erase(released.begin());
            } else {
                group->SetLevel(open);
            }
        }
        m_levelCount = std::max(m_levelCount, open);
        if (flag->IsLastInGroup()) {
            released.insert(group->GetLevel());
            --open;
        }
    }
}

// Leaves other empty. Cursors whose slot is already taken are deleted, with any group they empty;
// the rest go through AddFlag, which may still refuse them.
void CFlagList::TakeFlags(CFlagList& other)
{
    AssertOwnerThread();
    const std::vector<CFlag*> incoming(other.m_flags.begin(), other.m_flags.end());
    other.m_flags.clear();
    other.ForgetGroupIndex();
    other.m_redCursor = nullptr;
    other.m_blueCursor = nullptr;
    other.m_levelCount = 0;
    for (CFlag* flag : incoming) {
        const std::wstring& name = flag->GetStoredName();
        if ((name == kRedCursorName && m_redCursor != nullptr) || (name == kBlueCursorName && m_blueCursor != nullptr)) {
            flag->LeaveGroup(true);
            delete flag;
            continue;
        }
        AddFlag(flag);
    }
    // Chains that came in need their bands.
    UpdateChainLevels();
}

int CFlagList::GetChangeHint(int levelsBefore, int levelsAfter)
{
    // Example: 2 levels before and 3 after answers kHintFullRefresh, because the band layout
    // changed.
    return levelsBefore == levelsAfter ? kHintFlagsChanged : kHintFullRefresh;
}

void CFlagList::NotifyFlagsChanged(int levelsBefore) const
{
    // Without a listener nothing is sent.
    if (m_listener != nullptr)
        m_listener->OnFlagsChanged(GetChangeHint(levelsBefore, m_levelCount));
}
