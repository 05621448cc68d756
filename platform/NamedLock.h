#pragma once
// A lock named across processes, standing in for a named system mutex: a
// lock file in $XDG_RUNTIME_DIR (else the temporary folder) held with flock.
// The lock exists while some holder keeps it; the kernel drops it when the
// holder ends, however it ends.

#include <string>

namespace plat {

class NamedLock {
public:
    NamedLock() = default;
    ~NamedLock() { Release(); }
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // False when another holder keeps it.
    bool Acquire(const std::wstring& name);
    void Release();

    // Whether some holder keeps the lock of that name.
    static bool Exists(const std::wstring& name);
    // The lock file of that name.
    static std::string FilePath(const std::wstring& name);

private:
    int m_fd = -1;
};

} // namespace plat
