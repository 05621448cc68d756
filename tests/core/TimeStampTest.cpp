/*
 * Checks TimeStamp's conversions between nanosecond counts, durations and local calendar fields,
 * its ordering, and its day measures, in the central European zone the TimeZonePinned fixture sets
 * for the calendar tests. A value holds whole seconds and a nanosecond part, and the cases show
 * that the two builders split a negative count differently. FromCalendar reports bad input by
 * throwing CHResultException. E_FAIL marks a field out of range and E_INVALIDARG a local time
 * before the epoch.
 */
#include "core/TimeStamp.h"

#include "core/HResultException.h"
#include "TimeZonePin.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using TimeStampCalendar = TimeZonePinned;

// Turns the exception FromCalendar throws into its HRESULT, and S_OK when nothing is thrown, so
// that tables of fields can be compared against one code each.
HRESULT CalendarError(int y, int mo, int d, int h, int mi, int s)
{
    try {
        TimeStamp().FromCalendar(y, mo, d, h, mi, s, 0);
    } catch (const CHResultException& e) {
        return e.GetCode();
    }
    return S_OK;
}

TEST(TimeStamp, NanosecondCountsAndDurations)
{
    struct Case {
        int64_t count;
        int64_t seconds;
        int32_t nanos;
    };
    // FromNanoseconds gives the nanosecond part the sign of the count instead of borrowing a
    // second, so -1 ns is 0 s and -1 ns, and -2500000000 is -2 s and -500000000 ns. ToNanoseconds
    // must give the same count back exactly.
    for (const Case& c : {Case{-1, 0, -1}, Case{1500000000, 1, 500000000}, Case{-2500000000, -2, -500000000},
             Case{0, 0, 0}}) {
        const TimeStamp t = TimeStamp().FromNanoseconds(c.count);
        EXPECT_EQ(t.GetSeconds(), c.seconds) << c.count;
        EXPECT_EQ(t.GetNanoseconds(), c.nanos) << c.count;
        EXPECT_EQ(t.ToNanoseconds(), c.count);
    }
    // FromDuration normalises the other way. The same -1 ns becomes -1 s plus 999999999 ns.
    TimeStamp d = TimeStamp().FromDuration(0, 0, 0, 0, -1);
    EXPECT_EQ(d.GetSeconds(), -1);
    EXPECT_EQ(d.GetNanoseconds(), 999999999);
    EXPECT_EQ(TimeStamp().FromDuration(1, 0, 0, 0, 0).GetSeconds(), 86400);
    // Parts may be negative or past their usual range and are simply summed: 90000 - 3660 + 70 s,
    // plus 2 s carried out of 2000000001 ns, gives 86412 s and 1 ns.
    d = TimeStamp().FromDuration(0, 25, -61, 70, 2000000001);
    EXPECT_EQ(d.GetSeconds(), 25 * 3600 - 61 * 60 + 70 + 2);
    EXPECT_EQ(d.GetNanoseconds(), 1);
    // 32-bit parts are widened before they are multiplied.
    EXPECT_EQ(TimeStamp().FromDuration(30000, 0, 0, 0, 0).GetSeconds(), int64_t{30000} * 86400);
}

TEST(TimeStamp, OrderComparesSecondsThenSignedNanoseconds)
{
    // Building from one combined count keeps the seconds and the nanoseconds under the same sign.
    auto at = [](int64_t s, int32_t ns) { return TimeStamp().FromNanoseconds(s * 1000000000 + ns); };
    EXPECT_TRUE(at(5, 1) < at(5, 2));
    EXPECT_FALSE(at(5, 2) < at(5, 1));
    EXPECT_TRUE(at(5, 2) > at(5, 1));
    // Seconds decide first. -1 s with 999999999 ns is still earlier than zero, even though its
    // nanosecond part is the larger.
    const TimeStamp before = TimeStamp().FromDuration(0, 0, 0, 0, -1); // -1 s, 999999999 ns
    EXPECT_TRUE(before < TimeStamp());
    EXPECT_TRUE(TimeStamp() > before);
    const TimeStamp same = at(7, 3);
    EXPECT_FALSE(same < same);
    EXPECT_FALSE(same > same);
}

TEST_F(TimeStampCalendar, ValidatesFieldsAndCarriesDaysBeyondTheMonth)
{
    EXPECT_EQ(CalendarError(1969, 12, 31, 23, 59, 59), E_FAIL);
    // Each array pushes one field just past its range: month 0 and 13, day 0 and 32, hour 24 and
    // -1, minute 60, second 60. Every one of them gives E_FAIL.
    for (auto [mo, d, h, mi, s] : {std::array{0, 1, 0, 0, 0}, std::array{13, 1, 0, 0, 0}, std::array{1, 0, 0, 0, 0},
             std::array{1, 32, 0, 0, 0}, std::array{1, 1, 24, 0, 0}, std::array{1, 1, 0, 60, 0},
             std::array{1, 1, 0, 0, 60}, std::array{1, 1, -1, 0, 0}})
        EXPECT_EQ(CalendarError(2020, mo, d, h, mi, s), E_FAIL) << mo << " " << d << " " << h << " " << mi << " " << s;
    // Local midnight of 1970-01-01 lies before the epoch in central Europe.
    EXPECT_EQ(CalendarError(1970, 1, 1, 0, 0, 0), E_INVALIDARG);

    // The day is checked only against 1 to 31 and not against the month's length, so 31 April
    // carries over into 1 May.
    const TimeStamp carried = TimeStamp().FromCalendar(2023, 4, 31, 0, 0, 0, 0);
    EXPECT_EQ(carried.GetSeconds(), 1682892000); // 2023-05-01 00:00 CEST
    EXPECT_EQ(carried.GetNanoseconds(), 0);
    // A nanosecond argument above one second carries as well: 2000000001 ns adds 2 s and leaves 1
    // ns.
    const TimeStamp extra = TimeStamp().FromCalendar(2000, 1, 3, 4, 55, 55, 2000000001);
    EXPECT_EQ(extra.GetSeconds(), 946871755 + 2);
    EXPECT_EQ(extra.GetNanoseconds(), 1);

    // A FromCalendar that throws must leave the object's earlier value of 42 ns in place.
    TimeStamp kept = TimeStamp().FromNanoseconds(42);
    EXPECT_THROW(kept.FromCalendar(2020, 2, 30, 24, 0, 0, 0), CHResultException);
    EXPECT_EQ(kept.ToNanoseconds(), 42);
}

TEST_F(TimeStampCalendar, TimeOfDayOnNormalAndDaylightSavingDays)
{
    // On a day without a clock change, both modes of GetTimeOfDay give 12 h and 0.5 s, which is
    // 43200500000000 ns.
    const TimeStamp normal = TimeStamp().FromCalendar(2023, 6, 15, 12, 0, 0, 500000000);
    EXPECT_EQ(normal.GetTimeOfDay(false), 43200500000000);
    EXPECT_EQ(normal.GetTimeOfDay(true), 43200500000000);

    // 2023-03-26: clocks go from 02:00 to 03:00, so 12:00 is 11 h after midnight.
    const TimeStamp spring = TimeStamp().FromCalendar(2023, 3, 26, 12, 0, 0, 250);
    EXPECT_EQ(spring.GetSeconds(), 1679824800);
    // GetTimeOfDay(false) measures the time actually elapsed since local midnight.
    // GetTimeOfDay(true) gives the wall-clock reading, which here is one hour more than the
    // elapsed time.
    EXPECT_EQ(spring.GetTimeOfDay(false), 39600000000250);
    EXPECT_EQ(spring.GetTimeOfDay(true), 43200000000250);
    // 2023-10-29: one hour repeats, 12:00 is 13 h after midnight.
    const TimeStamp autumn = TimeStamp().FromCalendar(2023, 10, 29, 12, 0, 0, 0);
    // 13 h = 46800 s elapsed, because the repeated hour counts twice.
    EXPECT_EQ(autumn.GetTimeOfDay(false), 46800000000000);

    // GetDayStart gives local midnight as a nanosecond count of whole seconds. It must be the same
    // for times on either side of the switch.
    const int64_t dayStart = spring.GetDayStart();
    EXPECT_EQ(dayStart % 1000000000, 0);
    // Hour 2 is left out because under the pinned rule that hour does not exist locally on this
    // day.
    for (int hour : {0, 1, 3, 23})
        EXPECT_EQ(TimeStamp().FromCalendar(2023, 3, 26, hour, 59, 59, 999999999).GetDayStart(), dayStart) << hour;
    EXPECT_EQ(dayStart, TimeStamp().FromCalendar(2023, 3, 26, 0, 0, 0, 0).ToNanoseconds());
}

} // namespace
