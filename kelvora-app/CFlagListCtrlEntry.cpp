/*
 * Casts a flag-list entry to a flag or a group by its IsGroup answer, giving null for the other
 * kind or for null.
 */
#include "kelvora-app/CFlagListCtrlEntry.h"

#include "kelvora-app/CFlag.h"
#include "kelvora-app/CFlagGroup.h"

CFlag* AsFlag(CFlagListCtrlEntry* entry)
{
    return entry != nullptr && !entry->IsGroup() ? static_cast<CFlag*>(entry) : nullptr;
}

CFlagGroup* AsGroup(CFlagListCtrlEntry* entry)
{
    return entry != nullptr && entry->IsGroup() ? static_cast<CFlagGroup*>(entry) : nullptr;
}
