#pragma once
// The bulk of a busy pixel column of double samples, two samples per vector
// instruction: the column's samples are far more than its pixels, so this
// loop is most of what drawing a dense row costs.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plotting {

#if defined(__SSE2__)
inline constexpr bool kVectorColumnGroups = true;
#else
inline constexpr bool kVectorColumnGroups = false;
#endif

// Which samples end a group besides those stamped outside the column.
enum class GroupRowTest {
    None,     // none
    Value,    // a NaN value
    RowOffset // a NaN row offset (value - rowMin) * rowScale
};

// The row test a line loop runs, as cheap as its row mapping allows: with a
// finite rowMin and a finite, non-zero rowScale the row offset is NaN
// exactly when the value is (an infinite or overflowing difference stays
// infinite).
inline GroupRowTest ChooseGroupRowTest(bool rowTest, double rowMin, double rowScale)
{
    if (!rowTest)
        return GroupRowTest::None;
    const double limit = 1.7976931348623157e308;
    const bool finiteMin = rowMin >= -limit && rowMin <= limit;
    const bool finiteScale = rowScale >= -limit && rowScale <= limit && rowScale != 0.0;
    return finiteMin && finiteScale ? GroupRowTest::Value : GroupRowTest::RowOffset;
}

// Takes groups of eight samples from i on while every stamp of a group lies
// in [first, last] (last >= first) and no value is ended by the row test.
// low and high take the groups' extremes as `value < low` and `high < value`
// order them, so that a NaN value never replaces one. Answers the index of
// the first sample not taken. Without vector instructions
// (kVectorColumnGroups false) it takes none.
template <GroupRowTest test>
std::int32_t TakeDoubleColumnGroups(const double* values, const std::int64_t* times, std::int32_t i,
                                    std::int32_t count, std::int64_t first, std::int64_t last, double rowMin,
                                    double rowScale, double& low, double& high)
{
#if defined(__SSE2__)
    // A stamp t lies in [first, last] exactly when neither t - first nor
    // last - t, taken modulo 2^64, has its top bit set: both differences
    // below 2^63 add up to last - first without wrapping, so each is at most
    // that span.
    const __m128i firstStamp = _mm_set1_epi64x(first);
    const __m128i lastStamp = _mm_set1_epi64x(last);
    // MINPD(a, b) is a < b ? a : b and MAXPD(a, b) is a > b ? a : b: with
    // the extreme so far as b they order as the scalar loops do.
    constexpr int kAccumulators = test == GroupRowTest::None ? 4 : 1;
    __m128d lows[kAccumulators];
    __m128d highs[kAccumulators];
    for (int k = 0; k < kAccumulators; ++k) {
        lows[k] = _mm_set1_pd(low);
        highs[k] = _mm_set1_pd(high);
    }
    std::int32_t j = i;
    for (; count - j >= 8; j += 8) {
        __m128i outside = _mm_setzero_si128();
        __m128d group[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i stamps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(times + j + 2 * k));
            outside = _mm_or_si128(outside, _mm_or_si128(_mm_sub_epi64(stamps, firstStamp),
                                                          _mm_sub_epi64(lastStamp, stamps)));
            group[k] = _mm_loadu_pd(values + j + 2 * k);
        }
        __m128d ended = _mm_castsi128_pd(outside);
        if constexpr (test == GroupRowTest::Value) {
            // Unordered when either operand is NaN.
            ended = _mm_or_pd(ended, _mm_or_pd(_mm_cmpunord_pd(group[0], group[1]),
                                               _mm_cmpunord_pd(group[2], group[3])));
        } else if constexpr (test == GroupRowTest::RowOffset) {
            const __m128d offset = _mm_set1_pd(rowMin);
            const __m128d scale = _mm_set1_pd(rowScale);
            for (int k = 0; k < 4; ++k) {
                const __m128d row = _mm_mul_pd(_mm_sub_pd(group[k], offset), scale);
                ended = _mm_or_pd(ended, _mm_cmpunord_pd(row, row));
            }
        }
        if (_mm_movemask_pd(ended) != 0)
            break;
        if constexpr (test == GroupRowTest::None) {
            for (int k = 0; k < 4; ++k) {
                lows[k] = _mm_min_pd(group[k], lows[k]);
                highs[k] = _mm_max_pd(group[k], highs[k]);
            }
        } else {
            // No NaN in the group: its extremes in any order.
            const __m128d groupLow =
                _mm_min_pd(_mm_min_pd(group[0], group[1]), _mm_min_pd(group[2], group[3]));
            const __m128d groupHigh =
                _mm_max_pd(_mm_max_pd(group[0], group[1]), _mm_max_pd(group[2], group[3]));
            lows[0] = _mm_min_pd(groupLow, lows[0]);
            highs[0] = _mm_max_pd(groupHigh, highs[0]);
        }
    }
    for (int k = 0; k < kAccumulators; ++k) {
        double lanes[2];
        _mm_storeu_pd(lanes, lows[k]);
        for (double lane : lanes)
            low = lane < low ? lane : low;
        _mm_storeu_pd(lanes, highs[k]);
        for (double lane : lanes)
            high = high < lane ? lane : high;
    }
    return j;
#else
    (void)values, (void)times, (void)count, (void)first, (void)last, (void)rowMin, (void)rowScale, (void)low,
        (void)high;
    return i;
#endif
}

} // namespace plotting
