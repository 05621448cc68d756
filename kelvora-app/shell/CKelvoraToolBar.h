#pragma once
// A tool bar of the main window: its buttons from a tool-bar resource, their
// pictures from a bitmap strip with a generated disabled look, and the bar
// drawn in the bar background colour with separator lines and a frame.

#include "core/WinTypes.h"
#include "platform/Bitmap.h"
#include "platform/MainFrameWnd.h"
#include "platform/ToolBarPainter.h"

#include <string>
#include <vector>

class CKelvoraToolBar : public plat::ToolBarPainter {
public:
    CKelvoraToolBar() = default;
    // The bar may outlive this object inside its frame: it stops asking it.
    ~CKelvoraToolBar();
    CKelvoraToolBar(const CKelvoraToolBar&) = delete;
    CKelvoraToolBar& operator=(const CKelvoraToolBar&) = delete;

    // Remembers the frame, the bar's id and its title.
    void Create(plat::MainFrameWnd& frame, UINT id, const std::wstring& title);
    // Adds the bar with the resource's buttons and gives them the bitmap's
    // pictures; false when either resource is missing or unreadable.
    bool LoadToolBar(UINT toolBarResource, UINT bitmapResource, COLORREF transparent);
    // The system colours changed: the pictures are made again.
    void OnSysColorChange();

    void PaintToolBar(plat::DC& dc, const plat::ToolBarLook& look) override;

    // The items of a tool-bar resource ("<command id> <tip>" a line, 0 a
    // separator); false when it is missing or names no button.
    static bool ReadToolBarResource(UINT id, std::vector<plat::ToolBarButton>& items);
    // The bitmap's width shared by the buttons, its full height.
    static SIZE GetImageSize(SIZE bitmap, size_t buttonCount);
    // Greys a picture strip in place for the disabled buttons.
    static void MakeDisabledPicture(plat::Bitmap& picture, COLORREF transparent, COLORREF background);

    SIZE GetImageSize() const { return m_imageSize; }
    const plat::Bitmap& GetDisabledPicture() const { return m_disabled; }

private:
    bool LoadImages();

    plat::MainFrameWnd* m_frame = nullptr;
    UINT m_id = 0;
    std::wstring m_title;
    UINT m_bitmapResource = 0;
    COLORREF m_transparent = 0;
    size_t m_buttonCount = 0;
    plat::Bitmap m_normal;
    plat::Bitmap m_disabled;
    SIZE m_imageSize{};
};
