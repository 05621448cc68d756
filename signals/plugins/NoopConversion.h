#pragma once
// Stored sample read as it is: integers and floating-point values.
// Every conversion offers the same members, which the plotting loops use:
//   Stored             the type the loops keep in their column fields
//   Read(p)            the stored value of a sample (unaligned-safe)
//   Value(s)           the number drawn for it
//   ToDouble(p)        Value(Read(p))
//   Raw(s)             the raw integer handed to an enumeration table
//   Less(a, b)         the order of a pixel column's smallest and largest value
//   ComparesValues     the column's points are told apart by Value, not by Stored
//   SteppedRowTest     the stepped line treats a value without a row as a gap

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace plotting {

template <class T>
struct NoopConversion {
    using Stored = T;
    static constexpr bool ComparesValues = false;
    static constexpr bool SteppedRowTest = std::is_floating_point_v<T>;

    static Stored Read(const T* sample)
    {
        Stored s;
        std::memcpy(&s, sample, sizeof s);
        return s;
    }
    static double Value(Stored s) { return static_cast<double>(s); }
    static double ToDouble(const T* sample) { return Value(Read(sample)); }
    static bool Less(Stored a, Stored b) { return a < b; }

    static std::int64_t Raw(Stored s)
    {
        if constexpr (std::is_floating_point_v<T>) {
            // 2^63 is exact in every floating-point type; NaN fails both tests.
            const double d = static_cast<double>(s);
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
                return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(d);
        } else {
            // Sign- or zero-extended by the type; 64-bit codes keep their bits.
            return static_cast<std::int64_t>(s);
        }
    }
};

} // namespace plotting
