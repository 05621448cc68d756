/*
 * Implements a single flag: its name rule, its visibility, and joining or leaving a group. A group
 * keeps its members sorted by time, so a member's time must stay fixed while it is in the group.
 */
#include "kelvora-app/flags/CFlag.h"

#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/flags/FlagTexts.h"

bool SFlagsByTime::operator()(const CFlag* a, const CFlag* b) const
{
    return a->GetTime() < b->GetTime();
}

// The kind is set in the initialiser list, before SetName, so the name rule already sees whether
// the flag is a dimension; an empty or blank name leaves m_name empty.
CFlag::CFlag(const std::wstring& name, std::int64_t time, COLORREF colour, FlagKind kind, bool visible,
             const std::wstring& description)
    : m_time(time), m_kind(kind), m_color(colour), m_visible(visible)
{
    SetName(name);
    SetDescription(description);
}

void CFlag::SetName(const std::wstring& name)
{
    // Only trailing white space goes, e.g. "Start  " becomes "Start".
    const std::wstring trimmed = TrimFlagName(name, false);
    if (trimmed.empty())
        return;
    if (IsDimension() && trimmed == GetDimensionText())
        m_name.clear();
    else
        m_name = trimmed;
}

void CFlag::SetVisible(bool visible)
{
    // The group writes every member's visibility, this flag's included.
    if (m_group != nullptr)
        m_group->SetVisible(visible);
    else
        m_visible = visible;
}

std::wstring CFlag::GetName() const
{
    if (m_name.empty() && IsDimension())
        return GetDimensionText();
    return m_name;
}

bool CFlag::IsCursor() const
{
    return m_name == kRedCursorName || m_name == kBlueCursorName;
}

bool CFlag::IsFirstInGroup() const
{
    return m_group != nullptr && m_group->GetFirst() == this;
}

bool CFlag::IsLastInGroup() const
{
    return m_group != nullptr && m_group->GetLast() == this;
}

void CFlag::JoinGroup(CFlagGroup* group)
{
    if (m_group != nullptr || group == nullptr)
        return;
    group->m_members.insert(this);
    m_group = group;
    CFlagGroup::NoteChange();
}

void CFlag::LeaveGroup(bool deleteIfEmpty)
{
    CFlagGroup* group = m_group;
    if (group == nullptr)
        return;
    // Flags with equal times share one range, so the exact pointer is searched inside it.
    auto [it, end] = group->m_members.equal_range(this);
    while (it != end && *it != this)
        ++it;
    if (it != end)
        group->m_members.erase(it);
    m_group = nullptr;
    CFlagGroup::NoteChange();
    // The group's destructor counts the change again, which makes any name index stale.
    if (deleteIfEmpty && group->IsEmpty())
        delete group;
}
