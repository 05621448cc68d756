#pragma once
// "Samples": the current signal's sample indices at the cursors, how many
// samples lie between them, and the rate and duration per sample.

#include "kelvora-app/toolboxes/measure/CMeasureSection.h"

class CRecordMeasureSection : public CMeasureSection {
public:
    CRecordMeasureSection();

    void Paint(plat::DC& dc, RECT& rect, int lineHeight, const plat::Font& font, const plat::Font& bold) override;
    int GetHeight(int lineHeight) const override;
    std::vector<MeasureLine> MakeLines(int lineHeight) const override;
};
