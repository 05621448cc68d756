#pragma once
// An instant or a duration with nanosecond resolution: whole seconds since
// 1970-01-01 00:00:00 UTC plus nanoseconds. Calendar operations use local
// time; failures throw CHResultException with E_FAIL (bad calendar fields) or
// E_INVALIDARG (a time the local-time conversion cannot represent).

#include <cstdint>
#include <ctime>
#include <string>

class TimeStamp {
public:
    TimeStamp() = default;

    // Setters; each answers the stamp so that TimeStamp().FromNanoseconds(n) reads naturally.
    TimeStamp& FromTime(time_t t);
    // Truncates toward zero: a negative count gives negative seconds and nanoseconds.
    TimeStamp& FromNanoseconds(int64_t count);
    // Local calendar time; the stamp is unchanged when this throws.
    TimeStamp& FromCalendar(int year, int month, int day, int hour, int minute, int second, int nanoseconds);
    // Unvalidated parts of a duration, normalised.
    TimeStamp& FromDuration(int days, int hours, int minutes, int seconds, int nanoseconds);

    // The current time from the precise clock.
    static TimeStamp Now();

    time_t GetSeconds() const { return m_seconds; }
    int32_t GetNanoseconds() const { return m_nanoseconds; }
    int64_t ToNanoseconds() const { return m_seconds * 1000000000 + m_nanoseconds; }

    bool operator<(const TimeStamp& other) const;
    bool operator>(const TimeStamp& other) const;

    // Nanoseconds since local midnight: the wall-clock reading with fromFields,
    // else the real time elapsed since midnight (23 or 25 hours on the days
    // daylight saving starts or ends).
    int64_t GetTimeOfDay(bool fromFields) const;
    // Nanosecond count of local midnight of the stamp's day.
    int64_t GetDayStart() const;

    // Text of the difference to reference (ns): wcsftime codes plus "%h" total
    // hours, "%s" total seconds and the digit groups "%ms", "%µs", "%ns".
    std::wstring Format(const std::wstring& format, int64_t reference, bool rounding, bool utc) const;
    // wcsftime of the whole seconds in local time.
    std::wstring FormatLocal(const std::wstring& format) const;
    // The stamp as a signed duration: the own codes plus "%D", "%H", "%M", "%S"
    // (with "#" unpadded) and "%%".
    std::wstring FormatDuration(const std::wstring& format, bool rounding) const;
    // Reads a typed time laid out like the display format; a text that does not
    // fit leaves the stamp unchanged, impossible numbers are clamped.
    void Parse(const std::wstring& text, const std::wstring& format, int64_t reference);

private:
    int64_t m_seconds = 0;
    int32_t m_nanoseconds = 0;
};

// The picture of a display format: each digit position holds the letter of its
// field, taken from letters (ten characters: year, month, day, hour 24, hour
// 12 or total, minute, second, millisecond, microsecond, nanosecond digit).
std::wstring BuildTimeFieldMask(const std::wstring& format, const std::wstring& letters);
