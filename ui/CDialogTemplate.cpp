/*
 * Holds an in-memory dialog layout and the font its units are measured in. Load replaces the
 * caption, size and controls and drops the drop-down entries, so SetListItems must follow Load.
 * GuiFontPointSize and ApplyGuiFontToTemplate turn the shared message font's height into a point
 * size for SetFont.
 */
#include "ui/CDialogTemplate.h"

#include "ui/gfx/GraphEx.h"
#include "ui/ControlHelpers.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"

#include <cstdint>

void CDialogTemplate::Load(std::wstring caption, SIZE size, std::vector<DialogControlTemplate> controls)
{
    m_caption = std::move(caption);
    m_size = size;
    m_controls = std::move(controls);
    m_listItems.clear();
    m_empty = false;
}

void CDialogTemplate::SetFont(std::wstring faceName, int pointSize)
{
    m_faceName = std::move(faceName);
    m_pointSize = pointSize;
}

int GuiFontPointSize(int lfHeight, int tmInternalLeading, int logPixelsY)
{
    // A negative height is already the character height; a positive one is the cell height, and
    // the leading is subtracted from it.
    const int characterHeight = lfHeight < 0 ? -lfHeight : lfHeight - tmInternalLeading;
    if (logPixelsY <= 0)
        return 0;
    // The result is truncated: a character height of 11 at 96 pixels per inch gives 11 * 72 / 96 =
    // 8.
    return static_cast<int>(static_cast<std::uint16_t>(characterHeight)) * 72 / logPixelsY;
}

void ApplyGuiFontToTemplate(CDialogTemplate& dialogTemplate)
{
    const plat::LOGFONTW& messageFont = GetDefaultLogFont();
    plat::Bitmap probe(1, 1);
    // The 1-by-1 bitmap's device context serves only to read LOGPIXELSY.
    const plat::DC display(probe);
    int internalLeading = 0;
    // Only a positive height needs the internal leading, so a font is created and measured only
    // then.
    if (messageFont.lfHeight >= 0) {
        plat::Font font;
        font.CreateFontIndirect(messageFont);
        internalLeading = GetFontMetrics(font).tmInternalLeading;
    }
    dialogTemplate.SetFont(messageFont.lfFaceName,
                           GuiFontPointSize(messageFont.lfHeight, internalLeading, display.GetDeviceCaps(LOGPIXELSY)));
}

void CDialogTemplate::SetListItems(UINT id, std::vector<std::wstring> items)
{
    m_listItems[id] = std::move(items);
}

const std::vector<std::wstring>& CDialogTemplate::GetListItems(UINT id) const
{
    static const std::vector<std::wstring> none;
    const auto found = m_listItems.find(id);
    // An unknown id yields the shared static empty vector, so the returned reference stays valid.
    return found != m_listItems.end() ? found->second : none;
}
