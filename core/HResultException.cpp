/*
 * what() names E_FAIL and E_INVALIDARG with their codes; any other HRESULT gets a generic text.
 */
#include "core/HResultException.h"

const char* CHResultException::what() const noexcept
{
    switch (m_code) {
    case E_FAIL:
        return "E_FAIL (0x80004005)";
    case E_INVALIDARG:
        return "E_INVALIDARG (0x80070057)";
    default:
        return "HRESULT failure";
    }
}
