#pragma once
// Typed access to the report's JSON. RapidJSON's getters assert on a wrong
// type, and the report is untrusted, so every member is reached through
// these, which check the type first.

#include "core/WinTypes.h"

#include <rapidjson/document.h>

#include <optional>
#include <string>

namespace trf_json {

// The member of an object, or null when value is no object or lacks it.
const rapidjson::Value* Member(const rapidjson::Value& value, const char* name);
const rapidjson::Value* ObjectMember(const rapidjson::Value& value, const char* name);
const rapidjson::Value* ArrayMember(const rapidjson::Value& value, const char* name);
// The member's text when it is a string, else nothing.
std::optional<std::string> StringMember(const rapidjson::Value& value, const char* name);
std::string String(const rapidjson::Value& value);
// A plot id: a JSON integer that fits in 64 signed bits.
std::optional<long long> Id(const rapidjson::Value& value);

// "#RRGGBB" as the COLORREF R | G << 8 | B << 16. After '#' the leading
// hexadecimal digits are read and kept to 24 bits, so a longer text never
// reaches the alpha byte; a text without '#' has no colour.
std::optional<COLORREF> HexColour(const std::string& text);

// Parses text without recursion, so nesting depth costs no stack.
bool Parse(const std::string& text, rapidjson::Document& document);

} // namespace trf_json
