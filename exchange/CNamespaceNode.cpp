/*
 * Implements the check-state logic of a selection tree. The page edits pending states with
 * SetPendingState; Commit pushes a checked or unchecked choice down and makes it the committed
 * state, while Revert drops the edits. SelectPath marks leaves from signal paths, as checked or,
 * in present mode, as existing in the target, and sets the states of the nodes on the way. Its
 * choice of state rests on the counts that CountLeaves and earlier present marks left, read
 * through CountNewSelected.
 */
#include "exchange/CNamespaceNode.h"

#include "core/TextHelpers.h"

CNamespaceNode::CNamespaceNode(std::uint8_t state, std::wstring name)
    : m_committedState(state), m_pendingState(state), m_name(std::move(name))
{
}

// The atomic match count cannot be copied, so its current value is loaded; children live in
// derived classes and are not touched here.
CNamespaceNode::CNamespaceNode(const CNamespaceNode& other)
    : m_expanded(other.m_expanded),
      m_committedState(other.m_committedState),
      m_pendingState(other.m_pendingState),
      m_matchCount(other.m_matchCount.load()),
      m_leafCount(other.m_leafCount),
      m_presentCount(other.m_presentCount),
      m_name(other.m_name)
{
}

const CNamespaceNode::Children& CNamespaceNode::NoChildren()
{
    // One shared empty list, so a leaf can answer a reference without a member of its own.
    static const Children none;
    return none;
}

void CNamespaceNode::SetPendingState(std::uint8_t state)
{
    // An edit cannot change a leaf that exists in the target.
    if (!IsPresentLeaf())
        m_pendingState = state;
}

void CNamespaceNode::Commit()
{
    m_committedState = m_pendingState;
    for (const Ptr& child : GetChildren()) {
        // A partly checked node (2) leaves its children's pending states as edited; otherwise each
        // child that is not a present leaf takes the parent's state, and the child then commits in
        // turn, so a checked root checks every non-present leaf below.
        if (m_pendingState != 2 && !child->IsPresentLeaf())
            child->m_pendingState = m_pendingState;
        child->Commit();
    }
}

void CNamespaceNode::Revert()
{
    m_pendingState = m_committedState;
    for (const Ptr& child : GetChildren())
        child->Revert();
}

int CNamespaceNode::CountLeaves()
{
    const Children& children = GetChildren();
    if (children.empty()) {
        // A hidden or unnamed leaf counts 0 and so never enters the totals the page shows.
        m_leafCount = IsHidden() || GetName().empty() ? 0 : 1;
        return m_leafCount;
    }
    int sum = 0;
    for (const Ptr& child : children)
        sum += child->CountLeaves();
    m_leafCount = sum;
    return sum;
}

int CNamespaceNode::CountNewSelected() const
{
    // Reads the counts left by the last CountLeaves and SelectPath. Checked: all leaves below
    // minus the present ones, e.g. 10 leaves with 3 present give 7. Partly checked: the sum of the
    // children. Unchecked: 0.
    switch (m_pendingState) {
    case 1:
        return m_leafCount - m_presentCount;
    case 2: {
        int sum = 0;
        for (const Ptr& child : GetChildren())
            sum += child->CountNewSelected();
        return sum;
    }
    default:
        return 0;
    }
}

bool CNamespaceNode::Match(const std::wstring& filter) const
{
    if (IsHidden())
        return false;
    if (filter.empty())
        return true;
    std::size_t start = 0;
    std::size_t length = 0;
    // The position and length of the match are not needed.
    return WildcardMatch(filter, GetName(), false, start, length);
}

int CNamespaceNode::CountMatches(const std::wstring& filter, const std::atomic<bool>& cancel)
{
    int count = Match(filter) ? 1 : 0;
    for (const Ptr& child : GetChildren()) {
        // Tested before each child, so a cancelled count stores partial totals on the nodes
        // reached; the node's own match is still counted.
        if (cancel.load())
            break;
        count += child->CountMatches(filter, cancel);
    }
    m_matchCount.store(count);
    return count;
}

CNamespaceNode::Ptr CNamespaceNode::FindChild(const std::wstring& name) const
{
    for (const Ptr& child : GetChildren()) {
        if (child->GetName() == name)
            return child;
    }
    return nullptr;
}

int CNamespaceNode::SelectPath(const std::wstring& path, bool presentMode)
{
    const Children& children = GetChildren();
    // At a leaf the path must be used up; a leaf reached with path left over is no match and
    // changes nothing.
    if (children.empty()) {
        if (!path.empty())
            return 0;
        // Present mode marks the leaf as existing and unchecks both states; it counts as no newly
        // checked leaf.
        if (presentMode) {
            m_presentCount = 1;
            SetBothStates(0);
            return 0;
        }
        // Counts 1 only when the leaf was not checked already, so selecting the same path twice
        // adds one.
        const int newlyChecked = m_committedState != 1 ? 1 : 0;
        m_presentCount = 0;
        SetBothStates(1);
        return newlyChecked;
    }

    // Rebuilt as the sum of the children's counts after this call, so marks from earlier calls
    // stay in the total.
    m_presentCount = 0;
    int selected = 0;
    for (const Ptr& child : children) {
        // A node that is no path component passes the whole path down unchanged.
        if (!child->IsPathComponent()) {
            selected += child->SelectPath(path, presentMode);
        } else {
            const std::wstring name = child->GetName();
            if (path.compare(0, name.size(), name) == 0) {
                // The name must end the path or be followed by a separator and
                // more: "Speed" is no component of "Speed2".
                const std::size_t rest = path.size() - name.size();
                // E.g. path "Engine.Speed" at child "Engine": rest is 6 and "Speed" goes down; at
                // child "Engine.Speed" rest is 0 and the child gets an empty path. A rest of 1
                // matches nothing.
                if (rest == 0)
                    selected += child->SelectPath(std::wstring(), presentMode);
                else if (rest > 1)
                    selected += child->SelectPath(path.substr(name.size() + 1), presentMode);
            }
        }
        m_presentCount += child->m_presentCount;
    }

    // The new state follows from the pending state before the call. Checked stays checked only
    // while nothing below is present. Partly checked becomes checked when the new selected leaves
    // below equal all its leaves, e.g. 4 of 4. Unchecked becomes checked only with no counted
    // leaves, else partly checked.
    if (selected > 0) {
        std::uint8_t state = 2;
        if (m_pendingState == 1) {
            state = m_presentCount == 0 ? 1 : 2;
        } else if (m_pendingState == 2) {
            int newSelected = 0;
            for (const Ptr& child : children)
                newSelected += child->CountNewSelected();
            state = newSelected == m_leafCount ? 1 : 2;
        } else {
            state = m_leafCount == 0 ? 1 : 2;
        }
        SetBothStates(state);
    } else if (presentMode && CountNewSelected() == 0) {
        SetBothStates(0);
    }
    return selected;
}

void CNamespaceNode::ClearPresent(std::uint8_t state)
{
    // A subtree without present marks is left as it is, which also ends the descent early.
    if (m_presentCount == 0)
        return;
    m_presentCount = 0;
    const Children& children = GetChildren();
    if (children.empty()) {
        SetBothStates(state);
        return;
    }
    // A partly checked node hands down the given state; a checked or unchecked one hands down its
    // own committed state, so former present leaves take their parent's choice.
    const std::uint8_t handed = m_committedState == 2 ? state : m_committedState;
    for (const Ptr& child : children)
        child->ClearPresent(handed);
}

std::vector<std::string> CNamespaceNode::CollectSelectedLeafPaths() const
{
    std::vector<std::string> paths;
    CollectPaths(std::string(), paths);
    return paths;
}

void CNamespaceNode::CollectPaths(const std::string& prefix, std::vector<std::string>& paths) const
{
    // An unchecked node cuts off its whole subtree; any other node is walked, and each leaf
    // reached that is not unchecked adds its path.
    if (m_committedState == 0)
        return;
    // E.g. root "Bus" over "Ecu" over "Rpm" gives "Bus/Ecu/Rpm".
    const std::string path = prefix.empty() ? WideToUtf8(GetName()) : prefix + "/" + WideToUtf8(GetName());
    const Children& children = GetChildren();
    if (children.empty()) {
        paths.push_back(path);
        return;
    }
    for (const Ptr& child : children)
        child->CollectPaths(path, paths);
}
