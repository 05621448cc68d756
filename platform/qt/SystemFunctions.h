/*
 * Declares the layer's own versions of the optional system functions: a gradient fill into a
 * context, theme queries and drawing calls, composition and colorization queries, and
 * layered-window attributes; those that need a window or a context take the layer's Wnd or DC.
 */
#pragma once
// Inside the layer only: the implementations that the layer offers as
// optional system functions.

#include "platform/SystemLibrary.h"

namespace plat::sys {

bool GradientFill(DC* dc, const TRIVERTEX* vertices, UINT vertexCount, const GRADIENT_RECT* rects, UINT rectCount,
                  UINT mode);
bool IsThemeActive();
HRESULT SetWindowTheme(Wnd* wnd, const wchar_t* subAppName, const wchar_t* subIdList);
// The theme calls after this one take an HTHEME, the handle type this one answers, as
// CloseThemeData does.
HTHEME OpenThemeData(Wnd* wnd, const wchar_t* classList);
HRESULT DrawThemeBackground(HTHEME theme, DC* dc, int part, int state, const RECT* rect, const RECT* clip);
HRESULT CloseThemeData(HTHEME theme);
HRESULT DrawThemeText(HTHEME theme, DC* dc, int part, int state, const wchar_t* text, int length, DWORD textFlags,
                      DWORD textFlags2, const RECT* rect);
HRESULT GetThemeBackgroundContentRect(HTHEME theme, DC* dc, int part, int state, const RECT* bounds, RECT* content);
HRESULT GetThemePartSize(HTHEME theme, DC* dc, int part, int state, const RECT* rect, int sizeKind, SIZE* size);
HRESULT DwmIsCompositionEnabled(bool* enabled);
HRESULT DwmGetColorizationColor(DWORD* colour, bool* opaqueBlend);
bool SetLayeredWindowAttributes(Wnd* wnd, COLORREF key, BYTE alpha, DWORD flags);

} // namespace plat::sys
