#pragma once
// The samples of one channel group's records collected column by column and
// handed to the storage engine in runs, so that a record costs one decode
// per channel rather than one storage call per channel.

#include "dm/ResultCodes.h"

#include <cstdint>
#include <vector>

namespace DM {
class SourceRef;
}

namespace MDF4 {

class CRecordBatch {
public:
    static constexpr std::uint32_t kRows = 4096;

    // Columns are numbered in the order they are added.
    std::size_t AddColumn(std::uint32_t slot, std::uint32_t sampleSize);
    std::size_t GetColumnCount() const { return m_columns.size(); }

    // Whether a record at time may follow the rows taken so far (and those
    // stored before): stamps must rise strictly and stay in the trace's range.
    bool Accepts(std::int64_t time) const;
    // Starts a row; the caller fills every column's value or marks it empty.
    void AddRow(std::int64_t time);
    // The current row's bytes of a column.
    std::uint8_t* Value(std::size_t column);
    // The current row of a column is stored without value.
    void SetNoValue(std::size_t column);
    bool IsFull() const { return m_rows == kRows; }

    // Stores the rows taken and starts empty.
    [[nodiscard]] DM::ResultCode Flush(DM::SourceRef& source);

private:
    struct Column {
        std::uint32_t slot;
        std::uint32_t sampleSize;
        std::vector<std::uint8_t> values;
        std::vector<std::uint8_t> noValue;
        bool hasNoValue = false;
    };

    std::vector<Column> m_columns;
    std::vector<std::int64_t> m_times = std::vector<std::int64_t>(kRows);
    std::uint32_t m_rows = 0;
    std::int64_t m_lastTime = -1;
};

} // namespace MDF4
