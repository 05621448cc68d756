#include "ui/CImageButton.h"

#include "ui/CImageList.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"

void CImageButton::SetImage(const CImageList* images, int index, const CImageList* disabledImages)
{
    m_images = images;
    m_index = index;
    m_disabledImages = disabledImages;
    Invalidate();
}

void CImageButton::DrawContents(plat::DC& dc, const RECT&, RECT& text, bool pressed, bool disabled, bool themed)
{
    if (m_images == nullptr)
        return;
    const SIZE size = m_images->GetIconSize();
    const bool hasText = text.Width() > 0;
    // Image and text are centred together: the text moves right by half the
    // image and a gap, the image sits left of where the text was.
    const int oldLeft = text.left;
    const int top = (text.top + text.bottom) / 2 - size.cy / 2;
    text.left += size.cx / 2 + 4;
    text.right += size.cx / 2 + 4;
    POINT at{oldLeft - size.cx / 2 - (hasText ? 4 : 0), top};
    if (pressed && !themed)
        at = POINT{at.x + 1, at.y + 1};
    if (!disabled)
        m_images->Draw(dc, m_index, at);
    else if (m_disabledImages != nullptr)
        m_disabledImages->Draw(dc, m_index, at);
    else
        m_images->Draw(dc, m_index, at, DSS_MONO);
}
