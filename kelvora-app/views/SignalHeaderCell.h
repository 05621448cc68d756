#pragma once
// The painter of every signal header cell (graph rows, table columns, the
// preview of the presentation options) and of the framed drop-down labels of
// graph and table.

#include "core/WinTypes.h"
#include "signals/SignalNameShortening.h"

#include <cstdint>
#include <map>
#include <string>

namespace plat {
class DC;
}

struct SignalHeaderCell {
    std::wstring Primary;
    SignalNameShortening PrimaryRule;
    std::wstring Secondary;
    SignalNameShortening SecondaryRule;
    bool Selected = false;
    // The document's focused signal.
    bool Focused = false;
    // The window has the keyboard focus.
    bool WindowFocused = false;
    // Time axis, time and flag columns.
    bool NonSignal = false;
    // The row holds a stack of several signals.
    bool Stacked = false;
    // The signal comes from a linked trace file.
    bool Linked = false;
    // ns; 0 none.
    std::int64_t TimeOffset = 0;
};

struct HeaderCellTooltip {
    RECT Rect{};
    std::wstring Text;
};

// A cell far outside the window or narrower than 2 pixels is not drawn.
// With tooltips, a cell whose texts had to be shortened registers its full
// texts under key.
void DrawSignalHeaderCell(plat::DC& dc, const RECT& cell, const SignalHeaderCell& info,
                          std::map<int, HeaderCellTooltip>* tooltips = nullptr, int key = 0);

void DrawDropDownLabel(plat::DC& dc, const RECT& rect, const std::wstring& text);
