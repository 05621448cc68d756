#pragma once
// The widths of the Signals list's row texts in the list's font. Each text
// is measured once: its width stays with the tree item, so that fitting the
// columns again measures nothing, and the texts of one pass that were not
// measured yet share one drawing context.

#include <memory>

namespace plat {
class Bitmap;
class DC;
class Font;
} // namespace plat

class CSignalListCtrlItem;

class CSignalRowMeasure {
public:
    explicit CSignalRowMeasure(const plat::Font& font);
    ~CSignalRowMeasure();
    CSignalRowMeasure(const CSignalRowMeasure&) = delete;
    CSignalRowMeasure& operator=(const CSignalRowMeasure&) = delete;

    // The width of the item's text in the column: the name (a group's shown
    // name) in column 0, a signal's symbol in column 1; 0 for a group in
    // column 1.
    int GetWidth(CSignalListCtrlItem& item, int column);

private:
    const plat::Font& m_font;
    // Made for the first text that was not measured yet.
    std::unique_ptr<plat::Bitmap> m_probe;
    std::unique_ptr<plat::DC> m_dc;
};
