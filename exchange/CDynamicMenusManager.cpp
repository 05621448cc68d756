/*
 * Maps each command id of a fixed range to an optional slot naming an owner plugin and the owner's
 * local id, so the status-bar prompt of a dynamic command is asked of its owner. One manager
 * serves the process through GetDynamicMenusManager.
 */
#include "exchange/CDynamicMenusManager.h"

#include "kelvora-app/document/IMenuPlugin.h"

#include <utility>

// A count of zero or less gives an empty table, and every id is then out of range.
CDynamicMenusManager::CDynamicMenusManager(int firstId, int count)
    : m_firstId(firstId), m_mappings(count > 0 ? static_cast<std::size_t>(count) : 0)
{
}

CDynamicMenusManager::~CDynamicMenusManager() = default;

bool CDynamicMenusManager::GetMessageString(unsigned id, std::wstring& text) const
{
    // Widened to long long so an id below the first gives a negative index instead of wrapping;
    // e.g. id 32909 with first id 32910 gives -1 and is refused.
    const long long index = static_cast<long long>(id) - m_firstId;
    if (index < 0 || index >= static_cast<long long>(m_mappings.size()))
        return false;
    const SIdMapping* mapping = m_mappings[static_cast<std::size_t>(index)].get();
    // A slot without an owner counts as empty.
    if (!mapping || !mapping->owner)
        return false;
    mapping->owner->GetCommandPrompt(mapping->localId, text);
    return true;
}

bool CDynamicMenusManager::SetMapping(unsigned id, std::unique_ptr<SIdMapping> mapping)
{
    const long long index = static_cast<long long>(id) - m_firstId;
    if (index < 0 || index >= static_cast<long long>(m_mappings.size()))
        return false;
    m_mappings[static_cast<std::size_t>(index)] = std::move(mapping);
    return true;
}

CDynamicMenusManager& GetDynamicMenusManager()
{
    // Built on first use, covering the ids 32910 to 33909.
    static CDynamicMenusManager manager(CDynamicMenusManager::kFirstId, CDynamicMenusManager::kCount);
    return manager;
}
