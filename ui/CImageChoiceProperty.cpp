/*
 * A property-grid item that holds an index into a shared list of images. It draws the chosen image
 * in its cell and opens a CImageChoiceDropDownList on a click or a key. It takes the pick back
 * through SetSelectedIndex, which notifies listeners with the old index. Clones share the same
 * image list and exclusions.
 */
#include "ui/CImageChoiceProperty.h"

#include "ui/gfx/CGdiPlusBitmap.h"
#include "ui/gfx/GraphEx.h"
#include "ui/CImageChoiceDropDownList.h"
#include "ui/PropertyEditing.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>

CImageChoiceProperty::CImageChoiceProperty(std::wstring name, std::wstring description, std::int32_t index,
                                           bool readOnly)
    : CProperty(std::move(name), std::move(description), readOnly), m_index(index)
{
}

CImageChoiceProperty::~CImageChoiceProperty()
{
    // A use_count of 1 means this item is the only holder; any other holder, such as a clone or an
    // open drop-down list, keeps the images alive.
    if (m_images && m_images.use_count() == 1) {
        for (CGdiPlusBitmap* image : *m_images)
            delete image;
    }
}

void CImageChoiceProperty::SetImages(std::shared_ptr<Images> images)
{
    m_images = std::move(images);
}

void CImageChoiceProperty::SetExcludedIndices(const std::set<std::int32_t>& excluded)
{
    m_excluded = excluded;
}

void CImageChoiceProperty::SetSelectedIndex(std::int32_t index)
{
    // With no images, the index is kept as given. With 5 images, 7 becomes 4 and -2 becomes 0.
    if (m_images && !m_images->empty())
        index = std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(m_images->size()) - 1);
    const std::int32_t old = m_index;
    m_index = index;
    SetValueValid(true);
    NotifyListeners(&old);
}

void CImageChoiceProperty::DrawValue(plat::DC& dc, const RECT& cell) const
{
    DrawChoiceButton(dc, cell, IsReadOnly());
    if (!IsValueValid() || !m_images || m_index < 0 || static_cast<std::size_t>(m_index) >= m_images->size())
        return;
    CGdiPlusBitmap* image = (*m_images)[static_cast<std::size_t>(m_index)];
    if (image == nullptr)
        return;
    const int h = cell.Height();
    // Clips off a square one cell-height wide at the right, so the image stays clear of the choice
    // button.
    dc.IntersectClipRect(RECT{cell.left, cell.top, cell.right - h, cell.bottom});
    // A read-only choice fades by the brightness of the disabled text colour.
    const float opacity =
        IsReadOnly() ? 1.0f - static_cast<float>(ColorBrightness(plat::GetSysColor(COLOR_BTNSHADOW))) / 255.0f : 1.0f;
    image->Draw(dc, cell.left + 4, cell.top + (h - image->GetHeight()) / 2, -1, -1, opacity);
}

bool CImageChoiceProperty::AcceptsChar(UINT) const
{
    return true;
}

void CImageChoiceProperty::OpenList(plat::Wnd& grid, const RECT& cell, std::int32_t preselect, bool openedByPress)
{
    // The list deletes itself when it closes.
    auto* list = new CImageChoiceDropDownList(*this, m_images, m_excluded);
    list->Run(grid, CellToScreen(grid, cell), preselect, openedByPress);
}

void CImageChoiceProperty::OnChar(plat::Wnd& grid, plat::Font*, RECT cell, UINT)
{
    // Typing preselects the current choice when it is valid; a click preselects nothing.
    OpenList(grid, cell, IsValueValid() ? m_index : -1, false);
}

void CImageChoiceProperty::OnClick(plat::Wnd& grid, plat::Font*, RECT cell, POINT)
{
    OpenList(grid, cell, -1, true);
}

void CImageChoiceProperty::CopyValueFrom(const CProperty& other)
{
    if (const auto* source = dynamic_cast<const CImageChoiceProperty*>(&other)) {
        // Copies only from another image choice; this item's images, exclusions and validity stay
        // as they are.
        const std::int32_t old = m_index;
        m_index = source->m_index;
        NotifyListeners(&old);
    }
}

bool CImageChoiceProperty::EqualsValue(const CProperty& other) const
{
    const auto* source = dynamic_cast<const CImageChoiceProperty*>(&other);
    return source != nullptr && m_index == source->m_index;
}

std::unique_ptr<CProperty> CImageChoiceProperty::Clone() const
{
    // The clone gets an empty name and description and is not read-only.
    auto clone = std::make_unique<CImageChoiceProperty>(L"", L"", m_index, false);
    clone->m_images = m_images;
    clone->m_excluded = m_excluded;
    return clone;
}
