/*
 * Stores samples in fixed buffers of kRows rows per column, with one shared time vector. AddRow
 * advances the row count, Value and SetNoValue address the newest row, and Flush hands every
 * column to AddSampleRows in one call and starts over. AddRow must come before Value or
 * SetNoValue, since both index row m_rows - 1.
 */
#include "exchange/mdfimport/CRecordBatch.h"

#include "dm/SampleColumn.h"
#include "dm/SignalStoreValues.h"
#include "dm/SourceRef.h"

#include <algorithm>

namespace MDF4 {

std::size_t CRecordBatch::AddColumn(std::uint32_t slot, std::uint32_t sampleSize)
{
    // Each column holds kRows samples of sampleSize bytes back to back plus one no-value byte per
    // row: 4096 rows of an 8-byte sample take 32768 bytes.
    m_columns.push_back({slot, sampleSize, std::vector<std::uint8_t>(std::size_t{kRows} * sampleSize),
                         std::vector<std::uint8_t>(kRows)});
    return m_columns.size() - 1;
}

bool CRecordBatch::Accepts(std::int64_t time) const
{
    // m_lastTime starts at -1, so the first row needs a time of 0 or more; Flush leaves it as it
    // is, so the rising order also holds across runs.
    return time > m_lastTime && time <= DM::MaxSampleTime;
}

void CRecordBatch::AddRow(std::int64_t time)
{
    m_times[m_rows++] = time;
    m_lastTime = time;
}

std::uint8_t* CRecordBatch::Value(std::size_t column)
{
    Column& c = m_columns[column];
    return c.values.data() + std::size_t{m_rows - 1} * c.sampleSize;
}

void CRecordBatch::SetNoValue(std::size_t column)
{
    Column& c = m_columns[column];
    c.noValue[m_rows - 1] = 1;
    c.hasNoValue = true;
}

DM::ResultCode CRecordBatch::Flush(DM::SourceRef& source)
{
    // Without columns the rows taken are dropped and success is answered.
    if (m_rows == 0 || m_columns.empty()) {
        m_rows = 0;
        return DM::Result::Success;
    }
    std::vector<DM::SampleColumn> columns;
    columns.reserve(m_columns.size());
    for (const Column& c : m_columns)
        columns.push_back({c.slot, c.values.data(), c.hasNoValue ? c.noValue.data() : nullptr});
    const DM::ResultCode code = source.AddSampleRows(columns, m_times.data(), m_rows);
    for (Column& c : m_columns) {
        if (c.hasNoValue)
            std::fill_n(c.noValue.begin(), m_rows, std::uint8_t{0});
        c.hasNoValue = false;
    }
    m_rows = 0;
    return code;
}

} // namespace MDF4
