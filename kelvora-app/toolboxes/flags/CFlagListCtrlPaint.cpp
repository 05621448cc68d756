/*
 * Paints the owner-drawn rows of the flag list and computes the text and widths of its columns.
 * DrawItem fills each row's background according to enabled, selected and cursor state, draws the
 * focus rectangle and the per-column icons, then the name, colour swatch, position, length and
 * description. GetPositionText, GetLengthText and GetDescriptionLine give the same strings to
 * drawing and to GetFittingWidth, so a fitted column matches what is drawn. DrawCellText handles
 * alignment, shortening and bold for every text cell.
 */
#include "kelvora-app/toolboxes/flags/CFlagListCtrl.h"

#include "core/TimeStamp.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/toolboxes/flags/FlagRowOrder.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"
#include "ui/DCTextExtent.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExColors.h"
#include "ui/gfx/GraphExDraw.h"

#include <algorithm>
#include <cwctype>

namespace {

// Pixel amounts: the left text offset, the right-aligned offset, the total margin reserved in a
// cell, and the cap on a fitted description width before DPI scaling.
constexpr int kTextIndent = 6;
constexpr int kRightIndent = 4;
constexpr int kCellMargin = 10;
constexpr int kMaxFittedDescription = 200;

// Texts from a trace may carry control characters; they show as blanks.
std::wstring Printable(std::wstring text)
{
    // Characters below space and DEL are replaced by blanks.
    std::replace_if(text.begin(), text.end(), [](wchar_t c) { return c < L' ' || c == 0x7F; }, L' ');
    return text;
}

// Kind icons are consecutive from kFirstKindIcon; any kind not listed uses offset 3.
int KindIcon(FlagKind kind)
{
    switch (kind) {
    case FlagKind::Flag: return CFlagListCtrl::kFirstKindIcon;
    case FlagKind::TimeMeasurement: return CFlagListCtrl::kFirstKindIcon + 1;
    case FlagKind::BinaryMeasurement: return CFlagListCtrl::kFirstKindIcon + 2;
    case FlagKind::Mixed: return CFlagListCtrl::kFirstKindIcon + 4;
    default: return CFlagListCtrl::kFirstKindIcon + 3;
    }
}

// Only these kinds get a colour swatch; measurements show none, in line with colour edits being
// refused for them.
bool ShowsSwatch(FlagKind kind)
{
    return kind == FlagKind::Flag || kind == FlagKind::Shading || kind == FlagKind::Mixed;
}

} // namespace

std::wstring CFlagListCtrl::GetPositionText(const CFlagListCtrlEntry& entry) const
{
    if (m_document == nullptr)
        return {};
    return m_document->FormatTime(TimeStamp().FromNanoseconds(entry.GetTime()), 1);
}

std::wstring CFlagListCtrl::GetLengthText(const CFlagListCtrlEntry& entry) const
{
    const std::int64_t length = GetEntryLength(entry);
    // A length of -1 means the entry has no length, and the cell stays empty.
    if (length == -1 || m_document == nullptr)
        return {};
    return m_document->FormatTimeStamp(TimeStamp().FromNanoseconds(length), 1);
}

// Leading blanks are dropped and the text is cut at the first line break with trailing blanks
// trimmed. "..." is added only if non-blank text follows: "  Hi \r\nmore" gives "Hi...", and
// "Hi\r\n  " gives "Hi".
std::wstring CFlagListCtrl::GetDescriptionLine(const std::wstring& description)
{
    const auto blank = [](wchar_t c) { return std::iswspace(wint_t(c)) != 0; };
    const auto start = std::find_if_not(description.begin(), description.end(), blank);
    const std::wstring text(start, description.end());
    const std::size_t lineBreak = text.find_first_of(L"\r\n");
    if (lineBreak == std::wstring::npos)
        return text;
    std::wstring first = text.substr(0, lineBreak);
    first.erase(std::find_if_not(first.rbegin(), first.rend(), blank).base(), first.end());
    const bool more = std::any_of(text.begin() + std::ptrdiff_t(lineBreak), text.end(),
                                  [&blank](wchar_t c) { return !blank(c); });
    return more ? first + L"..." : first;
}

int CFlagListCtrl::GetFittingWidth(int column) const
{
    // The colour column holds only a swatch, so it gets a fixed width scaled for DPI.
    if (column == kColorColumn)
        return ScaleForDpi(50);
    // Text is measured with the list font on a 1x1 bitmap, without drawing on screen.
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    dc.SelectObject(GetListFont());
    int widest = 0;
    for (int row = 0; row < GetItemCount(); ++row) {
        const CFlagListCtrlEntry& entry = *GetRowEntry(row);
        std::wstring text;
        switch (column) {
        case kNameColumn: text = Printable(entry.GetName()); break;
        case kPositionColumn: text = GetPositionText(entry); break;
        case kLengthColumn: text = GetLengthText(entry); break;
        case kDescriptionColumn: text = Printable(GetDescriptionLine(entry.GetDescription())); break;
        // Icon columns keep their current width. With no rows the loop never runs, and any column
        // other than colour yields only kCellMargin.
        default: return GetColumnWidth(column);
        }
        widest = std::max<int>(widest, dc.GetTextExtent(text).cx);
    }
    widest += kCellMargin;
    return column == kDescriptionColumn ? std::min(widest, ScaleForDpi(kMaxFittedDescription)) : widest;
}

bool CFlagListCtrl::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CFlagListCtrl::DrawCellText(plat::DC& dc, std::wstring text, const RECT& cell, bool rightAligned, bool bold)
{
    // Room is the cell width minus the margin; a cell with no room draws nothing.
    const int room = cell.Width() - kCellMargin;
    if (room <= 0 || text.empty())
        return;
    const int width = dc.GetTextExtent(text).cx;
    RECT at = cell;
    // Text is right-aligned only if it fits. For example, in an 80-wide cell with 70 room, text 50
    // wide starts 54 left of the right edge; longer text is shortened by CompactPathToWidth and
    // left-aligned.
    if (rightAligned && width <= room) {
        at.left = cell.right - kRightIndent - width;
    } else {
        CompactPathToWidth(text, dc, room, false, false);
        at.left = cell.left + kTextIndent;
    }
    at.right = cell.right;
    constexpr UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    dc.DrawText(text, &at, format);
    // Bold is imitated by drawing the text again one pixel to the right.
    if (bold) {
        ++at.left;
        ++at.right;
        dc.DrawText(text, &at, format);
    }
}

void CFlagListCtrl::DrawItem(plat::DC& dc, int index, const RECT& rect, UINT state)
{
    const CFlagListCtrlEntry* entry = GetRowEntry(index);
    if (entry == nullptr)
        return;
    const CFlag* flag = entry->IsGroup() ? nullptr : static_cast<const CFlag*>(entry);
    const bool cursor = flag != nullptr && flag->IsCursor();
    const bool member = flag != nullptr && flag->HasGroup();
    const bool focused = plat::Wnd::GetFocus() == this;
    const bool selected = (state & LVIS_SELECTED) != 0;

    COLORREF textColour = plat::GetSysColor(COLOR_WINDOWTEXT);
    RECT highlight = rect;
    bool themed = false;
    // A disabled control greys every row, whatever its state.
    if (!IsWindowEnabled()) {
        dc.FillSolidRect(rect, plat::GetSysColor(COLOR_BTNFACE));
    } else if (selected) {
        // A focused selection uses a lightened highlight colour, an unfocused one a face colour.
        // If themed drawing fails, a solid fill is used instead, with highlight text when focused.
        const COLORREF colour = focused ? AdjustColorHLS(plat::GetSysColor(COLOR_HIGHLIGHT), 1.4, 0.9)
                                        : AdjustColorHLS(plat::GetSysColor(COLOR_BTNFACE), 0.95, 0.9);
        dc.FillSolidRect(rect, plat::GetSysColor(COLOR_WINDOW));
        themed = DrawThemedHighlight(dc, highlight, -1, -1, -1, -1, colour, 0);
        if (!themed) {
            dc.FillSolidRect(rect, plat::GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            if (focused)
                textColour = plat::GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
    } else if (cursor) {
        // Cursor rows get their own background so they stand apart from ordinary flags.
        if (IsThemeActiveWithDwm())
            dc.FillSolidRect(rect, AdjustColorHLS(plat::GetSysColor(COLOR_BTNFACE), 1.01, 1));
        else
            FillHalftoneBackground(dc, rect, false);
    } else {
        dc.FillSolidRect(rect, plat::GetSysColor(COLOR_WINDOW));
    }
    if ((state & LVIS_FOCUSED) && focused) {
        // On a themed highlight the focus rectangle is inset by one pixel.
        RECT focus = themed ? RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1} : rect;
        dc.SetBkColor(plat::GetSysColor(COLOR_WINDOW));
        dc.SetTextColor(plat::GetSysColor(COLOR_WINDOWTEXT));
        dc.DrawFocusRect(focus);
    }

    const int iconTop = rect.top + (rect.Height() - kIconHeight) / 2;
    auto icon = [&](int image, int column) {
        m_icons.Draw(dc, image, POINT{rect.left + GetColumnLeft(column), iconTop});
    };
    if (const CFlagGroup* group = entry->IsGroup() ? static_cast<const CFlagGroup*>(entry) : nullptr)
        icon(group->IsExpanded() ? kExpandedIcon : kCollapsedIcon, kExpandColumn);
    // A group member shows a tree connector in the kind column instead of the visibility and kind
    // icons.
    if (member) {
        icon(flag->IsLastInGroup() ? kLastMemberIcon : kMemberIcon, kKindColumn);
    } else {
        icon(entry->IsVisible() ? kVisibleIcon : kHiddenIcon, kVisibilityColumn);
        icon(KindIcon(entry->GetKind()), kKindColumn);
    }

    dc.SelectObject(GetListFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColour);
    // Cursor names are drawn bold.
    DrawCellText(dc, Printable(entry->GetName()), GetCellRect(index, kNameColumn), false, cursor);

    const RECT colourCell = GetCellRect(index, kColorColumn);
    const RECT swatch{colourCell.left + 6, colourCell.top + 2, colourCell.right - 8, colourCell.bottom - 2};
    // The swatch is drawn only when its inset rectangle is more than 2 pixels each way.
    if (ShowsSwatch(entry->GetKind()) && swatch.right > swatch.left + 2 && swatch.bottom > swatch.top + 2) {
        const auto* group = entry->IsGroup() ? static_cast<const CFlagGroup*>(entry) : nullptr;
        const bool mixed = group != nullptr && group->HasMixedColors();
        dc.FillSolidRect(swatch, plat::GetSysColor(COLOR_WINDOW));
        const RECT inside{swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1};
        // A group whose members differ in colour shows the mixed strip, stretched over the swatch.
        if (mixed && m_mixedStrip.Width() > 0) {
            plat::DC strip(const_cast<plat::Bitmap&>(m_mixedStrip));
            dc.StretchBlt(inside.left, inside.top, inside.Width(), inside.Height(), &strip, 0, 0,
                          m_mixedStrip.Width(), m_mixedStrip.Height(), SRCCOPY);
        } else {
            // Only the low 24 bits of the colour are used for the fill.
            dc.FillSolidRect(inside, entry->GetColor() & 0xFFFFFF);
        }
    }

    DrawCellText(dc, GetPositionText(*entry), GetCellRect(index, kPositionColumn), true, false);
    DrawCellText(dc, GetLengthText(*entry), GetCellRect(index, kLengthColumn), true, false);
    DrawCellText(dc, Printable(GetDescriptionLine(entry->GetDescription())), GetCellRect(index, kDescriptionColumn),
                 false, false);
}
