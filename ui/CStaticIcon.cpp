/*
 * Paints one image of an image list at the label's top-left corner over the button face; OnPaint
 * fills the whole client, so erasing is skipped.
 */
#include "ui/CStaticIcon.h"

#include "ui/CImageList.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

void CStaticIcon::SetIcon(const CImageList* images, int index)
{
    // Setting the same list and index again skips the repaint; before the window exists only the
    // fields change.
    if (images == m_images && index == m_index)
        return;
    m_images = images;
    m_index = index;
    if (IsCreated())
        Invalidate();
}

bool CStaticIcon::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CStaticIcon::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    if (m_images != nullptr && m_index >= 0)
        m_images->Draw(dc, m_index, POINT{0, 0});
}
