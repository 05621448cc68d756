/*
 * Shows an import message log, one SImportMessage per row, each with an error or warning icon and
 * its text word-wrapped. All rows share one height: the tallest wrapped message at the current
 * width, but at least ImportRowHeight of the font with 8. This height is recomputed when the font,
 * the contents or the size change. Items are pointers into the log passed to Fill, so that log has
 * to stay alive while they are shown.
 */
#include "kelvora-app/importui/CImportMessageListBox.h"

#include "kelvora-app/importui/ImportRowDrawing.h"
#include "exchange/CImportMessageLog.h"
#include "ui/gfx/GraphEx.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"

#include <algorithm>

namespace {

constexpr int kTextLeft = 30;
constexpr int kTextTop = 3;
constexpr int kTextRight = 4;
constexpr int kTextBottom = 4;
constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX;

} // namespace

CImportMessageListBox::CImportMessageListBox() : COwnerDrawListBox(false)
{
    SetListFont(GetDefaultFont());
}

// A list made before the application has its default font gets its row
// height once its window exists.
int CImportMessageListBox::OnCreate()
{
    SetListFont(m_font);
    return COwnerDrawListBox::OnCreate();
}

void CImportMessageListBox::SetListFont(const plat::Font* font)
{
    m_font = font;
    FitRowHeight();
}

void CImportMessageListBox::Fill(const CImportMessageLog& log)
{
    ResetContent();
    // Only the message half of each log pair is stored, as a pointer, with its const cast away to
    // fit the item-data slot.
    for (const auto& [code, message] : log)
        AddItem(const_cast<SImportMessage*>(&message));
    FitRowHeight();
}

void CImportMessageListBox::OnSize(UINT type, int cx, int cy)
{
    COwnerDrawListBox::OnSize(type, cx, cy);
    FitRowHeight();
}

void CImportMessageListBox::FitRowHeight()
{
    if (m_font == nullptr || m_font->IsEmpty())
        return;
    // Taller rows may bring the scroll bar, which narrows the rows: measured
    // again at the narrower width.
    for (int pass = 0; pass < 2; ++pass) {
        int height = ImportRowHeight(*m_font, 8);
        // The width comes from the first row's rectangle minus the text margins; without a usable
        // width, only the minimum height applies.
        const int textWidth = GetItemRect(0).Width() - kTextLeft - kTextRight;
        if (textWidth > 0) {
            // A 1x1 bitmap supplies a DC used only for measuring; DT_CALCRECT returns the wrapped
            // height without drawing.
            plat::Bitmap probe(1, 1);
            plat::DC dc(probe);
            dc.SelectObject(*m_font);
            for (int i = 0; i < GetCount(); ++i) {
                const SImportMessage* message = GetMessage(i);
                if (message == nullptr)
                    continue;
                RECT measured{0, 0, textWidth, 0};
                dc.DrawText(message->text, &measured, kTextFormat | DT_CALCRECT);
                height = std::max(height, measured.Height() + kTextTop + kTextBottom);
            }
        }
        // Stops as soon as a pass changes nothing, so one call sets the height at most twice.
        if (height == GetItemHeight())
            return;
        SetItemHeight(height);
    }
}

const SImportMessage* CImportMessageListBox::GetMessage(int index) const
{
    return static_cast<const SImportMessage*>(GetItemData(index));
}

void CImportMessageListBox::DrawItem(plat::DC& dc, int index, const RECT& rect, bool selected, bool focused)
{
    const COLORREF textColour = DrawImportRowBackground(dc, rect, selected, focused);
    const SImportMessage* message = GetMessage(index);
    if (message == nullptr)
        return;
    DrawImportIcon(dc, message->isError ? IDI_IMPORT_ERROR : IDI_IMPORT_WARNING, rect.left,
                   rect.top + (rect.Height() - ImportIconSize) / 2);
    if (m_font != nullptr)
        dc.SelectObject(*m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColour);
    RECT area{rect.left + kTextLeft, rect.top + kTextTop, rect.right - kTextRight, rect.bottom - kTextBottom};
    RECT measured = area;
    dc.DrawText(message->text, &measured, kTextFormat | DT_CALCRECT);
    // The wrapped block is centred in the row's text area.
    const int offset = std::max(0, (area.Height() - measured.Height()) / 2);
    area.top += offset;
    dc.DrawText(message->text, &area, kTextFormat);
}
