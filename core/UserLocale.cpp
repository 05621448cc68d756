/*
 * Builds the user's environment locale once, at first call, and hands out its wide-character
 * classification facet.
 */
#include "core/UserLocale.h"

#include <stdexcept>

const std::ctype<wchar_t>& UserLocaleCType()
{
    static const std::locale userLocale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(userLocale);
}
