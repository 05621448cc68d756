/*
 * Lets the path-fitting code measure text with whatever font the device context has selected.
 */
#include "ui/DCTextExtent.h"

#include "core/PathHelpers.h"
#include "platform/DC.h"

SIZE DCTextExtent::GetTextExtent(const std::wstring& text) const
{
    return m_dc.GetTextExtent(text);
}

int CompactPathToWidth(std::wstring& text, const plat::DC& dc, int maxWidth, bool pathMode, bool keepEnd)
{
    return CompactPathToWidth(text, DCTextExtent(dc), maxWidth, pathMode, keepEnd);
}
