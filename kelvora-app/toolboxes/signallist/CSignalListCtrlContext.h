#pragma once
// One whole signal tree of a document, built for a refresh of the Signals
// tool window: groups by key, the settings it was built with, and the
// expanded states carried over from an earlier tree. Shared between the list
// that shows it and the document that keeps it for the next build.
// The tree owns every item; the signal items and their texts live in one
// arena, since a tree of thousands of signals is built for every change and
// an allocation per item or text would cost more than the texts themselves.
// It remembers what it was built from, so that a refresh that changed
// nothing of it (a filter keystroke) takes it again instead of building anew.

#include "kelvora-app/document/CSignalListCtrlSettings.h"
#include "kelvora-app/toolboxes/signallist/CSignalGroupItem.h"
#include "signals/SignalNameShortening.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

class CKelvoraDoc;
class CSignal;
class CSignalItem;

class CSignalListCtrlContext {
public:
    // signalCount: how many signal items the tree is about to get, so that
    // the arena is sized once.
    explicit CSignalListCtrlContext(const CSignalListCtrlSettings& settings, std::size_t signalCount = 0);
    CSignalListCtrlContext(const CSignalListCtrlContext&) = delete;
    CSignalListCtrlContext& operator=(const CSignalListCtrlContext&) = delete;

    CSignalGroupItem& GetRoot() { return m_root; }
    const CSignalGroupItem& GetRoot() const { return m_root; }
    const CSignalListCtrlSettings& GetSettings() const { return m_settings; }
    const std::map<std::wstring, CSignalGroupItem*>& GetGroups() const { return m_groups; }

    CSignalGroupItem* FindGroup(const std::wstring& key) const;
    // Creates the group and its missing ancestors; a new group whose level is
    // at most expandLevel starts expanded, as does every new top-level group.
    CSignalGroupItem* GetOrCreateGroup(const std::wstring& key, int expandLevel);
    // Appends a signal item to the parent with the name and symbol texts as
    // the list shows them, taken at the signal's text revision.
    CSignalItem* AddSignal(CSignalGroupItem& parent, CSignal* signal, std::uint64_t revision, std::wstring_view name,
                           std::wstring_view symbol);
    // Ends a build under the shortening rules the texts were cut with.
    void FinishBuild(const SignalNameShortening& nameRule, const SignalNameShortening& symbolRule);
    // Whether a build for these signals under these settings and the current
    // shortening rules would give this tree again: the same signals in the
    // same order, each at the revision it was read at, and nothing of the
    // tree changed since its build (no group made, renamed or sorted).
    bool IsCurrentFor(const std::vector<CSignal*>& signals, const CSignalListCtrlSettings& settings) const;
    // Back to the states of a fresh build: no filter, no check box ticked,
    // and, unless kept, every group expanded as when it was made.
    void ResetStates(bool keepExpanded);
    // With data-source groups: the key after its first tab (empty for a
    // data-source group itself); otherwise the key unchanged.
    std::wstring StripSourceKey(const std::wstring& key) const;
    // Each group takes the expanded state of the other tree's group at the
    // same place, data-source groups of the same source included.
    void CopyExpandedFrom(const CSignalListCtrlContext& other);
    // Each item takes the text widths measured for the other tree's item of
    // the same signal (or group key) where its text is the same, so that a
    // new tree of a document measures only texts it did not show before.
    void CopyTextWidthsFrom(const CSignalListCtrlContext& other);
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

    struct BuiltSignal {
        CSignal* signal;
        std::uint64_t revision;
    };

    CSignalListCtrlSettings m_settings;
    // What a finished build read; empty before.
    std::vector<BuiltSignal> m_built;
    SignalNameShortening m_nameRule;
    SignalNameShortening m_symbolRule;
    bool m_finished = false;
    bool m_changed = false;
    // Declared before every item, so that it outlives them. Signal items own
    // nothing, so the arena lets go of them without their destructors; the
    // groups' children lists grow in it too.
    std::pmr::monotonic_buffer_resource m_arena;
    CSignalGroupItem m_root;
    std::vector<std::unique_ptr<CSignalGroupItem>> m_groupItems;
    std::map<std::wstring, CSignalGroupItem*> m_groups;
    std::map<std::wstring, CSignalGroupItem*> m_groupsBySourcelessKey;
};

// A tree of the document's signals in display order under the settings.
std::shared_ptr<CSignalListCtrlContext> BuildSignalTree(CKelvoraDoc& document,
                                                        const CSignalListCtrlSettings& settings);
