/*
 * Runs the chain mode's state changes; ending it removes a chain left with fewer than two points.
 */
#include "kelvora-app/flags/CChainDimensioning.h"

#include "kelvora-app/flags/CFlagList.h"

void CChainDimensioning::Continue(CFlagList& flags, CFlagGroup* group)
{
    if (m_active)
        End(flags);
    m_chain = group;
    m_active = true;
}

void CChainDimensioning::End(CFlagList& flags)
{
    m_active = false;
    CFlagGroup* chain = m_chain;
    m_chain = nullptr;
    if (chain == nullptr || chain->GetMembers().size() >= 2)
        return;
    // Read before the deletion so that the listener gets a full refresh when the band count
    // changed; a one-point chain goes through DeleteFlag, which also deletes the group it empties.
    const int levelsBefore = flags.GetLevelCount();
    if (CFlag* only = chain->GetFirst())
        flags.DeleteFlag(only);
    else
        delete chain;
    flags.NotifyFlagsChanged(levelsBefore);
}
