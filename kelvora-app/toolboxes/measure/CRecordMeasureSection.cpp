/*
 * Builds the "Samples" section's lines from the measurement state m_state that the base section
 * holds: the sample index at each cursor, and then the sample count between the cursors, the rate
 * and the duration per sample. Paint sets the section's bottom from GetHeight before it draws what
 * MakeLines returns, so the two must agree on how many lines there are.
 */
#include "kelvora-app/toolboxes/measure/CRecordMeasureSection.h"

#include "kelvora-app/flags/CFlag.h"
#include "signals/CSignal.h"

namespace {

constexpr UINT kTitle = 181;
constexpr UINT kCount = 179;
constexpr UINT kRate = 182;
constexpr UINT kDuration = 183;
constexpr UINT kRateFormat = 185;
constexpr UINT kDurationFormat = 186;

} // namespace

CRecordMeasureSection::CRecordMeasureSection() : CMeasureSection(kTitle, L"RecordMeasureSection") {}

std::vector<MeasureLine> CRecordMeasureSection::MakeLines(int a) const
{
    std::vector<MeasureLine> lines;
    const bool shown = AddSignalLines(
        lines, a, [&](bool red) { return GroupedNumber(red ? m_state.redIndex : m_state.blueIndex); });
    // The three measuring lines appear only when the signal lines were added and both cursors are
    // set; otherwise only the index lines are returned.
    if (!shown || !HasBothCursors())
        return lines;
    std::wstring count = NotAvailableText();
    std::wstring rate;
    std::wstring duration;
    // With either index at -1 the count stays "n/a" and the rate and duration lines stay empty.
    if (m_state.redIndex != -1 && m_state.blueIndex != -1) {
        const std::int64_t d =
            m_state.blueIndex > m_state.redIndex ? m_state.blueIndex - m_state.redIndex : m_state.redIndex - m_state.blueIndex;
        // The later cursor's sample counts as well unless it lies exactly
        // at that cursor: then it starts the next interval.
        const std::int64_t redTime = m_state.red->GetTime();
        const std::int64_t blueTime = m_state.blue->GetTime();
        const bool laterExact = blueTime > redTime ? m_state.blueExact : m_state.redExact;
        // Example: red index 10 and blue index 14 give d = 4; if the times differ and blue, the
        // later cursor, is not exact, k = 1 and the count is 5.
        const std::int64_t k = redTime == blueTime || laterExact ? 0 : 1;
        count = GroupedNumber(d + k);
        // The distance is in nanoseconds, so d * 1e9 / distance gives samples per second; example:
        // d = 4 over 2,000,000 ns gives 2000 per second and 1000 / 2000 = 0.5 per sample. A zero
        // distance gives 0, which shows "n/a".
        const double samplesPerSecond = m_state.distance != 0 ? double(d) * 1e9 / double(m_state.distance) : 0.0;
        if (samplesPerSecond > 0) {
            rate = FormatNumber(kRateFormat, samplesPerSecond);
            duration = FormatNumber(kDurationFormat, 1000.0 / samplesPerSecond);
        } else {
            rate = duration = NotAvailableText();
        }
    }
    lines.push_back(MakeTextLine(kCount, count, 3 * a + 6, 5));
    lines.push_back(MakeTextLine(kRate, rate, 4 * a + 6, 5));
    lines.push_back(MakeTextLine(kDuration, duration, 5 * a + 6, 5));
    return lines;
}

int CRecordMeasureSection::GetHeight(int a) const { return 6 * a + 6; }

void CRecordMeasureSection::Paint(plat::DC& dc, RECT& rect, int a, const plat::Font& font, const plat::Font& bold)
{
    rect.bottom = rect.top + GetHeight(a);
    PaintLines(dc, rect, MakeLines(a), font, bold);
}
