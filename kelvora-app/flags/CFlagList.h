#pragma once
// All flags of a document in time order (equal times in insertion order),
// with direct access to the cursors "R" and "B", at most kMaxFlags flags
// besides them, grouping, moving, shifting and the drawing levels of
// dimension chains. UI thread only.

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "core/WinTypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class CSignal;
class CXmlArchive;
class ISignalContainer;

// Told after a change of flags with the document update hint the change
// needs: 4 when the number of chain levels stayed, 0 when it changed. The
// document sends the hint to its views and then refreshes the Flags tool box.
class IFlagListListener {
public:
    virtual void OnFlagsChanged(int hint) = 0;

protected:
    ~IFlagListListener() = default;
};

class CFlagList {
public:
    using const_iterator = FlagSet::const_iterator;

    static constexpr int kHintFullRefresh = 0;
    static constexpr int kHintFlagsChanged = 4;

    CFlagList();
    // Deletes every flag and every group.
    ~CFlagList();
    CFlagList(const CFlagList&) = delete;
    CFlagList& operator=(const CFlagList&) = delete;

    // Takes ownership; a refused flag (a second cursor, or beyond the limit)
    // leaves its group and is deleted, and false is answered.
    bool AddFlag(CFlag* flag);
    // A flag as a module hands it to the document: made, added and, with a
    // group name, put into the first group of that name or a new one.
    bool AddFlag(const std::wstring& name, std::int64_t time, COLORREF colour = 0, bool visible = true,
                 const std::wstring& description = {}, FlagKind kind = FlagKind::Flag, std::int64_t diff = -1,
                 const std::wstring& groupName = {}, const std::wstring& groupDescription = {},
                 bool transient = false, bool rightOpen = true);
    // Takes the flag out without deleting it. With formerGroup the flag's
    // group is answered there and kept even when empty; without it an empty
    // group is deleted. Null when the flag is not in the list.
    CFlag* RemoveFlag(CFlag* flag, CFlagGroup** formerGroup = nullptr);
    bool DeleteFlag(CFlag* flag);
    // The flag must be in the list; it keeps its group.
    void MoveFlag(CFlag* flag, std::int64_t time);
    // Moves every signal dimension bound to the signal by the offset.
    void ShiftSignalFlags(const CSignal* signal, std::int64_t offset);

    CFlag* FindFlag(const std::wstring& name) const;
    CFlag* FindFlagAt(std::int64_t time, const CSignal* signal) const;
    CFlag* FindSignalFlag(const CSignal* signal) const;
    const_iterator LowerBound(std::int64_t time) const;
    // The first group in time order whose name is `name`, or null.
    CFlagGroup* FindGroup(const std::wstring& name) const;
    CFlag* GetRedCursor() const { return m_redCursor; }
    CFlag* GetBlueCursor() const { return m_blueCursor; }

    void UpdateChainLevels();
    int GetLevelCount() const { return m_levelCount; }

    // Moves the other list's flags here; cursors this list already has are
    // dropped, and so is whatever AddFlag refuses.
    void TakeFlags(CFlagList& other);

    const_iterator begin() const { return m_flags.begin(); }
    const_iterator end() const { return m_flags.end(); }
    std::size_t size() const { return m_flags.size(); }
    bool empty() const { return m_flags.empty(); }

    // The "FlagList" element.
    bool Save(CXmlArchive& archive) const;
    bool Load(ISignalContainer* signals, CXmlArchive& archive);

    // The change protocol: callers note GetLevelCount before they change
    // flags and then call NotifyFlagsChanged with it.
    void SetListener(IFlagListListener* listener) { m_listener = listener; }
    static int GetChangeHint(int levelsBefore, int levelsAfter);
    void NotifyFlagsChanged(int levelsBefore) const;

private:
    FlagSet::iterator Find(const CFlag* flag) const;
    // Changes come from the thread that made the list (a document's: the UI
    // thread); the drawing and other threads only read copies.
    void AssertOwnerThread() const;
    bool IsGroupIndexCurrent() const;
    void RebuildGroupIndex() const;
    // The list's own change of which grouped flags it holds; changes of the
    // groups themselves show in their change count.
    void ForgetGroupIndex() { m_groupIndexValid = false; }
    // After AddFlag put its flag into `group`, found or made for `groupName`
    // by an index that was current: the only group change since.
    void KeepGroupIndex(CFlagGroup* group, const std::wstring& groupName, bool made);

    FlagSet m_flags;
    CFlag* m_redCursor = nullptr;
    CFlag* m_blueCursor = nullptr;
    int m_levelCount = 0;
    IFlagListListener* m_listener = nullptr;
    DWORD m_ownerThread;
    // Name -> the first group of that name in time order: an import adds
    // thousands of flags to groups by name. Rebuilt when looked into after a
    // change it does not follow.
    mutable std::unordered_map<std::wstring, CFlagGroup*> m_groupsByName;
    mutable bool m_groupIndexValid = false;
    mutable std::uint64_t m_groupIndexChangeCount = 0;
};
