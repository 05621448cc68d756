/*
 * Draws the button's image or icon inside the text rectangle that the owner-drawn base passes in,
 * moving the text to make room; the setters only store caller-owned pointers and repaint.
 */
#include "ui/CImageButton.h"

#include "ui/CImageList.h"
#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

void CImageButton::SetImage(const CImageList* images, int index, const CImageList* disabledImages)
{
    m_images = images;
    m_index = index;
    m_disabledImages = disabledImages;
    Invalidate();
}

void CImageButton::SetIcon(const plat::Bitmap* icon)
{
    m_icon = icon;
    Invalidate();
}

void CImageButton::DrawContents(plat::DC& dc, const RECT&, RECT& text, bool pressed, bool disabled, bool themed)
{
    // An icon is used only while no image list is set and the icon is not empty.
    const plat::Bitmap* icon = m_images == nullptr && m_icon != nullptr && !m_icon->IsEmpty() ? m_icon : nullptr;
    if (m_images == nullptr && icon == nullptr)
        return;
    const SIZE size = icon != nullptr ? SIZE{icon->Width(), icon->Height()} : m_images->GetIconSize();
    const bool hasText = text.Width() > 0;
    // Image and text are centred together: the text moves right by half the
    // image and a gap, the image sits left of where the text was.
    const int oldLeft = text.left;
    // For a 16-wide image beside text starting at 40, the text moves to 52 and the image's left
    // edge goes to 40-8-4=28.
    const int top = (text.top + text.bottom) / 2 - size.cy / 2;
    text.left += size.cx / 2 + 4;
    text.right += size.cx / 2 + 4;
    POINT at{oldLeft - size.cx / 2 - (hasText ? 4 : 0), top};
    // An unthemed button shows a press by shifting the image one pixel down and right.
    if (pressed && !themed)
        at = POINT{at.x + 1, at.y + 1};
    if (icon != nullptr) {
        const plat::Brush shadow(plat::GetSysColor(COLOR_BTNSHADOW));
        dc.DrawState(at.x, at.y, *icon, disabled ? DSS_MONO : DSS_NORMAL, &shadow);
    } else if (!disabled) {
        m_images->Draw(dc, m_index, at);
    } else if (m_disabledImages != nullptr) {
        m_disabledImages->Draw(dc, m_index, at);
    } else {
        m_images->Draw(dc, m_index, at, DSS_MONO);
    }
}
