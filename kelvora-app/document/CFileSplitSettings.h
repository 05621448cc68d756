#pragma once
// How a recording is split into several trace files and whether the files
// form a ring buffer. Kept with every document and edited by the split
// dialog; no part of the program splits by it yet.

#include "core/TimeStamp.h"

#include <cstdint>

class CXmlArchive;

class CFileSplitSettings {
public:
    enum Mode { NoChoice = -1, DoNotSplit = 0, BySize = 1, ByTime = 2 };
    enum Unit { Minutes = 0, Hours = 1, Days = 2 };
    static constexpr int64_t DayNanoseconds = 86400000000000;

    // The align time starts as today's local midnight.
    CFileSplitSettings();

    // Split time value × unit length in nanoseconds; 0 for a unit outside
    // 0–2 (only a stored trace can hold one); saturated instead of overflowing.
    int64_t GetPeriod() const;

    // Reads the optional "FileSplitSettings" child of the archive's scope: a
    // missing element counts nothing, a missing child counts an error and
    // keeps its field. Answers whether the archive is free of errors.
    bool ReadXml(CXmlArchive& archive);
    void WriteXml(CXmlArchive& archive) const;

    int32_t splitMode = DoNotSplit;
    uint32_t splitFileSize = 100;
    uint32_t splitTimeValue = 1;
    int32_t splitTimeUnit = Days;
    int32_t align = 1;
    // Whole seconds.
    TimeStamp alignTime;
    int32_t ringBuffer = 0;
    uint32_t ringBufDays = 7;
};
