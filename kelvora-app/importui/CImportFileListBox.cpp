/*
 * Implements the import file list. Each row is an SImportFileEntry owned by m_entries and handed
 * to the list as raw item data, then drawn off screen in two lines beside a state icon. The
 * "Settings..." button is not a window but a rectangle in m_button, stored in list coordinates; it
 * is drawn into whichever row it overlaps and hit-tested by the mouse and key handlers, which
 * track hover, press and capture themselves. Selection changes reposition or hide the button and
 * notify the parent, which is also what opens a file's settings. A click on a status link opens
 * the file's messages in CImportErrorDlg.
 */
#include "kelvora-app/importui/CImportFileListBox.h"

#include "kelvora-app/importui/CImportErrorDlg.h"
#include "kelvora-app/importui/IImportFileListBoxParent.h"
#include "kelvora-app/importui/ImportRowDrawing.h"
#include "exchange/CImportFilter.h"
#include "core/PathHelpers.h"
#include "ui/ControlHelpers.h"
#include "ui/FontTextExtent.h"
#include "ui/DCTextExtent.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExColors.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

namespace {

// Left edge of both text lines; the state icon is drawn at x 0, to the left of it.
constexpr int kTextLeft = 30;
constexpr int kButtonGap = 16;

} // namespace

CImportFileListBox::CImportFileListBox() : COwnerDrawListBox(true)
{
    // Fixes the item height now only if the default font is already non-empty; OnCreate repeats
    // the call for the case where it was not.
    SetListFont(GetDefaultFont());
}

CImportFileListBox::~CImportFileListBox() = default;

// A list made before the application has its default font gets the row
// height for two lines once its window exists.
int CImportFileListBox::OnCreate()
{
    SetListFont(m_font);
    return COwnerDrawListBox::OnCreate();
}

void CImportFileListBox::SetListFont(const plat::Font* font)
{
    m_font = font;
    // A null or empty font is still stored but leaves the item height unchanged.
    if (m_font != nullptr && !m_font->IsEmpty())
        SetItemHeight(ImportRowHeight(*m_font, 5));
}

const plat::Font& CImportFileListBox::ListFont() const
{
    // Null falls back to the default font, so the drawing code never dereferences a null pointer.
    return m_font != nullptr ? *m_font : *GetDefaultFont();
}

int CImportFileListBox::AbsoluteFontHeight() const
{
    // Under GDI, lfHeight can be negative or positive depending on whether it gives the character
    // or the cell height, hence the abs. Zero means a default size, so the metrics' tmHeight is
    // used instead.
    const int height = std::abs(ListFont().GetLogFont().lfHeight);
    return height != 0 ? height : GetFontMetrics(ListFont()).tmHeight;
}

SImportFileEntry* CImportFileListBox::AddEntry(const std::wstring& path, CImportDllInfo* info)
{
    // Entries are held through unique_ptr, so the pointer given to the list as item data stays
    // valid when the vector reallocates.
    m_entries.push_back(std::make_unique<SImportFileEntry>(path, info));
    SImportFileEntry* entry = m_entries.back().get();
    const int index = AddItem(entry);
    SetSel(index, true);
    EnsureVisible(index);
    return entry;
}

void CImportFileListBox::DeleteEntry(int index)
{
    // Out-of-range indexes are ignored. The list row is removed first, so the list no longer holds
    // the pointer when the entry it points to is destroyed.
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    RemoveItem(index);
    m_entries.erase(m_entries.begin() + index);
}

SImportFileEntry* CImportFileListBox::GetEntry(int index) const
{
    // The item data is the SImportFileEntry pointer stored by AddEntry.
    return static_cast<SImportFileEntry*>(GetItemData(index));
}

void CImportFileListBox::EnsureVisible(int index)
{
    // Scrolls as little as needed: a row above the view becomes the top row, and a row below it
    // becomes the last visible one. Example: with 4 visible rows, top 0 and index 6, the top
    // becomes 3, showing rows 3 to 6.
    const int visible = GetVisibleRows();
    if (index < GetTopIndex())
        SetTopIndex(index);
    else if (index >= GetTopIndex() + visible)
        SetTopIndex(index - visible + 1);
}

void CImportFileListBox::RedrawEntry(int index)
{
    // Before the window exists there is nothing to invalidate.
    if (!IsCreated())
        return;
    const RECT row = GetItemRect(index);
    InvalidateRect(&row, false);
}

RECT CImportFileListBox::GetRowButtonRect() const
{
    // m_button.rect is in list coordinates, so subtracting the height of the rows scrolled off
    // gives client coordinates. Example: item height 40, top index 2 and a stored top of 125 give
    // a client top of 45.
    const int shift = GetTopIndex() * GetItemHeight();
    RECT rect = m_button.rect;
    rect.top -= shift;
    rect.bottom -= shift;
    return rect;
}

void CImportFileListBox::UpdateRowButton()
{
    const std::vector<int> selected = GetSelItems();
    // The extent is the larger of the selected count and the caret-to-anchor span, counted
    // inclusively. Example: caret 2 and anchor 5 give a span of 4. If either index is missing, the
    // span is 0.
    const int span = GetCaretIndex() >= 0 && GetAnchorIndex() >= 0 ? std::abs(GetCaretIndex() - GetAnchorIndex()) + 1 : 0;
    const int extent = std::max(static_cast<int>(selected.size()), span);
    // During a mouse selection the largest extent is remembered. A drag that once covered several
    // rows therefore keeps the button hidden even after it shrinks back to one row; OnLButtonUp
    // clears this.
    if (m_mouseSelecting)
        m_largestExtent = std::max(m_largestExtent, extent);
    const SImportFileEntry* entry = selected.empty() ? nullptr : GetEntry(selected.front());
    // The button is hidden with no selection, on an imported row, or whenever more than one row is
    // or was involved.
    if (entry == nullptr || entry->state == SImportFileEntry::Imported || extent > 1 || m_largestExtent > 1) {
        HideRowButton();
        return;
    }
    const int height = GetItemHeight();
    // The button is centred vertically in the row and kept margin pixels from its right edge.
    // Example: a row height of 45 and a 75x23 button give margin 11, so for row 2 the top is
    // 2*45+11 = 101 in list coordinates.
    const int margin = (height - m_buttonSize.cy) / 2;
    const int top = selected.front() * height + margin;
    const RECT row = GetItemRect(selected.front());
    m_button.rect = RECT{row.right - margin - m_buttonSize.cx, top, row.right - margin, top + m_buttonSize.cy};
    // The button is shown but disabled when the entry has no filter or its filter has no settings.
    m_button.disabled = !entry->filter || !entry->filter->HasSettings();
    m_button.visible = true;
    Refresh();
}

void CImportFileListBox::HideRowButton()
{
    // Hover, press and tracking are cleared together, so the next time the button is shown it
    // starts unpressed. A repaint happens only if the button was visible.
    const bool wasVisible = m_button.visible;
    m_button.visible = false;
    m_button.hot = m_button.tracking = m_button.pressedInside = false;
    if (wasVisible)
        Refresh();
}

int CImportFileListBox::TextRight(const RECT& row) const
{
    // Text always stops before the space reserved for the button, whether or not the button is
    // shown on that row.
    return row.right - m_buttonSize.cx - kButtonGap;
}

int CImportFileListBox::HitTestStatusLink(POINT point) const
{
    // The link area starts kTextLeft from the row's left edge and one font height plus 6 pixels
    // below its top, and is one font height tall. Its width is the status text after compacting to
    // the text column, measured with the underline font unless that font is empty.
    const int index = ItemFromPoint(point);
    const SImportFileEntry* entry = GetEntry(index);
    // Rows without messages have no link.
    if (entry == nullptr || !entry->hasMessages)
        return -1;
    const RECT row = GetItemRect(index);
    const int height = AbsoluteFontHeight();
    std::wstring text = entry->statusText;
    const plat::Font& font = *GetUnderlineFont();
    const int width = CompactPathToWidth(text, FontTextExtent(font.IsEmpty() ? ListFont() : font),
                                         TextRight(row) - row.left - kTextLeft, false, false);
    const RECT link{row.left + kTextLeft, row.top + height + 6, row.left + kTextLeft + width, row.top + 2 * height + 6};
    return point.x >= link.left && point.x < link.right && point.y >= link.top && point.y < link.bottom ? index : -1;
}

void CImportFileListBox::ClickRowButton()
{
    // Does nothing when the button is hidden or disabled, or when no parent is set.
    if (IsRowButtonEnabled() && m_parent != nullptr)
        m_parent->ShowFileSettings();
}

bool CImportFileListBox::IsOverButton(POINT point) const
{
    // The point is in client coordinates, so it is compared against the scrolled rectangle; the
    // right and bottom edges are exclusive.
    const RECT rect = GetRowButtonRect();
    return m_button.visible && point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

void CImportFileListBox::RepaintButton()
{
    const RECT rect = GetRowButtonRect();
    if (IsCreated())
        InvalidateRect(&rect, false);
}

void CImportFileListBox::OnSelectionChanged()
{
    // Called for selection changes and by OnKeyDown after Ctrl+A or Ctrl+I. It places or hides the
    // button, then lets the parent refresh its controls.
    UpdateRowButton();
    if (m_parent != nullptr)
        m_parent->OnFileListChanged();
}

void CImportFileListBox::OnLButtonDown(UINT flags, POINT point)
{
    // The link is tested first, so a click on it opens the messages modally and leaves the
    // selection unchanged.
    const int link = HitTestStatusLink(point);
    if (link >= 0) {
        SImportFileEntry* entry = GetEntry(link);
        // The messages belong to the entry's filter; without a filter the click is consumed and
        // nothing opens.
        if (entry->filter) {
            CImportErrorDlg dialog(GetParent(), entry->filter->GetMessageLog(), entry->statusText);
            dialog.DoModal();
        }
        return;
    }
    // A press on the enabled button captures the mouse, so the release is seen even outside the
    // list. The selection is not touched.
    if (IsOverButton(point) && !m_button.disabled) {
        m_button.tracking = m_button.pressedInside = true;
        RepaintButton();
        SetCapture();
        return;
    }
    // Any other press is an ordinary selection click; m_mouseSelecting lets UpdateRowButton track
    // the drag's extent.
    m_mouseSelecting = true;
    COwnerDrawListBox::OnLButtonDown(flags, point);
}

void CImportFileListBox::OnLButtonUp(UINT flags, POINT point)
{
    if (m_button.tracking) {
        m_button.tracking = m_button.pressedInside = false;
        RepaintButton();
        if (GetCapture() == this)
            ReleaseCapture();
        // Settings open only when the release lands on the still-enabled button; releasing
        // elsewhere cancels the press.
        if (IsOverButton(point) && !m_button.disabled && m_parent != nullptr)
            m_parent->ShowFileSettings();
        return;
    }
    // A selection drag has ended, so the remembered extent is cleared and a later single selection
    // can show the button again.
    m_mouseSelecting = false;
    m_largestExtent = 0;
    COwnerDrawListBox::OnLButtonUp(flags, point);
}

void CImportFileListBox::OnMouseMove(UINT flags, POINT point)
{
    // The hand cursor marks the status link on every move, whether or not the button is being
    // tracked.
    SetCursor(HitTestStatusLink(point) >= 0 ? plat::IDC_HAND : plat::IDC_ARROW);
    if (m_button.tracking) {
        const bool inside = IsOverButton(point);
        // While the button is pressed, its face switches between pushed and raised as the pointer
        // leaves and re-enters it. The base class does not see these moves.
        if (inside != m_button.pressedInside) {
            m_button.pressedInside = inside;
            RepaintButton();
        }
        return;
    }
    // Hovering over the enabled button highlights it once and requests a mouse-leave notification,
    // so OnMouseLeave can clear the highlight if the pointer leaves the list.
    if (IsOverButton(point) && !m_button.disabled) {
        if (!m_button.hot) {
            m_button.hot = true;
            RepaintButton();
            TrackMouseLeave();
        }
        return;
    }
    // Moving off the button while still inside the list clears the highlight here.
    if (m_button.hot) {
        m_button.hot = false;
        RepaintButton();
    }
    COwnerDrawListBox::OnMouseMove(flags, point);
}

void CImportFileListBox::OnMouseLeave()
{
    if (m_button.hot) {
        m_button.hot = false;
        RepaintButton();
    }
}

void CImportFileListBox::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    // With Alt held, the key is compared with the upper-cased character after '&' in the button's
    // caption resource; letter virtual-key codes equal their upper-case characters. Example: for a
    // caption of "&Settings...", Alt+S clicks the button.
    const UINT modifiers = plat::GetKeyModifiers();
    if ((modifiers & MK_ALT) != 0) {
        // Alt and the button's mnemonic press the row button.
        const std::wstring caption = plat::LoadString(IDS_SETTINGS_BUTTON);
        const std::size_t amp = caption.find(L'&');
        if (amp + 1 < caption.size() && std::towupper(static_cast<wint_t>(caption[amp + 1])) == virtualKey) {
            ClickRowButton();
            return;
        }
    }
    const bool control = (modifiers & MK_CONTROL) != 0;
    if (control && (virtualKey == 'A' || virtualKey == 'I')) {
        SetRedraw(false);
        for (int i = 0; i < GetCount(); ++i)
            SetSel(i, virtualKey == 'A' ? true : !GetSel(i));
        SetRedraw(true);
        OnSelectionChanged();
        return;
    }
    COwnerDrawListBox::OnKeyDown(virtualKey, repeatCount, flags);
}

void CImportFileListBox::OnSize(UINT type, int cx, int cy)
{
    COwnerDrawListBox::OnSize(type, cx, cy);
    // Compacted paths depend on the width, so every row is redrawn. A visible button is recomputed
    // because its right edge follows the row width.
    Refresh();
    if (m_button.visible)
        UpdateRowButton();
}

void CImportFileListBox::OnDestroy()
{
    // The list's items are cleared before the entries they point to are freed.
    ResetContent();
    m_entries.clear();
    COwnerDrawListBox::OnDestroy();
}

void CImportFileListBox::DrawRowButton(plat::DC& dc, const RECT& row) const
{
    RECT face = GetRowButtonRect();
    // Rows the button does not overlap are skipped. Otherwise the face is shifted by the row's
    // client top, because each row is drawn into its own buffer that starts at 0.
    if (!m_button.visible || face.bottom <= row.top || face.top >= row.bottom)
        return;
    face.top -= row.top;
    face.bottom -= row.top;
    const bool pressed = m_button.tracking && m_button.pressedInside;
    UINT state = DFCS_BUTTONPUSH;
    if (pressed)
        state |= DFCS_PUSHED;
    if (m_button.disabled)
        state |= DFCS_INACTIVE;
    dc.DrawFrameControl(&face, DFC_BUTTON, state);
    if (m_button.hot && !pressed)
        dc.Draw3dRect(face, plat::GetSysColor(COLOR_HIGHLIGHT), plat::GetSysColor(COLOR_HIGHLIGHT));
    RECT text = face;
    // A pressed face moves its caption one pixel right and down.
    if (pressed)
        text = RECT{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
    dc.SelectObject(ListFont());
    dc.SetTextColor(plat::GetSysColor(m_button.disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    dc.DrawText(plat::LoadString(IDS_SETTINGS_BUTTON), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CImportFileListBox::DrawSecondLine(plat::DC& dc, const SImportFileEntry& entry, RECT line,
                                        COLORREF textColour) const
{
    // A negative percent means no progress bar. The status text is drawn instead, in LinkColour
    // when the entry has messages, and underlined only if the underline font exists.
    if (entry.percent < 0) {
        const plat::Font& underline = *GetUnderlineFont();
        const bool link = entry.hasMessages && !underline.IsEmpty();
        dc.SelectObject(link ? underline : ListFont());
        dc.SetTextColor(entry.hasMessages ? LinkColour : textColour);
        std::wstring text = entry.statusText;
        // The status is compacted to fit the line width before it is drawn.
        CompactPathToWidth(text, dc, line.Width(), false, false);
        dc.DrawText(text, &line, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
        return;
    }
    // Otherwise a sunken bar is drawn, inset 2 pixels from the line, with its fill clamped to
    // 0..100 percent. Example: an inner width of 200 at 37 percent gives a 74-pixel fill, and 150
    // percent draws a full bar.
    RECT bar{line.left, line.top + 2, line.right, line.bottom - 2};
    // A line too short for the bar draws nothing.
    if (bar.Height() <= 0)
        return;
    dc.DrawEdge(&bar, EDGE_SUNKEN, BF_RECT);
    const RECT inner{bar.left + 2, bar.top + 2, bar.right - 2, bar.bottom - 2};
    dc.FillSolidRect(inner, plat::GetSysColor(COLOR_BTNFACE));
    const int percent = std::clamp(entry.percent, 0, 100);
    const RECT done{inner.left, inner.top, inner.left + inner.Width() * percent / 100, inner.bottom};
    dc.FillSolidRect(done, BlendColor(plat::GetSysColor(COLOR_HIGHLIGHT), plat::GetSysColor(COLOR_BTNFACE), 1));
}

void CImportFileListBox::DrawItem(plat::DC& target, int index, const RECT& rect, bool selected, bool focused)
{
    const SImportFileEntry* entry = GetEntry(index);
    if (entry == nullptr || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    // Drawn off screen and copied, so a running row's updates do not flicker.
    plat::Bitmap buffer(rect.Width(), rect.Height());
    plat::DC dc(buffer);
    // row is the buffer's own rectangle at the origin. rect keeps the client position, used for
    // the button test and the final copy.
    const RECT row{0, 0, rect.Width(), rect.Height()};
    const COLORREF textColour = DrawImportRowBackground(dc, row, selected, focused);
    DrawRowButton(dc, rect);
    static constexpr UINT icons[] = {0, IDI_IMPORT_OK, IDI_IMPORT_WARNING, IDI_IMPORT_ERROR};
    // The icon is looked up by state: states 1 to 3 have one, and 0 or any other value draws none.
    if (entry->state > 0 && entry->state < 4)
        DrawImportIcon(dc, icons[entry->state], 0, (row.Height() - ImportIconSize) / 2);

    const plat::TEXTMETRICW metrics = GetFontMetrics(ListFont());
    // The two lines, each tmHeight plus external leading, are centred vertically. Example: a row
    // of 44 with lines of 16 gives a top of 6.
    const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    const int top = (row.Height() - 2 * lineHeight) / 2;
    const int right = TextRight(row);
    dc.SetBkMode(TRANSPARENT);
    const plat::Font& bold = *GetBoldFont();
    // The path line uses the bold font when it is not empty.
    dc.SelectObject(bold.IsEmpty() ? ListFont() : bold);
    dc.SetTextColor(textColour);
    RECT first{kTextLeft, top, right, top + lineHeight};
    std::wstring path = entry->sourcePath;
    // The source path is compacted to fit the first line.
    CompactPathToWidth(path, dc, first.Width(), true, false);
    dc.DrawText(path, &first, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    DrawSecondLine(dc, *entry, RECT{kTextLeft, top + lineHeight, right, top + 2 * lineHeight}, textColour);

    // The finished row is copied to the target DC in a single blit.
    target.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &dc, 0, 0, SRCCOPY);
}
