#pragma once
// The colour dialog with the 16 custom colours that every colour choice in
// the program shares; the application loads and saves them as the 64-byte
// profile value "CustomColors".

#include "core/WinTypes.h"

#include <cstddef>

namespace plat {
class Wnd;
}

class CColorChooser {
public:
    explicit CColorChooser(plat::Wnd* parent = nullptr);

    // Runs the dialog starting at the colour; answers IDOK when the user
    // chose one, and then GetColor is the choice, else the given colour.
    int Choose(COLORREF initial);
    COLORREF GetColor() const { return m_color; }

    static COLORREF* GetCustomColors();
    static constexpr std::size_t GetCustomColorsSize() { return 16 * sizeof(COLORREF); }

private:
    plat::Wnd* m_parent;
    COLORREF m_color = 0;
};
