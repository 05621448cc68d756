#pragma once
// The graph's part of a document's view settings: the element "VisGraph"
// with the preferred column widths and the time at the plot's left edge.

#include <cstdint>
#include <optional>

class CVisGraphLayout;
class CVisGraphTime;
class CXmlArchive;

struct CVisGraphSettings {
    int HeaderMargin = 150;
    int InfoMargin = 50;
    int ValueMargin = 150;
    // The time scroller's position; absent in a record that lacks it.
    std::optional<std::int64_t> ScrollPos;

    // The margins and the time scroller's position of a graph.
    static CVisGraphSettings Capture(const CVisGraphLayout& layout, const CVisGraphTime& time);
    // The margins go to the layout (which the window then computes anew); a
    // position, when there is one, becomes the exact visible start.
    void ApplyTo(CVisGraphLayout& layout, CVisGraphTime& time) const;

    // Answers the archive's result of closing the element.
    bool Save(CXmlArchive& archive) const;
    // False without a "VisGraph" element. Only the values present replace
    // the current ones; ScrollPos is reset first, so that
    // it tells whether the record held a position.
    bool Load(CXmlArchive& archive);
};
