#include "core/MessageTarget.h"

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace {

struct TargetRegistry {
    std::shared_mutex mutex;
    std::map<HWND, CMessageTarget*> targets;
    std::atomic<std::uintptr_t> nextHandle{0x10};
};

TargetRegistry& Registry()
{
    static TargetRegistry registry;
    return registry;
}

struct MessageNames {
    std::mutex mutex;
    std::map<std::wstring, UINT> ids;
    UINT next = 0xC000;
};

} // namespace

CMessageTarget::CMessageTarget()
{
    auto& registry = Registry();
    // Handles are never reused, so a stale handle cannot reach a new target.
    m_hwnd = reinterpret_cast<HWND>(registry.nextHandle.fetch_add(4));
    std::unique_lock lock(registry.mutex);
    registry.targets[m_hwnd] = this;
}

CMessageTarget::~CMessageTarget()
{
    Unregister();
}

void CMessageTarget::Unregister()
{
    auto& registry = Registry();
    std::unique_lock lock(registry.mutex);
    registry.targets.erase(m_hwnd);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& registry = Registry();
    std::shared_lock lock(registry.mutex);
    auto it = registry.targets.find(hwnd);
    // Posting under the shared lock keeps the target alive for the call; Post
    // only queues, it never runs a handler.
    return it != registry.targets.end() && it->second->Post(message, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CMessageTarget* target = nullptr;
    {
        auto& registry = Registry();
        std::shared_lock lock(registry.mutex);
        auto it = registry.targets.find(hwnd);
        if (it == registry.targets.end())
            return 0;
        target = it->second;
    }
    // The lock is not held while the handler runs: handlers may create and
    // destroy targets. A sent message's receiver outlives the call by contract.
    return target->Send(message, wParam, lParam);
}

bool IsWindow(HWND hwnd)
{
    auto& registry = Registry();
    std::shared_lock lock(registry.mutex);
    return registry.targets.count(hwnd) != 0;
}

UINT RegisterWindowMessage(const std::wstring& name)
{
    static MessageNames names;
    std::lock_guard lock(names.mutex);
    auto [it, inserted] = names.ids.try_emplace(name, names.next);
    if (inserted)
        ++names.next;
    return it->second;
}
