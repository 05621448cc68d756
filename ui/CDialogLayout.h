#pragma once
// Turns a dialog layout into windows: the font of the layout, dialog units
// in pixels of that font, and the controls created as children of a window.

#include "ui/CDialogTemplate.h"
#include "platform/Font.h"
#include "platform/Wnd.h"

#include <memory>
#include <vector>

class CDialogLayout {
public:
    CDialogLayout();
    ~CDialogLayout();
    CDialogLayout(const CDialogLayout&) = delete;
    CDialogLayout& operator=(const CDialogLayout&) = delete;

    // Makes the layout's font and measures its dialog units.
    void Prepare(const CDialogTemplate& layout);
    RECT ToPixels(int x, int y, int width, int height) const;
    SIZE GetPixelSize(const CDialogTemplate& layout) const;
    // The pixel rectangles of the layout's items, in their order. A one-line
    // label, check box or radio button too narrow for its text in this font
    // grows to the right as far as the text needs, up to the next item
    // beside it and the layout's right edge; an etched line beside it then
    // starts after it.
    std::vector<RECT> PlaceItems(const CDialogTemplate& layout) const;
    const plat::Font& GetFont() const { return m_font; }

    void CreateControls(plat::Wnd& parent, const CDialogTemplate& layout);
    void DestroyControls();
    bool HasControls() const { return !m_controls.empty(); }
    plat::Wnd* GetFirstControl() const { return m_controls.empty() ? nullptr : m_controls.front().get(); }
    // Gives the focus to the enabled control after the focused one, in
    // layout order, wrapping around.
    void FocusNextControl();
    // What has no window of its own: the etched lines.
    void PaintDecorations(plat::DC& dc, const CDialogTemplate& layout) const;

private:
    plat::Font m_font;
    SIZE m_baseUnits{6, 13};
    std::vector<std::unique_ptr<plat::Wnd>> m_controls;
};
