/*
 * Turns a value range or an enumeration table into labels keyed by value, and fits their texts to
 * a width. Numeric ticks step by 1, 2, 2.5, 5 or 10 times a power of ten (1, 2, 4, 8 or 16 times a
 * power of sixteen in hex), the first that keeps the count within what the rectangle's height
 * allows.
 */
#include "signals/AxisLabels.h"

#include "core/FormatString.h"
#include "core/PathHelpers.h"
#include "signals/EnumTypeDefinition.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

namespace {

// Enough for any axis; stops a step too small for its values early.
constexpr int kMaxLabels = 10000;

std::wstring TickText(double v, bool hex)
{
    // Sums of steps leave residue near zero (0.1 added three times to -0.3 is not exactly 0), so
    // anything within the double epsilon prints as zero.
    if (std::fabs(v) <= 2.220446049250313e-16)
        return hex ? L"0x0" : L"0";
    if (!hex)
        return FormatString(L"%.15g", v);
    const double magnitude = std::fabs(v);
    // Values beyond the 64-bit range have no hexadecimal text of their own.
    const unsigned long long bits =
        magnitude < 18446744073709551616.0 ? static_cast<unsigned long long>(magnitude) : ~0ULL;
    wchar_t buffer[32];
    // The integer part of the magnitude with the sign in front: -26.7 gives "-0x1a".
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%ls0x%llx", v < 0 ? L"-" : L"", bits);
    return buffer;
}

double ChooseStep(int limit, double range, bool integer, bool hex)
{
    const double base = hex ? 16.0 : 10.0;
    // A power of the base about half an order below the range: range 37 gives log10 1.57, less 0.5
    // floors to 1, so the unit is 10, and with limit 4 the step is 10 since 37 / 10 ≤ 4.
    double unit = std::pow(base, std::floor(std::log(range) / std::log(base) - 0.5));
    if ((integer || hex) && unit < 1.0)
        unit = 1.0;
    static constexpr double decimal[] = {1.0, 2.0, 2.5, 5.0, 10.0};
    static constexpr double hexadecimal[] = {1.0, 2.0, 4.0, 8.0, 16.0};
    const double* multipliers = hex ? hexadecimal : decimal;
    for (int i = 0; i < 5; ++i) {
        const double step = unit * multipliers[i];
        // With a unit of 1 this step would put ticks between integers.
        if (integer && step == 2.5)
            continue;
        if (range / step <= limit)
            return step;
    }
    // When no multiplier fits the limit, the largest one is used anyway.
    return unit * multipliers[4];
}

} // namespace

AxisLabels ComputeAxisTicks(int textHeight, const RECT& rect, double min, double max, bool integer, bool hex)
{
    AxisLabels labels;
    const int height = textHeight > 0 ? textHeight : 1;
    // Two thirds of the text lines that fit: 300 pixels at 15 per line give 20 lines, so 13
    // labels.
    int limit = (2 * ((rect.bottom - rect.top) / height)) / 3;
    if (limit < 1)
        limit = 1;
    const double step = ChooseStep(limit, max - min, integer, hex);
    // A reversed range makes the logarithm, and so the step, NaN; a zero range without integer or
    // hex makes the unit, and so the step, 0.
    if (!(step > 0.0) || !std::isfinite(step))
        return labels;
    const double tolerance = step * 0.001;
    std::wstring previous;
    // Starts at the first multiple of the step at or above min (min -7, step 5 gives -5); the
    // tolerance keeps a last tick at max that the additions overshot slightly.
    for (double v = std::ceil(min / step) * step; v <= max + tolerance && labels.size() < kMaxLabels; v += step) {
        std::wstring label = TickText(v, hex);
        // Also ends the loop once the step no longer changes v.
        if (label == previous)
            break;
        labels[v] = label;
        previous = std::move(label);
    }
    return labels;
}

AxisLabels ComputeEnumAxisLabels(const EnumTypeDefinition& definition)
{
    AxisLabels labels;
    for (const auto& [key, entry] : definition.Mapping) {
        if (!entry.Text.empty()) {
            // A later entry at the same physical value overwrites the earlier label.
            labels[entry.ToPhysical(entry.Max)] = entry.Text;
            continue;
        }
        double lo = entry.ToPhysical(entry.Min);
        double hi = entry.ToPhysical(entry.Max);
        if (lo == hi) {
            labels[lo] = FormatString(L"%g", lo);
            continue;
        }
        if (hi < lo)
            std::swap(lo, hi);
        labels[lo] = FormatString(L"%g", lo);
        if (lo < 0 && 0 < hi)
            labels[0.0] = L"0";
        labels[hi] = FormatString(L"%g", hi);
    }
    const EnumTypeDefinition::Entry& fallback = definition.Default;
    if (!fallback.Text.empty() && fallback.A == 0.0 && !std::isnan(fallback.B))
        labels[fallback.B] = fallback.Text;
    return labels;
}

namespace {

// Neighbours that read alike although their labels differ.
int CountAlike(const std::vector<std::wstring>& labels, const std::vector<std::wstring>& shown)
{
    int alike = 0;
    for (std::size_t i = 1; i < shown.size(); ++i)
        alike += shown[i] == shown[i - 1] && labels[i] != labels[i - 1] ? 1 : 0;
    return alike;
}

} // namespace

std::vector<std::wstring> ShortenAxisLabels(const AxisLabels& labels, const ITextExtent& extent, int width)
{
    std::vector<std::wstring> texts;
    for (const auto& entry : labels)
        texts.push_back(entry.second);
    const auto shorten = [&](bool keepEnd) {
        std::vector<std::wstring> shown = texts;
        for (std::wstring& text : shown)
            CompactPathToWidth(text, extent, width, false, keepEnd);
        return shown;
    };
    std::vector<std::wstring> shown = shorten(false);
    if (CountAlike(texts, shown) > 0) {
        std::vector<std::wstring> ends = shorten(true);
        // On a tie the texts cut at their ends are kept.
        if (CountAlike(texts, ends) < CountAlike(texts, shown))
            shown = std::move(ends);
    }
    // A label that still reads like a different one below it is left out,
    // as the ticks never repeat a label.
    for (std::size_t i = shown.size(); i-- > 1;)
        if (shown[i] == shown[i - 1] && texts[i] != texts[i - 1])
            shown[i].clear();
    // The loop ran from the top down, so each text was compared before its lower neighbour was
    // cleared: in a run of three alike texts the upper two are left out and only the lowest shows.
    return shown;
}
