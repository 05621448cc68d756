#pragma once
// Creates a custom child window (glyph buttons and the like) without a
// title.

#include "platform/Wnd.h"

bool CWndCreateChild(plat::Wnd& window, DWORD style, const RECT& rect, plat::Wnd* parent, UINT id);
