#pragma once

namespace DM {

// Told on the adding thread, with the trace lock held, that a source's signal
// list has changed. Implementations must not call back into the storage.
class ISignalListChangeListener {
public:
    virtual void OnSignalListChanged() = 0;

protected:
    ~ISignalListChangeListener() = default;
};

} // namespace DM
