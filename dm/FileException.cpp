/*
 * Builds the stored error from a code and its message text.
 */
#include "dm/FileException.h"

#include <utility>

namespace DM {

FileException::FileException(std::int32_t code, std::wstring message)
    : m_error{code, std::move(message)}
{
}

} // namespace DM
