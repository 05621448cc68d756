/*
 * Keeps equal-sized images cut left to right from a strip bitmap, each pixel stored with an alpha
 * byte so that the mask colour becomes fully transparent. Create sets the cell size and empties
 * the list. Add appends cells, GetImage and Draw read them by index, and MakeDisabledCopy builds a
 * second list of greyed images through the disabled-button filter.
 */
#include "ui/CImageList.h"

#include "ui/gfx/PixelFilters.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

void CImageList::Create(int cx, int cy)
{
    m_size = SIZE{cx, cy};
    m_images.clear();
}

int CImageList::Add(const plat::Bitmap& strip, COLORREF mask)
{
    const int first = GetImageCount();
    // A cell size of zero or less cuts nothing and answers -1.
    if (m_size.cx <= 0 || m_size.cy <= 0)
        return -1;
    // Only whole cells are cut. A strip 50 pixels wide with cx 16 gives images at 0, 16 and 32,
    // and its last 2 columns are dropped.
    for (int left = 0; left + m_size.cx <= strip.Width(); left += m_size.cx) {
        plat::Bitmap image(m_size.cx, m_size.cy, true);
        for (int y = 0; y < m_size.cy && y < strip.Height(); ++y)
            for (int x = 0; x < m_size.cx; ++x) {
                const COLORREF colour = strip.GetPixel(left + x, y);
                // COLORREF keeps red in its low byte, while the image stores alpha, red, green and
                // blue from high byte to low, so the channels are moved and alpha is set to 0xFF.
                // The mask colour becomes 0, which is fully transparent.
                image.Bits()[y * m_size.cx + x] =
                    colour == mask ? 0u
                                   : 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) |
                                         GetBValue(colour);
            }
        m_images.push_back(std::move(image));
    }
    return first;
}

const plat::Bitmap* CImageList::GetImage(int index) const
{
    return index >= 0 && index < GetImageCount() ? &m_images[std::size_t(index)] : nullptr;
}

bool CImageList::Draw(plat::DC& dc, int index, POINT at, UINT state) const
{
    const plat::Bitmap* image = GetImage(index);
    if (image == nullptr)
        return false;
    if (state & DSS_MONO) {
        const plat::Brush shadow(plat::GetSysColor(COLOR_BTNSHADOW));
        return dc.DrawState(at.x, at.y, *image, DSS_MONO, &shadow);
    }
    // Of the other state bits only DSS_DISABLED is passed on.
    return dc.DrawState(at.x, at.y, *image, state & DSS_DISABLED);
}

CImageList CImageList::MakeDisabledCopy() const
{
    CImageList copy(m_size.cx, m_size.cy);
    const CDisabledBtnFilter filter(kMagenta, plat::GetSysColor(COLOR_BTNFACE));
    for (const plat::Bitmap& image : m_images) {
        plat::Bitmap grey = image;
        std::uint32_t* bits = grey.Bits();
        for (int i = 0; i < grey.Width() * grey.Height(); ++i) {
            if ((bits[i] >> 24) == 0)
                continue; // transparent stays transparent
            const DWORD pixel = bits[i] & 0xFFFFFFu;
            bits[i] = 0xFF000000u | (filter.Apply(&pixel, 0, 1) & 0xFFFFFFu);
        }
        copy.m_images.push_back(std::move(grey));
    }
    return copy;
}
