/*
 * Resolves to its own text first, else the id's string, else empty.
 */
#include "core/TextOrId.h"

#include "core/ResourceString.h"

std::wstring TextOrId::Resolve() const
{
    if (m_hasText)
        return m_text;
    return m_id != 0 ? LoadResourceString(m_id) : std::wstring();
}
