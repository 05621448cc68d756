/*
 * Supplies the image choice's drop-down rows to the base list. BuildEntries lists the kept images
 * by index and height, and DrawEntry paints one row. Choose writes the picked index back to the
 * property, which clamps it and notifies.
 */
#include "ui/CImageChoiceDropDownList.h"

#include "ui/gfx/CGdiPlusBitmap.h"
#include "ui/gfx/PixelFilters.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

CImageChoiceDropDownList::CImageChoiceDropDownList(CImageChoiceProperty& item,
                                                   std::shared_ptr<CImageChoiceProperty::Images> images,
                                                   const std::set<std::int32_t>& excluded)
    : m_item(item), m_images(std::move(images)), m_excluded(excluded)
{
}

std::vector<CChoiceDropDownList::Entry> CImageChoiceDropDownList::BuildEntries() const
{
    std::vector<Entry> entries;
    if (!m_images)
        return entries;
    // Null slots and excluded indices get no row, so a row's position can differ from its image
    // index; each entry carries the image index as its data.
    for (std::size_t i = 0; i < m_images->size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        if (m_excluded.count(index) == 0 && (*m_images)[i] != nullptr)
            entries.push_back({index, (*m_images)[i]->GetHeight()});
    }
    return entries;
}

void CImageChoiceDropDownList::DrawEntry(plat::DC& dc, const RECT& rect, const Entry& entry, bool selected) const
{
    // Drawn off-screen in item coordinates, then copied.
    plat::Bitmap item(std::max<int>(rect.Width(), 1), std::max<int>(rect.Height(), 1));
    // The backing bitmap is kept at least 1×1, so an empty row still gets a valid memory DC.
    plat::DC memory(item);
    const RECT local{0, 0, rect.Width(), rect.Height()};
    memory.FillSolidRect(local, plat::GetSysColor(COLOR_WINDOW));
    if (m_images && static_cast<std::size_t>(entry.data) < m_images->size()) {
        (*m_images)[static_cast<std::size_t>(entry.data)]->Draw(memory, 4, 0, -1, -1, 1.0f);
        // Blanks the last 4 pixels, so an image wider than the row leaves a right margin that
        // matches the 4-pixel left inset.
        memory.FillSolidRect(RECT{local.right - 4, 0, local.right, local.bottom}, plat::GetSysColor(COLOR_WINDOW));
    }
    if (selected) {
        // The selected row is passed through a shade filter built from the highlight colour.
        const CShade50Filter shade(plat::GetSysColor(COLOR_HIGHLIGHT));
        FillRectWithPixelFilter(memory, local, shade, RGB(255, 255, 255));
    }
    dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
}

void CImageChoiceDropDownList::Choose(std::int32_t data)
{
    m_item.SetSelectedIndex(data);
}
