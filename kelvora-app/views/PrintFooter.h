#pragma once
// The footer line of printed pages: "Document: " and the document's title
// (shortened to 80 % of the page width) at the left, "Page p of n" ending at
// the right, half a line below the page's bottom, in the context's font.

#include "core/WinTypes.h"

#include <string>

namespace plat {
class DC;
}

void DrawPrintFooter(plat::DC& dc, const RECT& page, const std::wstring& title, int pageNumber, int pageCount);
