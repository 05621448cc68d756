#pragma once
// The incremental repair that a repair run drives: the storage engine's
// repairer in the program, a scripted one in tests.

#include "dm/ResultCodes.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace DM {

// What a complete repair brought back: the signals the copy holds and those
// the damaged file held; the samples the copy holds and those the damaged
// file held, each a value with its stamp.
struct RepairedSignals {
    std::uint32_t recovered = 0;
    std::uint32_t found = 0;
    std::uint64_t recoveredSamples = 0;
    std::uint64_t foundSamples = 0;
};

class IRepairEngine {
public:
    virtual ~IRepairEngine() = default;
    // 0: source opened and target created; 17: the source cannot be read.
    virtual ResultCode Begin(const std::filesystem::path& source, const std::filesystem::path& target) = 0;
    // 0: more to do; 18: complete; 17: reading failed; others: writing failed.
    virtual ResultCode Step(int& percent) = 0;
    // Closes both files; a copy that was completed is only sound when this
    // answers 0.
    [[nodiscard]] virtual ResultCode End() = 0;
    // Once Step answered 18.
    virtual RepairedSignals GetRepairedSignals() const = 0;
};

std::unique_ptr<IRepairEngine> MakeStorageRepairEngine();

} // namespace DM
