/*
 * Owns the plug-in records of one data type, keyed by sub-id; entering a record whose sub-id is
 * already present replaces and deletes the old one.
 */
#include "signals/CPluginInfoMap.h"

#include "signals/CPluginInfo.h"

namespace {
constexpr std::size_t kBuckets = 17;
}

CPluginInfoMap::CPluginInfoMap()
{
    // Room reserved up front; the map still grows past it.
    m_records.reserve(kBuckets);
}

CPluginInfoMap::~CPluginInfoMap() = default;

void CPluginInfoMap::Enter(std::unique_ptr<CPluginInfo> info)
{
    const std::int32_t subId = info->GetSubId();
    m_records[subId] = std::move(info);
}

CPluginInfo* CPluginInfoMap::Find(std::int32_t subId) const
{
    const auto it = m_records.find(subId);
    return it == m_records.end() ? nullptr : it->second.get();
}
