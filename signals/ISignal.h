#pragma once
// The document-level signal as modules and other parts of the program see it:
// names, the sample range with the signal's time offset applied, and locked
// access to its samples. Times are signed 64-bit nanoseconds; bit 62 of a
// sample's time stamp marks a sample without value.

#include <cstdint>
#include <string>

class ISignal {
public:
    virtual ~ISignal() = default;

    virtual std::wstring GetSymbolicName() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual std::wstring GetComment() const = 0;
    virtual std::wstring GetUnit() const = 0;
    virtual std::wstring GetGroup() const = 0;
    // Empty when the signal has no data source.
    virtual std::wstring GetDataSourceName() const = 0;
    virtual std::wstring GetLinkIdText() const = 0;
    // Observed minimum and maximum of the values.
    virtual double GetMin() const = 0;
    virtual double GetMax() const = 0;
    virtual std::int64_t GetFirstTime() const = 0;
    // One nanosecond after the last sample.
    virtual std::int64_t GetEndTime() const = 0;
    virtual std::int64_t GetSampleCount() const = 0;
    // Locks the block that holds *time (the first block for an earlier time)
    // and hands out its data, its count + 1 time stamps and its first sample
    // index; *time becomes the block's first time and *blockEnd its end. A
    // count above 0 keeps the lock, which one Unlock releases; 0 keeps nothing.
    virtual int LockBlock(std::int64_t* time, std::int64_t* blockEnd, const void** data, const std::int64_t** times,
                          std::int64_t* firstIndex) = 0;
    virtual void Unlock() = 0;
    // Every output may be null.
    virtual bool FindSample(std::int64_t time, std::int64_t* index, std::int64_t* sampleTime, std::wstring* text,
                            double* value) = 0;
    virtual bool GetSampleAt(std::int64_t index, std::int64_t* sampleTime, std::wstring* text, double* value) = 0;
    // The text of a sample of the block locked last.
    virtual std::wstring& GetValueText(std::wstring& out, int index, bool showControlCharacters) = 0;
};
