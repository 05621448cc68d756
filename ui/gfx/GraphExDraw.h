#pragma once
// Drawing procedures that give the program's own controls their look:
// highlights in the style of the running system, rounded and gradient shapes,
// sunken edges, halftone backgrounds, bitmap resources and the attention
// flash of tool windows. The colour value 0xFFFFFFFF means "no colour" where
// a procedure takes it.

#include "core/WinTypes.h"

#include <memory>

namespace plat {
class DC;
class GraphicsPath;
class Wnd;
} // namespace plat

constexpr COLORREF kNoColor = 0xFFFFFFFF;

// False (nothing drawn, rectangle unchanged) when not themed; else the
// rectangle is grown by the margins and stays grown.
bool DrawThemedHighlight(plat::DC& dc, RECT& rect, int left, int top, int right, int bottom, COLORREF colour,
                         int blendCount);
// Four arcs, closed; the bottom corners one (no-offset) or two pixels larger.
std::unique_ptr<plat::GraphicsPath> CreateRoundRectPath(int left, int top, int right, int bottom, int radius,
                                                        bool noOffset);
void FillGradientRoundRect(plat::DC& dc, const RECT& rect, COLORREF colour, int radius, int blendCount, bool noOffset);
void StrokeRoundRect(plat::DC& dc, const RECT& rect, COLORREF colour, int radius, float width, bool dashed,
                     bool noOffset);
void FillGradientPolygon(plat::DC& dc, const POINT* points, int count, COLORREF startColour, COLORREF endColour,
                         POINT startPoint, POINT endPoint, COLORREF outline);
// False when the gradient function is missing.
bool GradientFillRect(plat::DC& dc, const RECT& rect, COLORREF first, COLORREF second, bool horizontal);
void DrawSunkenEdge(plat::DC& dc, const RECT& rect);
void FillHalftoneBackground(plat::DC& dc, const RECT& rect, bool forceHalftone);
bool DrawBitmapResource(plat::DC& dc, UINT id, int x, int y, DWORD rop);
bool ApplyExplorerTheme(plat::Wnd& wnd);
// Shades the window twice for a moment; the UI thread does nothing else.
void FlashWindowHighlight(plat::Wnd& wnd);
