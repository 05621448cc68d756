#pragma once
// The colour dialog: basic colours, the 16 custom colours (which the user
// can add to) and the colour as "#RRGGBB" text.

#include "ui/CGuiFontDialog.h"

#include <memory>

class CColorGrid;

class CColorDialog : public CGuiFontDialog {
public:
    static constexpr UINT IDD = 470;
    static constexpr UINT IdBasic = 12101;
    static constexpr UINT IdCustom = 12102;
    static constexpr UINT IdText = 12103;
    static constexpr UINT IdAddCustom = 12104;

    // The custom colours are read and written in place (16 entries).
    CColorDialog(plat::Wnd* parent, COLORREF initial, COLORREF* customColors);
    ~CColorDialog() override;

    COLORREF GetColor() const { return m_color; }
    // "#RRGGBB" of a colour, and the colour of such a text (false when it
    // holds no hexadecimal digit).
    static std::wstring ColorText(COLORREF color);
    static bool ParseColorText(const std::wstring& text, COLORREF& color);

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;

private:
    void Select(COLORREF color);

    COLORREF m_color;
    COLORREF* m_customColors;
    int m_nextCustom = 0;
    std::unique_ptr<CColorGrid> m_basic;
    std::unique_ptr<CColorGrid> m_custom;
};
