#pragma once
// The drawing state of a row of sample marks (event and BLOB signals): the
// marks sit on the middle line of a row whose value range is 0 to 2.

#include "signals/plugins/CSamplePlotContext.h"

#include <cstdint>

class CMarkerRowContext : public CSamplePlotContext<std::uint8_t> {
public:
    using CSamplePlotContext<std::uint8_t>::CSamplePlotContext;

    // Marks every sample that has a value, whatever its bytes; false when it
    // stopped at the right edge.
    bool MarkEverySample(plotting::renderer::Renderer& renderer, const std::int64_t* times, std::int32_t count,
                         bool printing)
    {
        renderer.SetClip(left, top, right, bottom);
        PrepareMarkerStamp(renderer, printing);
        for (std::int32_t i = 0; i < count; ++i) {
            if (times[i] & SampleNoValueBit)
                continue;
            if (!MarkSample(renderer, 1.0, times[i]))
                return false;
        }
        return true;
    }
};
