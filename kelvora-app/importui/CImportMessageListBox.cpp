#include "kelvora-app/importui/CImportMessageListBox.h"

#include "kelvora-app/importui/ImportRowDrawing.h"
#include "exchange/CImportMessageLog.h"
#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"

#include <algorithm>

namespace {

constexpr int kTextLeft = 30;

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
    if (m_font != nullptr && !m_font->IsEmpty())
        SetItemHeight(ImportRowHeight(*m_font, 8));
}

void CImportMessageListBox::Fill(const CImportMessageLog& log)
{
    ResetContent();
    for (const auto& [code, message] : log)
        AddItem(const_cast<SImportMessage*>(&message));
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
    RECT area{rect.left + kTextLeft, rect.top + 3, rect.right - 4, rect.bottom - 4};
    RECT measured = area;
    constexpr UINT format = DT_WORDBREAK | DT_NOPREFIX;
    dc.DrawText(message->text, &measured, format | DT_CALCRECT);
    // The wrapped block is centred in the row's text area.
    const int offset = std::max(0, (area.Height() - measured.Height()) / 2);
    area.top += offset;
    dc.DrawText(message->text, &area, format);
}
