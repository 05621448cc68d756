#pragma once
// One whole signal tree of a document, built afresh on every refresh of the
// Signals tool window: groups by key, the settings it was built with, and
// the expanded states carried over from an earlier tree. Shared between the
// list that shows it and the document that keeps it for the next build.

#include "kelvora-app/document/CSignalListCtrlSettings.h"
#include "kelvora-app/toolboxes/signallist/CSignalGroupItem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CKelvoraDoc;

class CSignalListCtrlContext {
public:
    explicit CSignalListCtrlContext(const CSignalListCtrlSettings& settings);

    CSignalGroupItem& GetRoot() { return m_root; }
    const CSignalGroupItem& GetRoot() const { return m_root; }
    const CSignalListCtrlSettings& GetSettings() const { return m_settings; }
    const std::map<std::wstring, CSignalGroupItem*>& GetGroups() const { return m_groups; }

    CSignalGroupItem* FindGroup(const std::wstring& key) const;
    // Creates the group and its missing ancestors; a new group whose level is
    // at most expandLevel starts expanded, as does every new top-level group.
    CSignalGroupItem* GetOrCreateGroup(const std::wstring& key, int expandLevel);
    // With data-source groups: the key after its first tab (empty for a
    // data-source group itself); otherwise the key unchanged.
    std::wstring StripSourceKey(const std::wstring& key) const;
    // Each group takes the expanded state of the other tree's group at the
    // same place, data-source groups of the same source included.
    void CopyExpandedFrom(const CSignalListCtrlContext& other);
    // Moves a group (and everything below) to a new key and rewrites the
    // group texts of its signals. False when the new key is taken or no group
    // has the old one.
    bool RenameGroup(const std::wstring& oldKey, const std::wstring& newKey);
    // Check boxes from and into a state flag of the signals.
    void ApplyCheckStates(std::uint32_t flagBit);
    void StoreCheckStates(std::uint32_t flagBit);

private:
    void Register(CSignalGroupItem* group);
    void Unregister(CSignalGroupItem* group);

    CSignalListCtrlSettings m_settings;
    CSignalGroupItem m_root;
    std::map<std::wstring, CSignalGroupItem*> m_groups;
    std::map<std::wstring, CSignalGroupItem*> m_groupsBySourcelessKey;
};

// A tree of the document's signals in display order under the settings.
std::shared_ptr<CSignalListCtrlContext> BuildSignalTree(CKelvoraDoc& document,
                                                        const CSignalListCtrlSettings& settings);
