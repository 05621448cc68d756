#pragma once
// Texts of numeric sample values as the signal-type plug-ins show them.

#include <cstdint>
#include <string>

class EnumTypeDefinition;

namespace plugins {

// Floating point: "not a number", "+ infinite" / "- infinite", else the
// general format with `accuracy` significant digits.
std::wstring FormatFloatValue(double value, int accuracy);

// A decoded BCD value: "not a number", else the value truncated to a whole
// number in decimal.
std::wstring FormatBcdValue(double decoded);

std::wstring FormatSignedDecimal(std::int64_t value);
std::wstring FormatUnsignedDecimal(std::uint64_t value);

// "0x" and upper-case digits, zero-filled on the left to `digits`.
std::wstring FormatHex(std::uint64_t bits, int digits);

// The table's text for a raw value, "%g" of its physical value when that
// text is empty. False (and no text) when no range covers the value and the
// table asks for the raw number instead of its default text.
bool FormatEnumValue(const EnumTypeDefinition& table, std::int64_t raw, std::wstring& text);

} // namespace plugins
