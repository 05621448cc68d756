#pragma once
// A boolean sample is one stored byte: any value but 0 is 1.0. The byte is read
// as a byte so that stored values other than 0 and 1 stay well defined.

#include <cstdint>
#include <cstring>

namespace plotting {

template <class T>
struct BoolConversion {
    static_assert(sizeof(T) == 1);
    using Stored = std::uint8_t;
    static constexpr bool ComparesValues = true;
    static constexpr bool SteppedRowTest = false;

    static Stored Read(const T* sample)
    {
        Stored s;
        std::memcpy(&s, sample, 1);
        return s;
    }
    static double Value(Stored s) { return s != 0 ? 1.0 : 0.0; }
    static double ToDouble(const T* sample) { return Value(Read(sample)); }
    static bool Less(Stored a, Stored b) { return a < b; }
    static std::int64_t Raw(Stored s) { return s; }
};

} // namespace plotting
