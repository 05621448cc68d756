/*
 * Keeps the last bus tree stored for each bus key in one process-wide map; caching under a known
 * key replaces its tree, and an unknown key finds null.
 */
#include "exchange/BusTreeCache.h"

#include <map>

namespace {

std::map<std::wstring, CBusNamespaceNode::BusPtr>& Cache()
{
    static std::map<std::wstring, CBusNamespaceNode::BusPtr> cache;
    return cache;
}

} // namespace

CBusNamespaceNode::BusPtr FindCachedBusTree(const std::wstring& busKey)
{
    const auto found = Cache().find(busKey);
    return found == Cache().end() ? nullptr : found->second;
}

void CacheBusTree(const std::wstring& busKey, CBusNamespaceNode::BusPtr root)
{
    Cache()[busKey] = std::move(root);
}

void ClearBusTreeCache()
{
    Cache().clear();
}
