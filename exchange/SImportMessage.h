#pragma once
// One message of an import run, already formatted.

#include <cstdint>
#include <string>

struct SImportMessage {
    bool isError;
    std::int32_t code;
    std::wstring text;
};
