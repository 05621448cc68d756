/*
 * Builds, compares and splits time stamps held as whole seconds since 1970 plus a nanosecond part.
 * Calendar input goes through LocalCalendarToTime, which range-checks the fields and converts them
 * as local time. Each From method sets both parts and returns the object, so calls can chain.
 */
#include "core/TimeStamp.h"

#include "core/CHighPrecisionTimer.h"
#include "core/HResultException.h"
#include "core/LocalTime.h"

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

// Carries whole seconds out of the nanosecond part and keeps that part in 0..999999999, borrowing
// a second when it is negative. Example: 2 s and -300000000 ns become 1 s and 700000000 ns.
void Normalise(int64_t& seconds, int64_t& nanoseconds)
{
    seconds += nanoseconds / kNanosPerSecond;
    nanoseconds %= kNanosPerSecond;
    if (nanoseconds < 0) {
        nanoseconds += kNanosPerSecond;
        --seconds;
    }
}

// Validates the calendar fields and converts them as local time.
time_t LocalCalendarToTime(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0
        || minute > 59 || second < 0 || second > 59)
        throw CHResultException(E_FAIL);
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // tm_isdst -1 leaves it to the conversion to decide whether daylight saving is in effect.
    fields.tm_isdst = -1;
    const time_t t = localtime64::MakeLocal(fields);
    if (t == -1)
        throw CHResultException(E_INVALIDARG);
    return t;
}

} // namespace

TimeStamp& TimeStamp::FromTime(time_t t)
{
    m_seconds = t;
    m_nanoseconds = 0;
    return *this;
}

TimeStamp& TimeStamp::FromNanoseconds(int64_t count)
{
    m_seconds = count / kNanosPerSecond;
    m_nanoseconds = static_cast<int32_t>(count % kNanosPerSecond);
    return *this;
}

TimeStamp& TimeStamp::FromCalendar(int year, int month, int day, int hour, int minute, int second, int nanoseconds)
{
    int64_t seconds = LocalCalendarToTime(year, month, day, hour, minute, second);
    int64_t nanos = nanoseconds;
    Normalise(seconds, nanos);
    m_seconds = seconds;
    m_nanoseconds = static_cast<int32_t>(nanos);
    return *this;
}

TimeStamp& TimeStamp::FromDuration(int days, int hours, int minutes, int seconds, int nanoseconds)
{
    // Example: 1 day, 2 hours, 0 minutes and 5 seconds give 26*3600 + 5 = 93605 seconds. Widening
    // to int64_t first keeps large day counts from overflowing int.
    int64_t total = ((int64_t{days} * 24 + hours) * 60 + minutes) * 60 + seconds;
    int64_t nanos = nanoseconds;
    Normalise(total, nanos);
    m_seconds = total;
    m_nanoseconds = static_cast<int32_t>(nanos);
    return *this;
}

TimeStamp TimeStamp::Now()
{
    return TimeStamp().FromNanoseconds(GetPreciseTime());
}

bool TimeStamp::operator<(const TimeStamp& other) const
{
    return m_seconds < other.m_seconds || (m_seconds == other.m_seconds && m_nanoseconds < other.m_nanoseconds);
}

bool TimeStamp::operator>(const TimeStamp& other) const
{
    return m_seconds > other.m_seconds || (m_seconds == other.m_seconds && m_nanoseconds > other.m_nanoseconds);
}

int64_t TimeStamp::GetTimeOfDay(bool fromFields) const
{
    tm local{};
    localtime64::ToLocal(m_seconds, local);
    // With fromFields, or on 1 January 1970 local time, the time of day is built from the local
    // hour, minute and second. A failed conversion makes each of those -1.
    if (fromFields || (local.tm_year == 70 && local.tm_mon == 0 && local.tm_mday == 1)) {
        tm again{};
        const bool ok = localtime64::ToLocal(m_seconds, again);
        const int64_t hour = ok ? again.tm_hour : -1;
        const int64_t minute = ok ? again.tm_min : -1;
        const int64_t second = ok ? again.tm_sec : -1;
        return ((hour * 60 + minute) * 60 + second) * kNanosPerSecond + m_nanoseconds;
    }
    // Otherwise midnight comes from converting the same local date at 00:00, so the difference
    // counts the seconds that have actually passed since then.
    const int64_t midnight = local.tm_year < 0
        ? 0
        : LocalCalendarToTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0);
    return (m_seconds - midnight) * kNanosPerSecond + m_nanoseconds;
}

int64_t TimeStamp::GetDayStart() const
{
    // The start of the local day in nanoseconds: the stamp minus the time elapsed since its local
    // midnight.
    return ToNanoseconds() - GetTimeOfDay(false);
}
