/*
 * Turns a finished repair's counts into the decision to keep the copy and into the words on what
 * the copy lacks. The text joins up to two resource messages, the one on signals first and then
 * the one on samples.
 */
#include "dm/RepairReport.h"

#include "core/FormatString.h"
#include "core/ResourceString.h"

namespace DM {

namespace {

constexpr UINT IDS_SOME_SIGNALS_RECOVERED = 411;
constexpr UINT IDS_SOME_SAMPLES_RECOVERED = 412;

} // namespace

bool IsRepairKept(const RepairedSignals& counts)
{
    return counts.recovered > 0;
}

std::wstring RepairShortfallText(const RepairedSignals& counts)
{
    std::wstring text;
    // Only a shortfall gets words: with recovered 3 and found 5, the signal message is formatted
    // with 3 and 5, and equal counts add nothing.
    if (counts.recovered < counts.found)
        text = FormatString(LoadResourceString(IDS_SOME_SIGNALS_RECOVERED).c_str(), counts.recovered, counts.found);
    if (counts.recoveredSamples < counts.foundSamples) {
        // The blank line separates the two messages only when the signal message came first, so a
        // samples-only shortfall starts the text directly.
        if (!text.empty())
            text += L"\n\n";
        text += FormatString(LoadResourceString(IDS_SOME_SAMPLES_RECOVERED).c_str(),
                             static_cast<unsigned long long>(counts.recoveredSamples),
                             static_cast<unsigned long long>(counts.foundSamples));
    }
    return text;
}

} // namespace DM
