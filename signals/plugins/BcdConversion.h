#pragma once
// Packed BCD samples of 2 or 4 bytes: two decimal digits per byte, least
// significant byte first, high nibble the tens. The signed forms keep one digit
// in the low nibble of the top byte and the sign in its bit 7. A nibble above 9
// makes the value NaN.

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace plotting {

// digits(b) for every byte: 10 * high + low, NaN when a nibble is above 9.
constexpr std::array<double, 256> MakeBcdDigitTable()
{
    std::array<double, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const int high = b >> 4;
        const int low = b & 0x0F;
        table[b] = (high > 9 || low > 9) ? std::numeric_limits<double>::quiet_NaN() : 10.0 * high + low;
    }
    return table;
}
inline constexpr std::array<double, 256> BcdDigitTable = MakeBcdDigitTable();

template <class T>
struct BcdConversion {
    static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4));
    using Stored = T;
    static constexpr bool ComparesValues = true;
    static constexpr bool SteppedRowTest = true;

    static Stored Read(const T* sample)
    {
        Stored s;
        std::memcpy(&s, sample, sizeof s);
        return s;
    }

    static double Value(Stored code)
    {
        using U = std::make_unsigned_t<T>;
        const U u = static_cast<U>(code);
        constexpr int top = sizeof(T) * 8 - 8;
        double value = 0.0;
        double weight = 1.0;
        for (int shift = 0; shift < top; shift += 8, weight *= 100.0)
            value += weight * BcdDigitTable[(u >> shift) & 0xFF];
        const unsigned topByte = static_cast<unsigned>(u >> top) & 0xFF;
        if constexpr (std::is_signed_v<T>) {
            value += weight * BcdDigitTable[topByte & 0x0F];
            return (topByte & 0x80) ? -value : value;
        } else {
            return value + weight * BcdDigitTable[topByte];
        }
    }

    static double ToDouble(const T* sample) { return Value(Read(sample)); }

    // Ordered by the decoded value: stored codes of signed BCD do not order
    // like their values (0x8999 is -999 but compares above 0x8001, -1).
    static bool Less(Stored a, Stored b) { return Value(a) < Value(b); }

    // Enumeration tables take the stored code, not the decoded number.
    static std::int64_t Raw(Stored s) { return static_cast<std::int64_t>(s); }
};

} // namespace plotting
