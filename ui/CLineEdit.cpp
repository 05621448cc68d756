/*
 * Implements a single-line edit field that keeps its own text, caret, selection anchor and
 * horizontal scroll, and paints them. Keys, characters, clicks and paste all lead into
 * ReplaceSelection or MoveCaret. ReplaceSelection edits the text within the limit and reports the
 * change; MoveCaret clamps the caret, collapses the selection and scrolls so the caret stays in
 * view. TextX turns a character position into a client x coordinate, which painting, hit-testing
 * and scrolling share.
 */
#include "ui/CLineEdit.h"

#include "ui/gfx/GraphEx.h"
#include "ui/ControlHelpers.h"
#include "platform/Clipboard.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {
constexpr int Margin = 3;
}

CLineEdit::CLineEdit() : m_leftMargin(Margin), m_rightMargin(Margin) {}

void CLineEdit::SetMargins(int left, int right)
{
    m_leftMargin = left;
    m_rightMargin = right;
    Invalidate();
}

CLineEdit::~CLineEdit() = default;

void CLineEdit::SetFont(const plat::Font* font)
{
    m_font = font;
    Invalidate();
}

const plat::Font& CLineEdit::GetEditFont() const
{
    return m_font != nullptr ? *m_font : *GetDefaultFont();
}

void CLineEdit::SetLimitText(int limit)
{
    m_limit = limit;
    // A limit below the current length cuts the text through SetText, which also puts the caret at
    // the end and reports a change.
    if (m_edit.size() > static_cast<std::size_t>(m_limit))
        SetText(m_edit);
}

SIZE CLineEdit::MeasureText(const std::wstring& text) const
{
    SIZE size = GetTextExtentIn(GetEditFont(), text);
    size.cy = std::max<int>(size.cy, GetFontMetrics(GetEditFont()).tmHeight);
    return size;
}

void CLineEdit::SetText(const std::wstring& text)
{
    m_edit = text.substr(0, static_cast<std::size_t>(m_limit));
    m_caret = m_anchor = m_edit.size();
    m_scrollX = 0;
    OnTextChanged();
    Invalidate();
}

void CLineEdit::SetSel(std::size_t anchor, std::size_t caret)
{
    m_anchor = std::min(anchor, m_edit.size());
    // MoveCaret collapses the selection onto the caret, so the anchor is set again afterwards.
    // SetSel(0, 5) thus selects the first five characters with the caret at 5.
    MoveCaret(caret);
    m_anchor = std::min(anchor, m_edit.size());
}

std::wstring CLineEdit::GetSelectedText() const
{
    const std::size_t from = std::min(m_caret, m_anchor);
    return m_edit.substr(from, std::max(m_caret, m_anchor) - from);
}

void CLineEdit::OnTextChanged()
{
    NotifyParentCommand(*this, EN_CHANGE);
}

void CLineEdit::ReplaceSelection(const std::wstring& text)
{
    const std::size_t from = std::min(m_caret, m_anchor);
    const std::size_t to = std::max(m_caret, m_anchor);
    const std::size_t kept = m_edit.size() - (to - from);
    // room is how many characters still fit. With a limit of 10 and a text of 8 with 2 selected, 6
    // are kept and at most 4 are inserted.
    const std::size_t room = kept < static_cast<std::size_t>(m_limit) ? static_cast<std::size_t>(m_limit) - kept : 0;
    std::wstring inserted = text.substr(0, room);
    // A cut at the limit never leaves half a UTF-16 surrogate pair behind.
    if (inserted.size() < text.size() && !inserted.empty() && inserted.back() >= 0xD800 && inserted.back() <= 0xDBFF)
        inserted.pop_back();
    // With nothing to insert and nothing selected, the text stays as it is and no change is
    // reported.
    if (inserted.empty() && from == to)
        return;
    m_edit.replace(from, to - from, inserted);
    m_caret = m_anchor = from + inserted.size();
    OnTextChanged();
    MoveCaret(m_caret);
}

int CLineEdit::TextX(std::size_t position) const
{
    // Widths are measured from the start of the text, so scrolling shifts every position by the
    // same m_scrollX.
    return m_leftMargin - m_scrollX + MeasureText(m_edit.substr(0, position)).cx;
}

void CLineEdit::MoveCaret(std::size_t position)
{
    m_caret = std::min(position, m_edit.size());
    m_anchor = m_caret;
    // Keep the caret inside the visible part.
    RECT client;
    GetClientRect(&client);
    const int width = std::max<int>(client.Width() - m_leftMargin - m_rightMargin, 1);
    const int x = TextX(m_caret) - m_leftMargin;
    // With 100 pixels of room, a caret 120 pixels into the text scrolls by 21 and lands on the
    // last visible pixel. A caret left of the view scrolls back by exactly its overhang.
    if (x >= width)
        m_scrollX += x - width + 1;
    else if (x < 0)
        m_scrollX += x;
    Invalidate();
}

bool CLineEdit::AcceptsPastedChar(UINT character) const
{
    return character >= 0x20 && character != 0x7F;
}

void CLineEdit::Copy()
{
    if (HasSelection())
        plat::Clipboard::SetText(GetSelectedText());
}

void CLineEdit::Cut()
{
    if (!HasSelection())
        return;
    Copy();
    ReplaceSelection(L"");
}

void CLineEdit::Paste()
{
    const std::optional<std::wstring> text = plat::Clipboard::GetText();
    if (!text)
        return;
    std::wstring line;
    for (wchar_t ch : *text) {
        if (ch == L'\r' || ch == L'\n')
            break;
        // NULs and characters that AcceptsPastedChar refuses are dropped, and the rest of the line
        // is kept.
        if (ch != 0 && AcceptsPastedChar(UINT(ch)))
            line.push_back(ch);
    }
    ReplaceSelection(line);
}

LRESULT CLineEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    return plat::Wnd::WindowProc(message, wParam, lParam);
}

void CLineEdit::OnChar(UINT character, UINT, UINT)
{
    // When dialog keys are forwarded and ForwardDialogKey reports that it took the character, the
    // edit does nothing more.
    if (m_forwardDialogKeys && ForwardDialogKey(*this, character))
        return;
    if (character == VK_BACK) {
        // Backspace without a selection selects the character before the caret so that
        // ReplaceSelection removes it. At position 0 nothing is selected and nothing changes.
        if (!HasSelection() && m_caret > 0)
            m_anchor = m_caret - 1;
        ReplaceSelection(L"");
    } else if (character >= 0x20 && character != 0x7F) {
        ReplaceSelection(std::wstring(1, static_cast<wchar_t>(character)));
    }
}

void CLineEdit::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    const UINT modifiers = plat::GetKeyModifiers();
    const bool ctrl = (modifiers & MK_CONTROL) != 0;
    const bool shift = (modifiers & MK_SHIFT) != 0;
    if ((ctrl && virtualKey == 'C') || (ctrl && !shift && virtualKey == VK_INSERT))
        return Copy();
    if ((ctrl && virtualKey == 'X') || (shift && !ctrl && virtualKey == VK_DELETE))
        return Cut();
    if ((ctrl && virtualKey == 'V') || (shift && !ctrl && virtualKey == VK_INSERT))
        return Paste();
    // As in every edit field of the desktop (the layer delivers the key, not
    // character 1).
    if (ctrl && virtualKey == 'A')
        return SelectAll();
    switch (virtualKey) {
    case VK_LEFT:
        MoveCaret(m_caret > 0 ? m_caret - 1 : 0);
        return;
    case VK_RIGHT:
        MoveCaret(m_caret + 1);
        return;
    case VK_HOME:
        MoveCaret(0);
        return;
    case VK_END:
        MoveCaret(m_edit.size());
        return;
    case VK_DELETE:
        if (!HasSelection() && m_caret < m_edit.size())
            m_anchor = m_caret + 1;
        ReplaceSelection(L"");
        return;
    default:
        plat::Wnd::OnKeyDown(virtualKey, repeatCount, flags);
    }
}

void CLineEdit::OnLButtonDown(UINT, POINT point)
{
    SetFocus();
    std::size_t position = 0;
    // Counts the characters whose horizontal midpoint lies left of the click, so a click on the
    // right half of a character puts the caret after it.
    while (position < m_edit.size() && (TextX(position) + TextX(position + 1)) / 2 < point.x)
        ++position;
    MoveCaret(position);
}

void CLineEdit::OnSetFocus(plat::Wnd* oldWnd)
{
    plat::Wnd::OnSetFocus(oldWnd);
    m_focused = true;
    Invalidate();
}

void CLineEdit::OnKillFocus(plat::Wnd* newWnd)
{
    plat::Wnd::OnKillFocus(newWnd);
    m_focused = false;
    Invalidate();
}

bool CLineEdit::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CLineEdit::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(IsWindowEnabled() ? COLOR_WINDOW : COLOR_BTNFACE));
    if (m_border)
        dc.FrameRect(client, plat::Brush(plat::GetSysColor(COLOR_BTNSHADOW)));
    dc.IntersectClipRect(RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1});
    dc.SelectObject(GetEditFont());
    dc.SetBkMode(TRANSPARENT);
    const SIZE textSize = MeasureText(m_edit);
    // The text is centred vertically, and the selection highlight and the caret use the same y and
    // height.
    const int y = (client.Height() - textSize.cy) / 2;
    if (HasSelection()) {
        const RECT selection{TextX(std::min(m_caret, m_anchor)), y, TextX(std::max(m_caret, m_anchor)),
                             y + textSize.cy};
        // Without focus the selection stays visible in the button face colour.
        dc.FillSolidRect(selection, plat::GetSysColor(m_focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    }
    dc.SetTextColor(plat::GetSysColor(COLOR_WINDOWTEXT));
    dc.TextOut(TextX(0), y, m_edit);
    if (m_focused) {
        const int x = TextX(m_caret);
        dc.SelectObject(plat::Pen(PS_SOLID, 1, plat::GetSysColor(COLOR_WINDOWTEXT)));
        dc.MoveTo(x, y);
        dc.LineTo(x, y + textSize.cy);
    }
}
