#pragma once
// The plug-in records of one data type by sub-id; owns them.

#include <cstdint>
#include <memory>
#include <unordered_map>

class CPluginInfo;

class CPluginInfoMap {
public:
    CPluginInfoMap();
    ~CPluginInfoMap();
    CPluginInfoMap(const CPluginInfoMap&) = delete;
    CPluginInfoMap& operator=(const CPluginInfoMap&) = delete;

    // Takes the record; an older record of the same sub-id is deleted.
    void Enter(std::unique_ptr<CPluginInfo> info);
    CPluginInfo* Find(std::int32_t subId) const;
    const std::unordered_map<std::int32_t, std::unique_ptr<CPluginInfo>>& GetRecords() const { return m_records; }

private:
    std::unordered_map<std::int32_t, std::unique_ptr<CPluginInfo>> m_records;
};
