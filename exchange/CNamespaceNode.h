#pragma once
// Base of every node of a signal-selection tree: a name, a committed and a
// pending tri-state check state (0 unchecked, 1 checked, 2 partly checked),
// and the counts the selection page shows. The committed state is what OK
// confirmed and what an import uses; the pending state is what the page edits.
// Leaves are the nodes without children.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNamespaceNode {
public:
    using Ptr = std::shared_ptr<CNamespaceNode>;
    using Children = std::vector<Ptr>;

    CNamespaceNode(std::uint8_t state, std::wstring name);
    CNamespaceNode(const CNamespaceNode& other);
    CNamespaceNode& operator=(const CNamespaceNode&) = delete;
    virtual ~CNamespaceNode() = default;

    virtual std::wstring GetName() const { return m_name; }
    virtual bool IsHidden() const { return false; }
    // False for nodes whose names do not appear in signal paths.
    virtual bool IsPathComponent() const { return true; }
    virtual const Children& GetChildren() const = 0;

    // A present leaf keeps its state.
    void SetPendingState(std::uint8_t state);
    // Commits the subtree; a checked or unchecked node hands its state down
    // first, a partly checked one leaves its children as they are.
    void Commit();
    void Revert();
    int CountLeaves();
    // Checked leaves below that do not exist yet in the target.
    int CountNewSelected() const;
    // Case-insensitive wildcard match anywhere in the name; hidden nodes never
    // match, an empty filter matches everything else.
    bool Match(const std::wstring& filter) const;
    // Matches in the subtree; stops visiting children once cancel is set.
    int CountMatches(const std::wstring& filter, const std::atomic<bool>& cancel);
    Ptr FindChild(const std::wstring& name) const;
    // Follows path (components joined by one separator character) to a leaf
    // and checks it, or in present mode marks it as existing in the target.
    // Answers the number of leaves newly checked.
    int SelectPath(const std::wstring& path, bool presentMode);
    // Forgets the present marks; leaves that had one get state.
    void ClearPresent(std::uint8_t state);
    // UTF-8 paths ("/"-joined, this node first) of the leaves reached through
    // nodes that are not unchecked.
    std::vector<std::string> CollectSelectedLeafPaths() const;

    std::uint8_t GetCommittedState() const { return m_committedState; }
    std::uint8_t GetPendingState() const { return m_pendingState; }
    int GetMatchCount() const { return m_matchCount.load(); }
    int GetLeafCount() const { return m_leafCount; }
    int GetPresentCount() const { return m_presentCount; }
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool IsLeaf() const { return GetChildren().empty(); }

protected:
    // For leaves.
    static const Children& NoChildren();

private:
    bool IsPresentLeaf() const { return m_presentCount == 1 && IsLeaf(); }
    void SetBothStates(std::uint8_t state) { m_committedState = m_pendingState = state; }
    void CollectPaths(const std::string& prefix, std::vector<std::string>& paths) const;

    bool m_expanded = false;
    std::uint8_t m_committedState;
    std::uint8_t m_pendingState;
    std::atomic<std::int32_t> m_matchCount{0};
    std::int32_t m_leafCount = 0;
    std::int32_t m_presentCount = 0;
    std::wstring m_name;
};
