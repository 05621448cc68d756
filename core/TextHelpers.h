#pragma once
// Small text functions shared by windows, importers and the test-system link.
// Wide texts are UTF-32 here; a surrogate pair that arrives in one (from a
// UTF-16 source) is still treated as one character where characters count.

#include "core/TextOrId.h"

#include <cstddef>
#include <string>
#include <vector>

// Invalid UTF-8 sequences become U+FFFD; the text ends at its first zero byte.
std::wstring Utf8ToWide(const char* text);
std::wstring Utf8ToWide(const std::string& text);
// Surrogate pairs are joined; lone surrogates and values beyond U+10FFFF become U+FFFD.
std::string WideToUtf8(const wchar_t* text);
std::string WideToUtf8(const std::wstring& text);

// Field `index` of the text split at `delimiter`. With a non-empty list and
// index >= 0 the list answers and the text is ignored; with an empty list (or
// a negative index) the whole text is split into the list as well.
std::wstring ExtractSubString(const TextOrId& text, int index, std::vector<std::wstring>* fields,
                              wchar_t delimiter, bool trim);
// Field `index` of a comma-separated string-table entry, trimmed.
std::wstring LoadStringField(UINT id, int index);

// Tab and line feed become visible arrows (U+2192, U+21B2).
void ShowControlCharacters(std::wstring& text);
// A blank before every third character from the end: 1234567 -> 1 234 567.
void GroupDigits(std::wstring& text);

// Cost of turning `a` into `b`: replacement 20, deletion 20 (2 with even
// costs), insertion 1 (2 with even costs).
unsigned WeightedEditDistance(const std::wstring& a, const std::wstring& b, bool evenCosts);

// Searches `pattern` ("?" one character, "*" any run) anywhere in `text`:
// leftmost start, inner stars as short as possible. start and length count
// code units and are written only on a match.
bool WildcardMatch(const std::wstring& pattern, const std::wstring& text, bool caseSensitive,
                   std::size_t& start, std::size_t& length);

// Equal after lower-casing each character (the user's locale).
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

// True for the first half of a surrogate pair that is followed by its second half.
bool IsSurrogatePairAt(const std::wstring& text, std::size_t pos);
