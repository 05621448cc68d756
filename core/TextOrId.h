#pragma once
// An argument that names a text either directly or by string-table id, the way
// the program's callers pass titles, filters and field lists: a value up to
// 0xFFFF is an id, no text at all reads as the empty text.

#include "core/WinTypes.h"

#include <string>

class TextOrId {
public:
    TextOrId() = default;
    TextOrId(std::nullptr_t) {}
    TextOrId(const wchar_t* text) : m_hasText(text != nullptr), m_text(text ? text : L"") {}
    TextOrId(std::wstring text) : m_hasText(true), m_text(std::move(text)) {}
    TextOrId(UINT id) : m_id(id <= 0xFFFF ? id : 0) {}

    bool IsEmpty() const { return !m_hasText && m_id == 0; }
    // The text itself, the string-table entry of the id, or the empty text.
    std::wstring Resolve() const;

private:
    bool m_hasText = false;
    std::wstring m_text;
    UINT m_id = 0;
};
