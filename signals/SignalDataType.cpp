/*
 * Answers names, bit widths and stored sample sizes for the signal value data types. Names and
 * widths come from one constant table indexed directly by type code. Lookups go through a bounds
 * check that answers null for unknown codes, while sample sizes are asked of the storage engine
 * instead.
 */
#include "signals/SignalDataType.h"

#include "dm/TypeSampleSize.h"

#include <cwchar>

namespace {

struct DataTypeRow {
    const wchar_t* shortName;
    const wchar_t* displayName;
    std::uint32_t bits;
};

// Display texts as in the string table (ids 10502 to 10513).
constexpr const wchar_t* kBoolean = L"Boolean value";
constexpr const wchar_t* kUnsigned = L"Unsigned integer";
constexpr const wchar_t* kSigned = L"Signed integer";
constexpr const wchar_t* kUnsignedBcd = L"Unsigned BCD number";
constexpr const wchar_t* kSignedBcd = L"Signed BCD number";
constexpr const wchar_t* kFloat = L"Floating-point number";
constexpr const wchar_t* kCharacter = L"Character";
constexpr const wchar_t* kString = L"String";

// Rows are indexed by code, so their order must follow SignalDataType exactly.
constexpr DataTypeRow kRows[SignalDataTypeCount] = {
    {L"BOOL", kBoolean, 1},
    {L"BYTE", kUnsigned, 8},
    {L"WORD (BCD)", kUnsignedBcd, 16},
    {L"WORD", kUnsigned, 16},
    {L"DWORD (BCD)", kUnsignedBcd, 32},
    {L"DWORD", kUnsigned, 32},
    {L"INT (BCD)", kSignedBcd, 16},
    {L"INT", kSigned, 16},
    {L"DINT (BCD)", kSignedBcd, 32},
    {L"DINT", kSigned, 32},
    {L"REAL", kFloat, 32},
    {L"TIME", L"Time span", 32},
    {L"ALARM", L"Event", 1},
    {L"DOUBLE", kFloat, 64},
    {L"QWORD", kUnsigned, 64},
    {L"QINT", kSigned, 64},
    {L"SIGNED BYTE", kSigned, 8},
    {L"CHAR", kCharacter, 8},
    {L"VIDEO", L"Video frame", 0},
    {L"WCHAR", kCharacter, 16},
    {L"BLOB", L"BLOB", 0},
    {L"STR8", kString, 8},
    {L"STR16", kString, 16},
    {L"STR32", kString, 32},
};

const DataTypeRow* FindRow(std::int32_t code)
{
    // Compared unsigned so that negative codes fall outside too.
    if (static_cast<std::uint32_t>(code) >= static_cast<std::uint32_t>(SignalDataTypeCount))
        return nullptr;
    return &kRows[code];
}

} // namespace

std::wstring GetDataTypeShortName(std::int32_t code)
{
    const DataTypeRow* row = FindRow(code);
    // An unknown code answers an empty name.
    return row ? row->shortName : L"";
}

std::wstring GetDataTypeName(std::int32_t code)
{
    const DataTypeRow* row = FindRow(code);
    if (!row)
        return L"Undefined";
    // Rows with width 0 (VIDEO and BLOB) show the bare display name.
    if (row->bits == 0)
        return row->displayName;
    wchar_t text[96];
    // Example: code 3 gives "Unsigned integer (16 bit)"; the longest display name fits well within
    // 96 characters.
    std::swprintf(text, sizeof text / sizeof text[0], L"%ls (%u bit)", row->displayName, row->bits);
    return text;
}

std::uint32_t GetDataTypeSize(std::int32_t code)
{
    // The storage engine keeps the sizes: its repair takes a lost sample
    // size from the type.
    const std::int32_t size = DM::SampleSizeOfType(static_cast<std::uint32_t>(code));
    // A zero or negative answer from the engine becomes 0.
    return size > 0 ? static_cast<std::uint32_t>(size) : 0;
}

std::uint32_t GetDataTypeBits(std::int32_t code)
{
    const DataTypeRow* row = FindRow(code);
    return row ? row->bits : 0;
}
