/*
 * Compares two wide strings, case ignored: unequal lengths fail first, then each character pair is
 * lower-cased and compared.
 */
#include "kelvora-app/AppText.h"

#include <cwctype>

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    return true;
}
