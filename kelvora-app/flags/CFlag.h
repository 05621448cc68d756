#pragma once
// One time marker of a document: a plain flag or cursor, a point of a
// dimension chain, a signal dimension or a shading.

#include "kelvora-app/flags/CFlagListCtrlEntry.h"

#include <cstdint>
#include <set>
#include <string>

class CFlagGroup;
class CSignal;
class CXmlArchive;
class ISignalContainer;

// Orders flags by time; equal times keep their insertion order because the
// multisets below insert after every equal element.
struct SFlagsByTime {
    bool operator()(const CFlag* a, const CFlag* b) const;
};

using FlagSet = std::multiset<CFlag*, SFlagsByTime>;

class CFlag : public CFlagListCtrlEntry {
public:
    CFlag() = default;
    // Sets the kind first, then passes the name through the name rule.
    CFlag(const std::wstring& name, std::int64_t time, COLORREF colour, FlagKind kind, bool visible,
          const std::wstring& description);
    CFlag(const CFlag&) = delete;
    CFlag& operator=(const CFlag&) = delete;

    bool IsGroup() const override { return false; }
    // Trailing white space is removed; an empty result changes nothing; the
    // default text "Dimension" on a dimension leaves it unnamed.
    void SetName(const std::wstring& name) override;
    void SetColor(COLORREF colour) override { m_color = colour; }
    // A grouped flag shows or hides its whole group.
    void SetVisible(bool visible) override;
    std::wstring GetName() const override;
    std::int64_t GetTime() const override { return m_time; }
    COLORREF GetColor() const override { return m_color; }
    bool IsVisible() const override { return m_visible; }
    FlagKind GetKind() const override { return m_kind; }
    CFlagGroup* GetGroup() const override { return m_group; }

    const std::wstring& GetStoredName() const { return m_name; }
    // Only while the flag is in no list and no group: both are ordered by time.
    void SetTime(std::int64_t time) { m_time = time; }
    std::int64_t GetDiff() const { return m_diff; }
    void SetDiff(std::int64_t diff) { m_diff = diff; }
    CSignal* GetSignal() const { return m_signal; }
    void SetSignal(CSignal* signal) { m_signal = signal; }
    bool IsBkColored() const { return m_bkColored; }
    void SetBkColored(bool coloured) { m_bkColored = coloured; }
    bool IsRightOpen() const { return m_rightOpen; }
    void SetRightOpen(bool open) { m_rightOpen = open; }
    bool IsTransient() const { return m_transient; }
    void SetTransient(bool transient) { m_transient = transient; }

    bool IsCursor() const;
    bool IsDimension() const { return m_kind == FlagKind::TimeMeasurement || m_kind == FlagKind::BinaryMeasurement; }
    bool IsVisibleTimeFlag() const { return m_visible && (m_kind == FlagKind::Flag || m_kind == FlagKind::TimeMeasurement); }
    bool HasGroup() const { return m_group != nullptr; }
    bool IsFirstInGroup() const;
    bool IsLastInGroup() const;
    // Does nothing when the flag already has a group.
    void JoinGroup(CFlagGroup* group);
    // With deleteIfEmpty a group left without members is deleted.
    void LeaveGroup(bool deleteIfEmpty);

    // One element of the "FlagList"; groupId 0 writes no group field, else the
    // first member writes the group and the others their membership.
    void Save(CXmlArchive& archive, std::int64_t groupId) const;
    // Reads the element the archive is scoped at. A flag carrying a group
    // gets a new group and answers its id; a member answers the id it names.
    void Load(ISignalContainer* signals, const std::string& elementName, CXmlArchive& element,
              std::int64_t& groupId, std::int64_t& membershipId);

private:
    friend class CFlagGroup;

    std::int64_t m_time = 0;
    std::int64_t m_diff = -1;
    CSignal* m_signal = nullptr;
    bool m_bkColored = false;
    FlagKind m_kind = FlagKind::Flag;
    std::wstring m_name;
    COLORREF m_color = 0;
    bool m_visible = false;
    bool m_transient = false;
    bool m_rightOpen = true;
    CFlagGroup* m_group = nullptr;
};
