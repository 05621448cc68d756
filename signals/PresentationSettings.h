#pragma once
// The process-wide choices of how times, signal names and the sample bar are
// shown in every document. Read from the profile section "Settings" once at
// start, changed by the presentation options and the time-format commands.

#include "signals/AutoFormat.h"
#include "signals/SignalNameShortening.h"

#include <cstdint>
#include <string>

namespace plat {
class DC;
}

class ISignal;
class TimeStamp;

struct PresentationSettings {
    // 4 × family + precision: families 0 date and time, 1 time of day,
    // 2 total hours, 3 total seconds; precisions s, ms, µs, ns.
    std::int32_t TimeFormat = 1;
    // Header lines: 0 symbolic name, 1 technical name, 2 comment, 3 data
    // source name, 4 (second line only) none.
    std::int32_t PrimaryHdrText = 0;
    std::int32_t SecondaryHdrText = 1;
    SignalNameShortening SymbolShortening;
    SignalNameShortening NameShortening;
    AutoFormat AutoFormatFlags;
    // Sample bar: label column 0 none, 1 symbolic name, 2 technical name, 3 comment.
    std::int32_t LabelBar = 0;
    std::int32_t RedCurSampleBar = 1;
    std::int32_t BlueCurSampleBar = 1;
    std::int32_t LastSampleBar = 1;
    std::int32_t CurveColorValues = 0;
    std::int32_t CompactGraphView = 0;
    std::int32_t UnitBar = 0;

    // Not stored.
    bool RelativeTimeDisplay = false;
    // The TimeFormat of absolute and of relative display.
    std::int32_t TimeFormatPair[2] = {1, 9};
    // For comments, data-source names and empty texts; never changed.
    SignalNameShortening UnchangedRule;
};

PresentationSettings& GetPresentationSettings();

// Reads the stored values of section "Settings", each with its current value
// as default; out-of-range time and header choices are clamped.
void LoadViewSettings();
// 0 absolute, 1 relative measurement time; writes "TimeFormat".
void SetTimeFormat(int index);
void LoadTimeFormatPatterns();
// The time-stamp pattern of a TimeFormat value (0 to 15).
std::wstring GetTimeStampPattern(int index);
// Flags: 0x10 date only, 8 time of day, 4 finest precision, 2 no nanoseconds.
std::wstring GetAbsoluteTimeFormatPattern(int flags);
// duration may be null; flags bit 2 (value 2) drops nanoseconds.
std::wstring GetDurationFormatPattern(const TimeStamp* duration, int flags);
std::wstring GetSignalHeaderText(const ISignal& signal, bool primary, SignalNameShortening* rule);
std::wstring GetShortSignalHeaderText(const ISignal& signal, bool primary, const plat::DC* dc, int width);
std::wstring GetShortSignalName(const ISignal& signal, const plat::DC* dc, int width);
std::wstring GetShortSignalSymbol(const ISignal& signal, const plat::DC* dc, int width);
// Largest time scale in pixels per nanosecond, by the shown precision.
double GetMaxZoomScale();
// Number of enabled sample-bar columns.
int GetInfoBarCount();
