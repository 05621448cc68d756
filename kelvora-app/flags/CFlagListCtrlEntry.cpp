/*
 * Checked downcasts of a list row: IsGroup decides, and a null row or the wrong kind answers null.
 */
#include "kelvora-app/flags/CFlagListCtrlEntry.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"

CFlag* AsFlag(CFlagListCtrlEntry* entry)
{
    return entry != nullptr && !entry->IsGroup() ? static_cast<CFlag*>(entry) : nullptr;
}

CFlagGroup* AsGroup(CFlagListCtrlEntry* entry)
{
    return entry != nullptr && entry->IsGroup() ? static_cast<CFlagGroup*>(entry) : nullptr;
}
