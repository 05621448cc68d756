#pragma once
// A dialog's icon label: one image of an image list on the dialog face.

#include "ui/IControlClass.h"
#include "platform/Wnd.h"

class CImageList;

class CStaticIcon : public plat::Wnd, public IControlClass {
public:
    std::wstring GetClassName() const override { return L"Static"; }

    // index -1 shows the face alone.
    void SetIcon(const CImageList* images, int index);
    int GetIconIndex() const { return m_index; }

protected:
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;

private:
    const CImageList* m_images = nullptr;
    int m_index = -1;
};
