#pragma once
// A lock the storage engine embeds. Recursive for its owner: every Lock needs
// one Unlock.

namespace DM {

class ICriticalSection {
public:
    virtual ~ICriticalSection() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool IsOwnedByCurrentThread() const = 0;
};

} // namespace DM
