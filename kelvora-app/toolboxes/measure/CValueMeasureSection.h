#pragma once
// "Values": the current signal's values at the cursors, their difference and
// the slope between them, and the check box that switches the graph's
// reference lines at those values.

#include "kelvora-app/toolboxes/measure/CMeasureSection.h"
#include "ui/CCheckBox.h"

class CValueMeasureSection : public CMeasureSection {
public:
    static constexpr UINT kCheckBoxId = 3250;

    CValueMeasureSection();

    void Paint(plat::DC& dc, RECT& rect, int lineHeight, const plat::Font& font, const plat::Font& bold) override;
    int GetHeight(int lineHeight) const override;
    // The check box, hidden, ticked as the profile's "DrawMeasureValues" says.
    void CreateControls(plat::Wnd* parent, const plat::Font* font) override;
    void HideControls() override;
    // A click on the check box switches the reference lines and redraws
    // every document.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    std::vector<MeasureLine> MakeLines(int lineHeight) const override;

    CCheckBox& GetCheckBox() { return m_checkBox; }

private:
    CCheckBox m_checkBox;
};
