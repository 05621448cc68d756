#pragma once
// Header and block checksums are compared here. A fuzzing build lets a
// mismatch pass, so that mutated files reach the parsers behind the checks;
// every other build refuses it, and the unit tests cover the checks.

#include <cstdint>

namespace DM {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr bool ChecksumsEnforced = false;
#else
inline constexpr bool ChecksumsEnforced = true;
#endif

inline bool ChecksumMatches(std::uint32_t stored, std::uint32_t computed)
{
    return stored == computed || !ChecksumsEnforced;
}

} // namespace DM
