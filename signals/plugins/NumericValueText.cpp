/*
 * Turns numeric sample values into display text: floating-point values with a chosen count of
 * significant digits, decoded BCD values, decimal and hexadecimal integers, and texts from
 * enumeration tables.
 */
#include "signals/plugins/NumericValueText.h"

#include "core/FormatString.h"
#include "platform/Resources.h"
#include "signals/EnumTypeDefinition.h"

#include <cmath>
#include <cwchar>

namespace plugins {

namespace {

// String resource ids, loaded through plat::LoadString for the non-finite cases.
constexpr unsigned kNotANumber = 20078;
constexpr unsigned kInfinite = 20079;

} // namespace

std::wstring FormatFloatValue(double value, int accuracy)
{
    if (std::isnan(value))
        return plat::LoadString(kNotANumber);
    if (std::isinf(value))
        return std::wstring(value < 0 ? L"- " : L"+ ") + plat::LoadString(kInfinite);
    wchar_t format[32];
    // Builds the format string first; "%%" yields a literal percent sign, so accuracy 7 gives
    // "%.7g".
    std::swprintf(format, sizeof format / sizeof format[0], L"%%.%ig", accuracy);
    return FormatString(format, value);
}

std::wstring FormatBcdValue(double decoded)
{
    if (std::isnan(decoded))
        return plat::LoadString(kNotANumber);
    // Decoded BCD values lie within ±10^8, so the whole number always fits.
    return FormatSignedDecimal(static_cast<std::int64_t>(decoded));
}

std::wstring FormatSignedDecimal(std::int64_t value)
{
    return std::to_wstring(value);
}

std::wstring FormatUnsignedDecimal(std::uint64_t value)
{
    return std::to_wstring(value);
}

std::wstring FormatHex(std::uint64_t bits, int digits)
{
    wchar_t buffer[40];
    // The width comes from the argument and the value is never cut off: bits 0x1234 with digits 2
    // still give "0x1234".
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"0x%0*llX", digits,
                  static_cast<unsigned long long>(bits));
    return buffer;
}

bool FormatEnumValue(const EnumTypeDefinition& table, std::int64_t raw, std::wstring& text)
{
    bool usedDefault = false;
    const std::wstring& entryText = table.GetText(raw, usedDefault);
    // Checked only after the look-up, so a value covered by a range, or a table without
    // RawAsDefault, still gets text.
    if (usedDefault && table.RawAsDefault)
        return false;
    text = entryText.empty() ? FormatString(L"%g", table.ToPhysical(raw)) : entryText;
    return true;
}

} // namespace plugins
