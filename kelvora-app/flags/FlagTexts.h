#pragma once
// The fixed texts of flags: default names of unnamed dimensions and groups,
// the cursors' names, descriptions and colours, and the flag limit.

#include "core/WinTypes.h"

#include <string>

inline constexpr int kMaxFlags = 10000;
inline constexpr UINT kFlagLimitTextId = 235;
inline constexpr UINT kRedCursorTextId = 462;
inline constexpr UINT kBlueCursorTextId = 463;
inline constexpr UINT kChainDimensioningTextId = 469;
inline constexpr UINT kSignalDimensioningTextId = 470;
inline constexpr UINT kDimensionTextId = 471;

inline constexpr COLORREF kRedCursorColor = 0x0000FF;
inline constexpr COLORREF kBlueCursorColor = 0xFF0000;

extern const wchar_t* const kRedCursorName;
extern const wchar_t* const kBlueCursorName;

// Loaded once from the string table and then shared by every flag and group.
const std::wstring& GetDimensionText();
const std::wstring& GetChainDimensioningText();
const std::wstring& GetSignalDimensioningText();

// The text with white space removed at its end (and, with both, at its start).
std::wstring TrimFlagName(const std::wstring& text, bool both);
// Whether a flag may not be renamed to the text because it names a cursor once
// its trailing white space is gone (the name rule trims before storing).
bool IsReservedFlagName(const std::wstring& text);
// Message 235 with the limit filled in, for callers whose flag was refused.
std::wstring GetFlagLimitMessage();
