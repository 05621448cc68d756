#pragma once
// The 24 value data types of stored signals: codes, names for the user and
// stored sample sizes.

#include <cstdint>
#include <string>

enum SignalDataType : std::int32_t {
    SDT_BOOL = 0,
    SDT_BYTE = 1,
    SDT_WORD_BCD = 2,
    SDT_WORD = 3,
    SDT_DWORD_BCD = 4,
    SDT_DWORD = 5,
    SDT_INT_BCD = 6,
    SDT_INT = 7,
    SDT_DINT_BCD = 8,
    SDT_DINT = 9,
    SDT_REAL = 10,
    SDT_TIME = 11,
    SDT_ALARM = 12,
    SDT_DOUBLE = 13,
    SDT_QWORD = 14,
    SDT_QINT = 15,
    SDT_SIGNED_BYTE = 16,
    SDT_CHAR = 17,
    SDT_VIDEO = 18,
    SDT_WCHAR = 19,
    SDT_BLOB = 20,
    SDT_STR8 = 21,
    SDT_STR16 = 22,
    SDT_STR32 = 23,
};

constexpr std::int32_t SignalDataTypeCount = 24;

// The short name under which the built-in plug-ins register ("WORD (BCD)");
// empty above the last code.
std::wstring GetDataTypeShortName(std::int32_t code);

// The display name, "Unsigned integer (16 bit)" or "Video frame"; "Undefined"
// for a code outside the table (negative codes too).
std::wstring GetDataTypeName(std::int32_t code);

// Stored bytes per sample; 0 for varying-size types and unknown codes.
std::uint32_t GetDataTypeSize(std::int32_t code);

// Bit width that the display name carries; 0 for none.
std::uint32_t GetDataTypeBits(std::int32_t code);
