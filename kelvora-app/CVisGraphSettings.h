#pragma once
// The graph's part of a document's view settings: the element "VisGraph"
// with the preferred column widths and the time at the plot's left edge.

#include <cstdint>
#include <optional>

class CXmlArchive;

struct CVisGraphSettings {
    int HeaderMargin = 150;
    int InfoMargin = 50;
    int ValueMargin = 150;
    // The time scroller's position; absent in a record that lacks it.
    std::optional<std::int64_t> ScrollPos;

    // Answers the archive's result of closing the element.
    bool Save(CXmlArchive& archive) const;
    // False without a "VisGraph" element. Only the values present replace
    // the current ones; ScrollPos is reset first, so that
    // it tells whether the record held a position.
    bool Load(CXmlArchive& archive);
};
