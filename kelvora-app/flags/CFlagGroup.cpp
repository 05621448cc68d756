/*
 * Implements a group whose state is read from its members: time, visibility and kind come from the
 * earliest member, colour and kind from all of them. A process-wide counter records every rename,
 * join, leave, dissolve and deletion, so that a flag list can tell whether its index of groups by
 * name still holds.
 */
#include "kelvora-app/flags/CFlagGroup.h"

#include "kelvora-app/flags/FlagTexts.h"

#include <atomic>

namespace {

// Relaxed ordering is enough because the count is only compared for equality by the thread that
// changes groups.
std::atomic<std::uint64_t> g_changes{0};

} // namespace

CFlagGroup::CFlagGroup()
{
    // The default names are loaded by the first group, before any comparison.
    GetChainDimensioningText();
    GetSignalDimensioningText();
}

CFlagGroup::~CFlagGroup()
{
    NoteChange();
}

std::uint64_t CFlagGroup::GetChangeCount()
{
    return g_changes.load(std::memory_order_relaxed);
}

void CFlagGroup::NoteChange()
{
    g_changes.fetch_add(1, std::memory_order_relaxed);
}

void CFlagGroup::SetName(const std::wstring& name)
{
    // Trims both ends, e.g. "  Run 1 " becomes "Run 1"; the change is counted before the
    // default-text check, even when the stored name turns out empty.
    const std::wstring trimmed = TrimFlagName(name, true);
    if (trimmed.empty())
        return;
    NoteChange();
    const FlagKind kind = GetKind();
    if ((kind == FlagKind::TimeMeasurement && trimmed == GetChainDimensioningText()) ||
        (kind == FlagKind::BinaryMeasurement && trimmed == GetSignalDimensioningText()))
        m_name.clear();
    else
        m_name = trimmed;
}

void CFlagGroup::SetColor(COLORREF colour)
{
    for (CFlag* member : m_members)
        member->SetColor(colour);
}

void CFlagGroup::SetVisible(bool visible)
{
    // Written directly: CFlag::SetVisible on a grouped member would call back into this method.
    for (CFlag* member : m_members)
        member->m_visible = visible;
}

std::wstring CFlagGroup::GetName() const
{
    if (m_name.empty()) {
        const FlagKind kind = GetKind();
        if (kind == FlagKind::TimeMeasurement)
            return GetChainDimensioningText();
        if (kind == FlagKind::BinaryMeasurement)
            return GetSignalDimensioningText();
    }
    return m_name;
}

std::int64_t CFlagGroup::GetTime() const
{
    const CFlag* first = GetFirst();
    // The first member is the earliest, so this is the group's start; an empty group answers 0.
    return first != nullptr ? first->GetTime() : 0;
}

COLORREF CFlagGroup::GetColor() const
{
    const CFlag* first = GetFirst();
    // kNoColor stands for no single colour: the group is empty, is a dimension, or has members of
    // different colours.
    if (first == nullptr || first->IsDimension() || HasMixedColors())
        return kNoColor;
    return first->GetColor();
}

bool CFlagGroup::IsVisible() const
{
    const CFlag* first = GetFirst();
    return first != nullptr && first->IsVisible();
}

FlagKind CFlagGroup::GetKind() const
{
    const CFlag* first = GetFirst();
    if (first == nullptr)
        return FlagKind::Empty;
    const FlagKind kind = first->GetKind();
    // A dimension kind is decided by the first member alone; other kinds must match on every
    // member, else Mixed.
    if (kind == FlagKind::BinaryMeasurement || kind == FlagKind::TimeMeasurement)
        return kind;
    for (const CFlag* member : m_members) {
        if (member->GetKind() != kind)
            return FlagKind::Mixed;
    }
    return kind;
}

bool CFlagGroup::HasMixedColors() const
{
    const CFlag* first = GetFirst();
    // An empty group never enters the loop and answers false.
    for (const CFlag* member : m_members) {
        if (member->GetColor() != first->GetColor())
            return true;
    }
    return false;
}

void CFlagGroup::Dissolve(bool markSelected)
{
    NoteChange();
    for (CFlag* member : m_members) {
        // The group pointer is cleared directly instead of through LeaveGroup, which would erase
        // from m_members during this walk; the whole set is cleared once afterwards.
        member->m_group = nullptr;
        if (markSelected)
            member->SetSelected(true);
    }
    m_members.clear();
}
