#pragma once
// "Time": the cursors' times, their difference and the frequency of one
// period that long.

#include "kelvora-app/toolboxes/measure/CMeasureSection.h"

class CTimeMeasureSection : public CMeasureSection {
public:
    CTimeMeasureSection();

    void Paint(plat::DC& dc, RECT& rect, int lineHeight, const plat::Font& font, const plat::Font& bold) override;
    int GetHeight(int lineHeight) const override;
    std::vector<MeasureLine> MakeLines(int lineHeight) const override;

    // 1 / distance in "Hz", from 1000 Hz on in "kHz"; "n/a" for no distance.
    static std::wstring FrequencyText(std::int64_t distance);
};
