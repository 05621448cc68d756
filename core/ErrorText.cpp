#include "core/ErrorText.h"

#include "core/FormatString.h"
#include "core/ResourceString.h"
#include "core/TextHelpers.h"

#include <climits>
#include <cstring>

namespace {
constexpr UINT kUnknownErrorCodeText = 10003;
}

std::wstring GetErrorText(DWORD code)
{
    // strerror makes up a text for unknown codes; the description look-up
    // answers only the codes the system knows.
    if (code <= static_cast<DWORD>(INT_MAX)) {
        if (const char* text = strerrordesc_np(static_cast<int>(code)))
            return Utf8ToWide(text);
    }
    std::wstring format = LoadResourceString(kUnknownErrorCodeText);
    if (format.empty())
        format = L"Unknown error code (0x%08X)";
    return FormatString(format.c_str(), static_cast<unsigned>(code));
}
