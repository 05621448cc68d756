#pragma once
// A range of command ids that menu-contributing objects can occupy, and the
// status-bar prompts of the occupied ones.

#include <memory>
#include <string>
#include <vector>

class IMenuPlugin;

struct SIdMapping {
    virtual ~SIdMapping() = default;
    unsigned localId = 0;
    IMenuPlugin* owner = nullptr;
};

class CDynamicMenusManager {
public:
    static constexpr int kFirstId = 32910;
    static constexpr int kCount = 1000;

    CDynamicMenusManager(int firstId, int count);
    virtual ~CDynamicMenusManager();
    CDynamicMenusManager(const CDynamicMenusManager&) = delete;
    CDynamicMenusManager& operator=(const CDynamicMenusManager&) = delete;

    // True, with the owner's prompt in text, when id is an occupied slot.
    bool GetMessageString(unsigned id, std::wstring& text) const;
    // Occupies the slot of id with the mapping, or empties it with null.
    bool SetMapping(unsigned id, std::unique_ptr<SIdMapping> mapping);

private:
    int m_firstId;
    std::vector<std::unique_ptr<SIdMapping>> m_mappings;
};

CDynamicMenusManager& GetDynamicMenusManager();
