/*
 * Fills a choice drop-down from a text provider: BuildEntries makes one entry per text index,
 * DrawEntry paints that text on the window or highlight colors, and Choose hands the chosen index
 * to the choice property.
 */
#include "ui/CTextChoiceDropDownList.h"

#include "ui/gfx/GraphEx.h"
#include "ui/ControlHelpers.h"
#include "ui/IChoiceProperty.h"
#include "ui/ITextProvider.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

CTextChoiceDropDownList::CTextChoiceDropDownList(IChoiceProperty& choice, const ITextProvider& texts)
    : m_choice(choice), m_texts(texts)
{
}

std::vector<CChoiceDropDownList::Entry> CTextChoiceDropDownList::BuildEntries() const
{
    const plat::TEXTMETRICW metrics = GetFontMetrics(*GetDefaultFont());
    std::vector<Entry> entries;
    for (std::int32_t i = 0; i < m_texts.GetCount(); ++i)
        entries.push_back({i, metrics.tmHeight + metrics.tmExternalLeading});
    return entries;
}

void CTextChoiceDropDownList::DrawEntry(plat::DC& dc, const RECT& rect, const Entry& entry, bool selected) const
{
    dc.FillSolidRect(rect, plat::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc.SetTextColor(plat::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(*GetDefaultFont());
    // The text starts 2 px in and is centered vertically on a single line.
    RECT text{rect.left + 2, rect.top, rect.right, rect.bottom};
    dc.DrawText(m_texts.GetText(entry.data), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void CTextChoiceDropDownList::Choose(std::int32_t data)
{
    m_choice.SelectIndex(data);
}
