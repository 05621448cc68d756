/*
 * Builds a main-window tool bar and paints it. Create records the frame, id and title; LoadToolBar
 * then reads the buttons from a TOOLBAR resource, adds the bar to the frame, registers this object
 * as its painter and loads the picture strip twice, greying the second copy for disabled buttons.
 * OnSysColorChange reloads both strips because the grey copy is filtered against the current bar
 * background colour. PaintToolBar fills the bar, draws separator lines and a double frame, and
 * softens the corners of docked bars. The destructor unregisters the painter so the frame stops
 * calling back.
 */
#include "kelvora-app/shell/CKelvoraToolBar.h"

#include "platform/DC.h"
#include "platform/Resources.h"
#include "ui/gfx/GraphExColors.h"
#include "ui/gfx/PixelFilters.h"

#include <algorithm>
#include <sstream>

CKelvoraToolBar::~CKelvoraToolBar()
{
    if (m_frame != nullptr)
        m_frame->SetToolBarPainter(m_id, nullptr);
}

void CKelvoraToolBar::Create(plat::MainFrameWnd& frame, UINT id, const std::wstring& title)
{
    m_frame = &frame;
    m_id = id;
    m_title = title;
}

bool CKelvoraToolBar::ReadToolBarResource(UINT id, std::vector<plat::ToolBarButton>& items)
{
    items.clear();
    std::vector<unsigned char> data;
    if (!plat::LoadResourceData(id, L"TOOLBAR", data))
        return false;
    // The resource is read as narrow text, and each byte of a tip becomes one wide character.
    std::istringstream text(std::string(data.begin(), data.end()));
    std::string line;
    while (std::getline(text, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        unsigned long command = 0;
        // A line whose first field is not a number, or is above 0xFFFF, fails the whole resource
        // instead of being skipped; 0 is kept as a separator.
        if (!(fields >> command) || command > 0xFFFF)
            return false;
        std::string tip;
        std::getline(fields >> std::ws, tip);
        items.push_back(plat::ToolBarButton{UINT(command), std::wstring(tip.begin(), tip.end())});
    }
    // A resource holding only separators counts as unreadable.
    return std::any_of(items.begin(), items.end(), [](const plat::ToolBarButton& item) { return item.id != 0; });
}

SIZE CKelvoraToolBar::GetImageSize(SIZE bitmap, size_t buttonCount)
{
    if (buttonCount == 0)
        return SIZE{};
    // Integer division: a strip 160 pixels wide for 10 buttons gives 16-pixel images, and any
    // leftover columns are ignored.
    return SIZE{bitmap.cx / std::int32_t(buttonCount), bitmap.cy};
}

void CKelvoraToolBar::MakeDisabledPicture(plat::Bitmap& picture, COLORREF transparent, COLORREF background)
{
    plat::DC dc(picture);
    FillRectWithPixelFilter(dc, RECT{0, 0, picture.Width(), picture.Height()},
                            CDisabledBtnFilter(transparent, background), background);
}

bool CKelvoraToolBar::LoadToolBar(UINT toolBarResource, UINT bitmapResource, COLORREF transparent)
{
    std::vector<plat::ToolBarButton> items;
    if (m_frame == nullptr || !ReadToolBarResource(toolBarResource, items))
        return false;
    m_bitmapResource = bitmapResource;
    m_transparent = transparent;
    // Separators have no picture in the strip, so only buttons with a non-zero id share its width.
    m_buttonCount = size_t(std::count_if(items.begin(), items.end(), [](const auto& item) { return item.id != 0; }));
    if (!m_frame->AddToolBar(m_id, m_title, items))
        return false;
    m_frame->SetToolBarPainter(m_id, this);
    return LoadImages();
}

bool CKelvoraToolBar::LoadImages()
{
    // Both bitmaps come from the same resource; m_disabled is then greyed in place.
    if (!m_normal.LoadFromResource(m_bitmapResource) || !m_disabled.LoadFromResource(m_bitmapResource))
        return false;
    m_imageSize = GetImageSize(m_normal.GetSize(), m_buttonCount);
    if (m_imageSize.cx <= 0 || m_imageSize.cy <= 0)
        return false;
    MakeDisabledPicture(m_disabled, m_transparent, GetBarBackgroundColor());
    return m_frame->SetToolBarImages(m_id, m_normal, m_disabled, m_imageSize, m_transparent);
}

void CKelvoraToolBar::OnSysColorChange()
{
    // Skipped until LoadToolBar has counted at least one button.
    if (m_frame == nullptr || m_buttonCount == 0)
        return;
    m_normal.Empty();
    m_disabled.Empty();
    LoadImages();
}

void CKelvoraToolBar::PaintToolBar(plat::DC& dc, const plat::ToolBarLook& look)
{
    const COLORREF background = GetBarBackgroundColor();
    const RECT& r = look.rect;
    dc.FillSolidRect(r, background);
    const COLORREF line = AdjustColorHLS(background, 0.9, 1.0);
    for (const plat::ToolBarSeparator& separator : look.separators) {
        const RECT& at = separator.rect;
        if (look.horizontal) {
            // On a horizontal bar, a one-pixel vertical line is drawn at the separator's centre, 2
            // pixels short of each end.
            dc.FillSolidRect((at.left + at.right) / 2, at.top + 2, 1, at.bottom - at.top - 4, line);
        } else {
            // On a standing bar the line runs along the buttons' width, near
            // the separator's bottom.
            dc.FillSolidRect(RECT{at.left, at.bottom - 3, at.left + separator.buttonWidth - 1, at.bottom - 2}, line);
        }
    }
    // Two nested one-pixel frames.
    const COLORREF frame = AdjustColorHLS(background, 0.95, 0.95);
    for (int inset = 0; inset < 2; ++inset) {
        const RECT f{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
        dc.FillSolidRect(f.left, f.top, f.right - f.left, 1, frame);
        dc.FillSolidRect(f.left, f.bottom - 1, f.right - f.left, 1, frame);
        dc.FillSolidRect(f.left, f.top, 1, f.bottom - f.top, frame);
        dc.FillSolidRect(f.right - 1, f.top, 1, f.bottom - f.top, frame);
    }
    if (look.floating)
        return;
    // A docked bar rounds the corners inside its frame.
    const COLORREF soft = AdjustColorHLS(background, 1.05, 0.95);
    // Right and bottom are 3 in because the two frames cover the columns r.right - 1 and r.right -
    // 2, which makes r.right - 3 the last column inside them.
    const RECT inner{r.left + 2, r.top + 2, r.right - 3, r.bottom - 3};
    for (const POINT corner : {POINT{inner.left, inner.top}, POINT{inner.right, inner.top},
                               POINT{inner.left, inner.bottom}, POINT{inner.right, inner.bottom}}) {
        // dx and dy point from each corner to its two softened neighbours inside the bar.
        const int dx = corner.x == inner.left ? 1 : -1;
        const int dy = corner.y == inner.top ? 1 : -1;
        dc.SetPixel(corner.x, corner.y, frame);
        dc.SetPixel(corner.x + dx, corner.y, soft);
        dc.SetPixel(corner.x, corner.y + dy, soft);
    }
}
