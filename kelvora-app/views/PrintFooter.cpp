/*
 * Draws one footer line below the page rectangle in the context's current font, black on a
 * transparent background: a resource prefix and the compacted title left-aligned at page.left, and
 * the formatted page numbers right-aligned at page.right.
 */
#include "kelvora-app/views/PrintFooter.h"

#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "ui/DCTextExtent.h"

#include <cstdio>

void DrawPrintFooter(plat::DC& dc, const RECT& page, const std::wstring& title, int pageNumber, int pageCount)
{
    // Saving and restoring the context keeps the alignment, colour and background-mode changes out
    // of the caller's later drawing.
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    const int y = page.bottom + metrics.tmHeight / 2;
    std::wstring shown = title;
    CompactPathToWidth(shown, dc, (page.right - page.left) * 8 / 10, true, true);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.TextOut(page.left, y, plat::LoadString(144) + shown);
    wchar_t number[64];
    std::swprintf(number, 64, plat::LoadString(277).c_str(), pageNumber, pageCount);
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    dc.TextOut(page.right, y, number);
    dc.RestoreDC(saved);
}
