/*
 * Holds a 128-bit integer property that is shown and copied as decimal text and edited in place
 * through the grid's editor, with this object acting as the editor's input filter. Every change
 * goes through Store, which tells listeners the previous value. Typed characters are checked by
 * AcceptsChar, and committed text is trimmed, length-checked and parsed by ParseText.
 */
#include "ui/CIntProperty.h"

#include "ui/PropertyEditing.h"
#include "ui/PropertyText.h"

#include <sstream>

CIntProperty::CIntProperty(std::wstring name, std::wstring description, std::int64_t value, bool readOnly)
    : CProperty(std::move(name), std::move(description), readOnly), m_value(value)
{
}

std::int64_t CIntProperty::GetValue() const
{
    // Only the low 64 bits are answered, as two's complement: a stored value of 2^64 + 5 reads as
    // 5.
    return static_cast<std::int64_t>(absl::Int128Low64(m_value));
}

void CIntProperty::Store(absl::int128 value)
{
    // Listeners get a pointer to the previous value, a local that lives only for this call.
    const absl::int128 old = m_value;
    m_value = value;
    NotifyListeners(&old);
}

void CIntProperty::SetValue(std::int64_t value)
{
    SetValueValid(true);
    Store(value);
}

bool CIntProperty::Clamp(std::int64_t min, std::int64_t max)
{
    // The comparison is done in 128 bits, so a stored value outside the 64-bit range still clamps.
    // Clamp(0, 10) on 12 stores 10 and answers true; on 7 it stores nothing and answers false.
    if (m_value < absl::int128(min))
        Store(min);
    else if (m_value > absl::int128(max))
        Store(max);
    else
        return false;
    return true;
}

absl::int128 CIntProperty::ParseText(const std::wstring& text)
{
    absl::int128 value = 0;
    bool negative = false;
    for (wchar_t ch : text) {
        if (ch == L' ')
            continue;
        if (ch >= L'0' && ch <= L'9') {
            value = value * 10 + (ch - L'0');
            continue;
        }
        if (ch == L'-' && !negative && value == 0) {
            negative = true;
            continue;
        }
        // A minus after digits ends the number as a positive one, also
        // after a leading minus ("-5-3" is 5).
        if (ch == L'-' && value != 0)
            return value;
        break;
    }
    return negative ? -value : value;
}

std::wstring CIntProperty::TextForm() const
{
    std::ostringstream out;
    // absl::int128 has a stream inserter. The narrow decimal text is widened one char at a time,
    // which is exact for digits and a minus sign.
    out << m_value;
    const std::string narrow = out.str();
    return std::wstring(narrow.begin(), narrow.end());
}

std::wstring CIntProperty::GetCopyText() const
{
    return IsValueValid() ? TextForm() : std::wstring();
}

void CIntProperty::DrawValue(plat::DC& dc, const RECT& cell) const
{
    if (IsValueValid())
        DrawPropertyText(dc, cell.left + 4, cell.top + 1, TextForm(), IsReadOnly());
}

bool CIntProperty::AcceptsChar(UINT ch) const
{
    return IsPropertyControlChar(ch) || ch == L'-' || (ch >= L'0' && ch <= L'9');
}

void CIntProperty::OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch)
{
    OpenPropertyEditor(grid, font, cell, TextForm(), true, this, MaxTextLength, ch);
}

void CIntProperty::OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT)
{
    OpenPropertyEditor(grid, font, cell, TextForm(), true, this, MaxTextLength, 0);
}

void CIntProperty::CopyValueFrom(const CProperty& other)
{
    if (const auto* source = dynamic_cast<const CIntProperty*>(&other))
        Store(source->m_value);
}

bool CIntProperty::EqualsValue(const CProperty& other) const
{
    const auto* source = dynamic_cast<const CIntProperty*>(&other);
    return source != nullptr && m_value == source->m_value;
}

std::unique_ptr<CProperty> CIntProperty::Clone() const
{
    auto clone = std::make_unique<CIntProperty>(L"", L"", 0, false);
    clone->m_value = m_value;
    return clone;
}

void CIntProperty::CommitText(std::wstring text)
{
    const std::wstring trimmed = TrimPropertyText(text);
    // An empty or overlong text leaves both the value and its validity unchanged.
    if (trimmed.empty() || trimmed.size() > MaxTextLength)
        return;
    SetValueValid(true);
    Store(ParseText(trimmed));
}
