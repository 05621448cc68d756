#pragma once
// Where a time dragged or clicked in the graph lands: on a value change of a
// selected signal, on a nearby flag, or on a sample, by the bits of the
// "FlagAlignment" setting.

#include "core/WinTypes.h"

#include <cstdint>
#include <vector>

class CFlag;
class CFlagList;
class CSignal;

// What snapping needs of a selected signal.
class ISnapSignal {
public:
    virtual ~ISnapSignal() = default;
    // Moves the time to the nearest value change within the window.
    virtual bool FindNearestValueChange(std::int64_t* time, std::int64_t window, DWORD deadline) = 0;
    // As CSignal::LockBlock: a count above 0 keeps the lock until Unlock.
    virtual int LockBlock(std::int64_t* time, std::int64_t* blockEnd, const std::int64_t** times) = 0;
    virtual void Unlock() = 0;
};

// A document signal as a snapping source.
class CSignalSnapSource : public ISnapSignal {
public:
    explicit CSignalSnapSource(CSignal& signal) : m_signal(signal) {}
    bool FindNearestValueChange(std::int64_t* time, std::int64_t window, DWORD deadline) override;
    int LockBlock(std::int64_t* time, std::int64_t* blockEnd, const std::int64_t** times) override;
    void Unlock() override;

private:
    CSignal& m_signal;
};

enum FlagAlignmentBits : int {
    AlignToSignalFeatures = 1,
    AlignToFlags = 2,
    AlignToSamples = 4,
};

struct SnapRequest {
    std::int64_t time = 0;
    // The flag being dragged; never its own target unless it is a range flag.
    const CFlag* moving = nullptr;
    int alignment = AlignToSignalFeatures | AlignToFlags | AlignToSamples;
    double timeScale = 1.0; // pixels per ns; the limit is 7 pixels
    bool altDown = false;   // Alt switches snapping off
    DWORD deadline = 0;     // tick count ending the value-change search
};

// The snapped time, or the request's time when nothing qualifies. Ties keep
// the candidate found first: signal features, then flags, then samples.
std::int64_t SnapTime(const SnapRequest& request, const CFlagList& flags,
                      const std::vector<ISnapSignal*>& selectedSignals);
