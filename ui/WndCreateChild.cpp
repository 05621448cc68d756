/*
 * Fails without a parent; WS_CHILD is always added to the style.
 */
#include "ui/WndCreateChild.h"

bool CWndCreateChild(plat::Wnd& window, DWORD style, const RECT& rect, plat::Wnd* parent, UINT id)
{
    return parent != nullptr && window.Create(parent, id, rect, style | plat::WS_CHILD);
}
