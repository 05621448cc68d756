#pragma once
// What the rows of the import lists share: their height, their background
// and the state icons (1003 imported, 277 warnings, 1004 failed), which are
// drawn here rather than loaded.

#include "core/WinTypes.h"

namespace plat {
class DC;
class Font;
}

inline constexpr UINT IDI_IMPORT_OK = 1003;
inline constexpr UINT IDI_IMPORT_WARNING = 277;
inline constexpr UINT IDI_IMPORT_ERROR = 1004;
inline constexpr int ImportIconSize = 32;

// Two lines of the font (height plus external leading) and the padding.
int ImportRowHeight(const plat::Font& font, int padding);
// Fills the row as the lists show it and answers the colour for its text.
COLORREF DrawImportRowBackground(plat::DC& dc, const RECT& row, bool selected, bool focused);
// The icon of that id in a 32 x 32 box whose top left corner is (x, y);
// nothing for any other id.
void DrawImportIcon(plat::DC& dc, UINT iconId, int x, int y);
