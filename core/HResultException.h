#pragma once
// A platform error code thrown as an exception: the calendar and time-text
// operations fail with E_FAIL or E_INVALIDARG this way.

#include "core/WinTypes.h"

#include <exception>

class CHResultException : public std::exception {
public:
    explicit CHResultException(HRESULT code) : m_code(code) {}
    HRESULT GetCode() const { return m_code; }
    const char* what() const noexcept override;

private:
    HRESULT m_code;
};
