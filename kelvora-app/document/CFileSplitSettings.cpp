/*
 * Reads and writes the file-split settings as a FileSplitSettings XML element and turns the split
 * time value and unit into a period in nanoseconds.
 */
#include "kelvora-app/document/CFileSplitSettings.h"

#include "core/CXmlArchive.h"

#include <ctime>
#include <limits>

namespace {

// Nanoseconds per unit, indexed by splitTimeUnit: a minute, an hour and a day.
constexpr int64_t kUnitLengths[] = {60000000000, 3600000000000, CFileSplitSettings::DayNanoseconds};

template <typename T>
void ReadNumber(CXmlArchive& scope, const char* name, T& value)
{
    // A missing or unreadable element leaves value as it was, so defaults survive.
    int64_t number = 0;
    if (scope.FindElement(name, false, true) && scope.GetInt64(number))
        value = static_cast<T>(number);
}

TimeStamp TodaysMidnight()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // tm_isdst -1 lets mktime decide whether daylight saving applies at midnight.
    local.tm_isdst = -1;
    return TimeStamp().FromTime(std::mktime(&local));
}

} // namespace

CFileSplitSettings::CFileSplitSettings() : alignTime(TodaysMidnight()) {}

int64_t CFileSplitSettings::GetPeriod() const
{
    if (splitTimeUnit < Minutes || splitTimeUnit > Days)
        return 0;
    const int64_t unit = kUnitLengths[splitTimeUnit];
    // Clamped instead of overflowing: 90 minutes give 90 × 60000000000 = 5400000000000, while any
    // value above max/unit gives the int64 maximum.
    if (splitTimeValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / unit))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(splitTimeValue) * unit;
}

bool CFileSplitSettings::ReadXml(CXmlArchive& archive)
{
    if (archive.FindElement("FileSplitSettings", false, false)) {
        CXmlArchive scope = archive.GetElementArchive(true);
        ReadNumber(scope, "SplitMode", splitMode);
        ReadNumber(scope, "SplitFileSize", splitFileSize);
        ReadNumber(scope, "SplitTimeValue", splitTimeValue);
        ReadNumber(scope, "SplitTimeUnit", splitTimeUnit);
        ReadNumber(scope, "Align", align);
        // Starts from the current alignment so a missing AlignTime keeps it.
        int64_t nanoseconds = alignTime.ToNanoseconds();
        ReadNumber(scope, "AlignTime", nanoseconds);
        // Only whole seconds survive: 1500000000 ns comes back as 1 s.
        alignTime = TimeStamp().FromTime(static_cast<std::time_t>(nanoseconds / 1000000000));
        ReadNumber(scope, "RingBuffer", ringBuffer);
        ReadNumber(scope, "RingBufDays", ringBufDays);
    }
    // Counts the archive's errors overall, so a missing element alone still answers true.
    return archive.GetErrorCount() == 0;
}

void CFileSplitSettings::WriteXml(CXmlArchive& archive) const
{
    archive.BeginElement("FileSplitSettings", true);
    archive.AddElementInt64("SplitMode", splitMode);
    archive.AddElementInt64("SplitFileSize", splitFileSize);
    archive.AddElementInt64("SplitTimeValue", splitTimeValue);
    archive.AddElementInt64("SplitTimeUnit", splitTimeUnit);
    archive.AddElementInt64("Align", align);
    archive.AddElementInt64("AlignTime", alignTime.ToNanoseconds());
    archive.AddElementInt64("RingBuffer", ringBuffer);
    archive.AddElementInt64("RingBufDays", ringBufDays);
    archive.EndElement(true);
}
