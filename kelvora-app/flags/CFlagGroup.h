#pragma once
// A named group of flags: a plain group, a dimension chain (kind-2 members)
// or a signal dimension (kind-3 members). Members are held, not owned, in
// time order.

#include "kelvora-app/flags/CFlag.h"

class CFlagGroup : public CFlagListCtrlEntry {
public:
    CFlagGroup();
    ~CFlagGroup() override;
    CFlagGroup(const CFlagGroup&) = delete;
    CFlagGroup& operator=(const CFlagGroup&) = delete;

    bool IsGroup() const override { return true; }
    // White space is removed at both ends; an empty result changes nothing;
    // the default text of the group's kind leaves it unnamed.
    void SetName(const std::wstring& name) override;
    void SetColor(COLORREF colour) override;
    void SetVisible(bool visible) override;
    std::wstring GetName() const override;
    // The operations below that read the first member are asked of groups
    // with members; an empty group answers neutral values.
    std::int64_t GetTime() const override;
    COLORREF GetColor() const override;
    bool IsVisible() const override;
    FlagKind GetKind() const override;
    CFlagGroup* GetGroup() const override { return const_cast<CFlagGroup*>(this); }

    const std::wstring& GetStoredName() const { return m_name; }
    const FlagSet& GetMembers() const { return m_members; }
    CFlag* GetFirst() const { return m_members.empty() ? nullptr : *m_members.begin(); }
    CFlag* GetLast() const { return m_members.empty() ? nullptr : *m_members.rbegin(); }
    int GetLevel() const { return m_level; }
    void SetLevel(int level) { m_level = level; }
    bool IsExpanded() const { return m_expanded; }
    void Expand() { m_expanded = true; }
    void Collapse() { m_expanded = false; }
    bool IsEmpty() const { return m_members.empty(); }
    bool HasMixedColors() const;
    // Every member forgets the group (and is selected when asked); the
    // caller deletes the group afterwards.
    void Dissolve(bool markSelected);

    // Counts the changes of any group's name or members (renames, joins,
    // leaves, dissolving, deleting): an index of groups by name still holds
    // while the count stays.
    static std::uint64_t GetChangeCount();

private:
    friend class CFlag;

    static void NoteChange();

    int m_level = 0;
    std::wstring m_name;
    bool m_expanded = false;
    FlagSet m_members;
};
