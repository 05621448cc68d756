#pragma once

#include <string>
#include <string_view>

// Conversions between the program's wide strings (one code point per wchar_t)
// and the byte or 16-bit forms found in files.
namespace textcodec {

// UTF-8 to wide. Strict mode answers false on the first malformed sequence
// and leaves out unchanged; with replaceInvalid every maximal ill-formed
// subsequence becomes U+FFFD and the answer is always true.
bool DecodeUtf8(std::string_view in, std::wstring& out, bool replaceInvalid);

// Wide to UTF-8. A high surrogate followed by a low one is taken as one pair.
// A lone surrogate or a value beyond U+10FFFF throws std::range_error, or is
// written as U+FFFD with replaceInvalid.
std::string EncodeUtf8(std::wstring_view in, bool replaceInvalid);

// UTF-16 units to wide: pairs are joined, lone surrogates kept as they are.
std::wstring DecodeUtf16(std::u16string_view in);

// Wide to UTF-16 units: code points above U+FFFF become pairs.
std::u16string EncodeUtf16(std::wstring_view in);

} // namespace textcodec
