/*
 * Builds the "Time" section's lines: the time at each cursor formatted by the document, and, when
 * both cursors are set, their distance as a time stamp and as a frequency.
 */
#include "kelvora-app/toolboxes/measure/CTimeMeasureSection.h"

#include "core/TimeStamp.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"

#include <cwchar>
#include <iterator>

namespace {

constexpr UINT kTitle = 176;
constexpr UINT kDifference = 178;
constexpr UINT kFrequency = 180;

} // namespace

CTimeMeasureSection::CTimeMeasureSection() : CMeasureSection(kTitle, L"TimeMeasureSection") {}

std::wstring CTimeMeasureSection::FrequencyText(std::int64_t distance)
{
    // A zero distance would divide by zero, so it shows "n/a" instead.
    if (distance == 0)
        return NotAvailableText();
    double frequency = 1e9 / double(distance);
    const wchar_t* unit = L"Hz";
    // Example: a distance of 250,000 ns gives 4000 Hz, which becomes 4.000 kHz; 2,000,000 ns stays
    // 500.000 Hz.
    if (frequency >= 1000) {
        frequency *= 0.001;
        unit = L"kHz";
    }
    wchar_t buffer[64];
    std::swprintf(buffer, std::size(buffer), L"%.3f %ls", frequency, unit);
    return buffer;
}

std::vector<MeasureLine> CTimeMeasureSection::MakeLines(int a) const
{
    std::vector<MeasureLine> lines;
    const CKelvoraDoc* document = m_state.document;
    // Without a document there is nothing to format, so the section stays empty.
    if (document == nullptr)
        return lines;
    AddCursorLines(lines, 0, a, [&](bool red) {
        const CFlag* cursor = red ? m_state.red : m_state.blue;
        return document->FormatTime(TimeStamp().FromNanoseconds(cursor->GetTime()), 1);
    });
    // The difference and frequency lines need both cursors.
    if (!HasBothCursors())
        return lines;
    lines.push_back(MakeTextLine(
        kDifference, document->FormatTimeStamp(TimeStamp().FromNanoseconds(m_state.distance), 1), 2 * a + 3, 0));
    lines.push_back(MakeTextLine(kFrequency, FrequencyText(m_state.distance), 3 * a + 3, 0));
    return lines;
}

int CTimeMeasureSection::GetHeight(int a) const { return 4 * a + 3; }

void CTimeMeasureSection::Paint(plat::DC& dc, RECT& rect, int a, const plat::Font& font, const plat::Font& bold)
{
    rect.bottom = rect.top + GetHeight(a);
    PaintLines(dc, rect, MakeLines(a), font, bold);
}
