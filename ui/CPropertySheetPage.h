#pragma once
// One page of a property sheet: a child window laid out from its own dialog
// layout, whose caption is the page's tab text.

#include "ui/CDialogLayout.h"
#include "ui/CDialogTemplate.h"
#include "platform/Wnd.h"

class CPropertySheetPage : public plat::Wnd {
public:
    CPropertySheetPage();
    ~CPropertySheetPage() override;

    // Loads the layout once; false when the page has none.
    bool EnsureTemplate();
    // Makes the font of the (possibly rewritten) layout.
    void PrepareLayout();
    CDialogTemplate& GetTemplate() { return m_template; }
    const CDialogTemplate& GetTemplate() const { return m_template; }
    // The page's window inside the sheet, with its controls.
    bool CreatePage(plat::Wnd& sheet, const RECT& rect);
    SIZE GetPixelSize() const { return m_layout.GetPixelSize(m_template); }
    // The sheet's OK: the page takes over what the user set; false keeps the
    // sheet open.
    virtual bool OnApply();
    // The page is about to become the visible one.
    virtual void OnSetActive();
    // A change the user made that Apply has not taken over yet.
    void SetModified(bool modified = true) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

    const plat::Font& GetPageFont() const { return m_layout.GetFont(); }
    // Where the layout's items lie on the page, in pixels, in layout order.
    std::vector<RECT> GetItemRects() const { return m_layout.PlaceItems(m_template); }

protected:
    virtual bool LoadTemplate(CDialogTemplate& layout) const = 0;
    virtual void OnInitPage();
    virtual void OnPageCommand(UINT id, UINT code);
    // A layout rectangle (dialog units) in pixels of the page's font.
    RECT DialogUnitsToPixels(const RECT& units) const
    {
        return m_layout.ToPixels(units.left, units.top, units.Width(), units.Height());
    }

    void OnPaint(plat::DC& dc) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CDialogTemplate m_template;
    CDialogLayout m_layout;
    bool m_modified = false;
};
