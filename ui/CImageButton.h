#pragma once
// An owner-drawn button showing an image from an image list, or an icon
// when no list is set, beside (or instead of) its caption; disabled, it
// shows the disabled list's image or a grey silhouette of the normal one.

#include "ui/COwnerDrawnButton.h"

class CImageList;
namespace plat {
class Bitmap;
}

class CImageButton : public COwnerDrawnButton {
public:
    // The lists stay the caller's; the disabled list may be null.
    void SetImage(const CImageList* images, int index, const CImageList* disabledImages = nullptr);
    // Shown while no image list is set; the icon stays the caller's.
    void SetIcon(const plat::Bitmap* icon);

protected:
    void DrawContents(plat::DC& dc, const RECT& item, RECT& text, bool pressed, bool disabled, bool themed) override;

private:
    const CImageList* m_images = nullptr;
    const CImageList* m_disabledImages = nullptr;
    int m_index = -1;
    const plat::Bitmap* m_icon = nullptr;
};
