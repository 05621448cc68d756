/*
 * Measures row texts of the Signals list in one font and caches each width in its item, so each
 * text is measured once. A 1×1 bitmap and a DC with the font selected are made on the first text
 * that needs measuring. Groups have a width only in column 0.
 */
#include "kelvora-app/toolboxes/signallist/CSignalRowMeasure.h"

#include "kelvora-app/toolboxes/signallist/CSignalGroupItem.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"

#include <string>

CSignalRowMeasure::CSignalRowMeasure(const plat::Font& font) : m_font(font) {}

CSignalRowMeasure::~CSignalRowMeasure() = default;

int CSignalRowMeasure::GetWidth(CSignalListCtrlItem& item, int column)
{
    if (!item.IsSignal() && column != 0)
        return 0;
    if (const int known = item.GetTextWidth(column); known >= 0)
        return known;
    // Made lazily, so calls that find every width cached never create a device context.
    if (m_dc == nullptr) {
        m_probe = std::make_unique<plat::Bitmap>(1, 1);
        m_dc = std::make_unique<plat::DC>(*m_probe);
        m_dc->SelectObject(m_font);
    }
    std::wstring text;
    if (item.IsSignal()) {
        const auto& signal = static_cast<const CSignalItem&>(item);
        text = column == 0 ? signal.GetNameText() : signal.GetSymbolText();
    } else {
        text = static_cast<const CSignalGroupItem&>(item).GetDisplayName();
    }
    const int width = m_dc->GetTextExtent(text).cx;
    item.SetTextWidth(column, width);
    return width;
}
