#pragma once
// The graph's "Measure Time Spans" mode: the chain that the next clicks
// continue, and how the mode ends. A chain left with fewer than two points
// when the mode ends is removed, and the flag list's listener is told.

class CFlagGroup;
class CFlagList;

class CChainDimensioning {
public:
    bool IsActive() const { return m_active; }
    void Start() { m_active = true; }
    CFlagGroup* GetChain() const { return m_chain; }
    // The chain the next clicks add to; set by the first click of a new chain.
    void SetChain(CFlagGroup* chain) { m_chain = chain; }
    bool IsContinuing(const CFlagGroup* group) const { return group != nullptr && group == m_chain; }

    // Ends a running mode first, then continues the group.
    void Continue(CFlagList& flags, CFlagGroup* group);
    // Switches the mode off. Without a chain under way there is nothing to
    // clean up; a chain of one point loses it, an empty one is deleted.
    void End(CFlagList& flags);

private:
    bool m_active = false;
    CFlagGroup* m_chain = nullptr;
};
