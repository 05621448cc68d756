#pragma once
// A thread of the storage engine.

#include <cstdint>

namespace DM {

class IThread {
public:
    virtual ~IThread() = default;
    virtual std::uint32_t GetId() const = 0;
    // Waits without a time limit for the thread to end and answers its exit code.
    virtual std::uint32_t Join() = 0;
};

} // namespace DM
