#pragma once
// The saved arrangement of the main window's control bars: for every bar
// its id, whether it floats, and the ids of the bars it holds (a dock bar
// lists its bars row by row, 0 ending each row). The positions themselves
// are kept beside it as an opaque layout block.

#include "core/WinTypes.h"

#include <set>
#include <string>
#include <vector>

struct SavedBarInfo {
    UINT id = 0;
    bool floating = false;
    std::vector<DWORD> contained;
};

struct SavedBarState {
    std::vector<SavedBarInfo> bars;
    int screenCx = 0;
    int screenCy = 0;
    std::vector<BYTE> layout;
};

// Sections "<name>-Summary" (Bars, ScreenCX, ScreenCY), "<name>-Bar<i>"
// (BarID, Floating, Bars, Bar#<k>) and "<name>-Layout" (State). A state of
// more bars than maxBars, or a bar listing more than two entries per bar
// (each with its row end), is refused before it is read.
bool ReadBarState(const std::wstring& profileName, SavedBarState& state, size_t maxBars = 64);
void WriteBarState(const std::wstring& profileName, const SavedBarState& state);

// A saved state fits the frame when every id listed inside a saved bar
// (large values by their low 16 bits) is one of the frame's bars, every
// docked saved bar exists itself, and as many saved bars list nothing as the
// frame has bars that are not dock bars.
bool IsBarStateValid(const SavedBarState& state, const std::set<UINT>& frameBars, size_t nonDockBarCount);
