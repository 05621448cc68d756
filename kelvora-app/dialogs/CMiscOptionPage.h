#pragma once
// The "User Interface" page of the program options: tool-bar icon size,
// the graph view's right-click binding and the shading between the cursors.
// The language choice is not offered in this edition: its controls stay
// hidden (its etched line is left out, as lines are painted, not hidden)
// and the page never writes "Language".

#include "ui/CPropertySheetPage.h"

#include <functional>

class CMiscOptionPage : public CPropertySheetPage {
public:
    static constexpr UINT IDD = 290;
    static constexpr UINT IdSmallIcons = 1214;
    static constexpr UINT IdLargeIcons = 1215;
    static constexpr UINT IdRightClickSetsCursor = 1223;
    static constexpr UINT IdRightClickShowsMenu = 1224;
    static constexpr UINT IdShade = 1222;
    static constexpr UINT IdLanguageLabel = 1180;
    static constexpr UINT IdGerman = 1165;
    static constexpr UINT IdEnglish = 1166;
    static constexpr UINT IdGermanFlag = 1182;
    static constexpr UINT IdEnglishFlag = 1183;

    // onApplied runs after the values were taken over (the application
    // tells every document that the display settings changed).
    explicit CMiscOptionPage(std::function<void()> onApplied = {});

    bool OnApply() override;

    int GetLargeIcons() const { return m_largeIcons; }
    int GetRightClickBehaviour() const { return m_rightClickBehaviour; }
    int GetShade() const { return m_shade; }

protected:
    bool LoadTemplate(CDialogTemplate& layout) const override;
    void OnInitPage() override;
    void OnPageCommand(UINT id, UINT code) override;

private:
    void ReadControls();

    std::function<void()> m_onApplied;
    int m_largeIcons;
    int m_rightClickBehaviour;
    int m_shade;
};
