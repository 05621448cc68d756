#pragma once

#include "core/WinTypes.h"
#include "platform/Resources.h"

#include <utility>

namespace plugins {

// A property item named by its string-table entry; the description is the
// entry that follows the name.
template <class Item, class... Args>
Item* MakeItem(UINT nameId, Args&&... args)
{
    return new Item(plat::LoadString(nameId), plat::LoadString(nameId + 1), std::forward<Args>(args)...);
}

} // namespace plugins
