/*
 * Paints the rows of the Signals list by hand. OnPaint clears the tool-tip records before the list
 * paints. DrawItem draws one row's background, tree lines, check-box and folder glyphs and texts,
 * and asks HasLaterSibling which tree lines go on below the row. DrawCellText shortens each text
 * to its cell, marks the filter match on the shortened text, and records a tool tip with the full
 * text for each cell it cut, so m_toolTips holds the cut cells drawn since the last OnPaint.
 */
#include "kelvora-app/toolboxes/signallist/CSignalListCtrl.h"

#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "kelvora-app/toolboxes/signallist/MatchMark.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"
#include "signals/PresentationSettings.h"
#include "ui/DCTextExtent.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExColors.h"
#include "ui/gfx/GraphExDraw.h"

#include <algorithm>

namespace {

constexpr int kStubGlyph = 3;
constexpr int kLineGlyph = 4;
constexpr int kTeeGlyph = 5;
constexpr int kCornerGlyph = 6;
constexpr int kEyeOffset = 3;
constexpr int kSourceGlyph = 13;
constexpr int kFolderGlyph = 14;
constexpr COLORREF kMarkColour = 0x8FE4FF;
constexpr COLORREF kMarkOutline = 0x78C6E1;

} // namespace

void CSignalListCtrl::OnPaint(plat::DC& dc)
{
    // Each paint records exactly the cells it draws.
    m_toolTips.clear();
    // Cleared first, so the records left after the list paints are the cells cut while drawing
    // after this point.
    CListCtrl::OnPaint(dc);
}

// Scans the rows below in display order: a row shallower than depth closes the branch, and a row
// at depth is a later sibling. With levels 0,1,2,1 in rows 0..3, row 3 is at level 1 for row 2 at
// depth 1, so the depth-1 line goes on past row 2.
bool CSignalListCtrl::HasLaterSibling(int row, int depth) const
{
    for (int next = row + 1; next < GetItemCount(); ++next) {
        const int level = GetRowItem(next)->GetLevel();
        if (level < depth)
            return false;
        if (level == depth)
            return true;
    }
    return false;
}

void CSignalListCtrl::DrawItem(plat::DC& dc, int index, const RECT& rect, UINT state)
{
    const CSignalListCtrlItem* item = GetRowItem(index);
    if (item == nullptr)
        return;
    // Groups and signals share this routine; group is null for a signal row.
    const auto* group = item->IsSignal() ? nullptr : static_cast<const CSignalGroupItem*>(item);
    const bool source = group != nullptr && group->IsDataSource();
    const bool focused = plat::Wnd::GetFocus() == this;
    const bool selected = (state & LVIS_SELECTED) != 0;
    // Data-source rows get every background colour blended with the button face colour, which sets
    // them apart from plain rows.
    auto plain = [source](COLORREF colour) {
        return source ? BlendColor(colour, plat::GetSysColor(COLOR_BTNFACE), 1) : colour;
    };

    // Background.
    COLORREF textColour = plat::GetSysColor(COLOR_WINDOWTEXT);
    RECT highlight = rect;
    bool themed = false;
    // Four backgrounds: disabled list, selected with focus, selected without focus, and plain.
    // Under a themed highlight the window colour is laid first; without a theme, a focused
    // selection fills with the system highlight and uses the highlight text colour.
    if (!IsWindowEnabled()) {
        dc.FillSolidRect(rect, plain(plat::GetSysColor(COLOR_BTNFACE)));
    } else if (selected && focused) {
        const COLORREF colour = source ? AdjustColorHLS(plat::GetSysColor(COLOR_HIGHLIGHT), 1.3, 0.5)
                                       : AdjustColorHLS(plat::GetSysColor(COLOR_HIGHLIGHT), 1.4, 0.9);
        dc.FillSolidRect(rect, plain(plat::GetSysColor(COLOR_WINDOW)));
        themed = DrawThemedHighlight(dc, highlight, -1, -1, -1, -1, colour, 0);
        if (!themed) {
            dc.FillSolidRect(rect, plain(plat::GetSysColor(COLOR_HIGHLIGHT)));
            textColour = plat::GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
    } else if (selected) {
        dc.FillSolidRect(rect, plain(plat::GetSysColor(COLOR_WINDOW)));
        themed = DrawThemedHighlight(dc, highlight, -1, -1, -1, -1,
                                     AdjustColorHLS(plat::GetSysColor(COLOR_BTNFACE), 0.95, 0.9), 0);
        if (!themed)
            dc.FillSolidRect(rect, plain(plat::GetSysColor(COLOR_BTNFACE)));
    } else {
        dc.FillSolidRect(rect, plain(plat::GetSysColor(COLOR_WINDOW)));
    }

    const int level = item->GetLevel();
    // Glyphs are centred vertically in the row.
    const int glyphTop = rect.top + (rect.Height() - kGlyphHeight) / 2;
    auto glyph = [&](int image, int x) { m_glyphs.Draw(dc, image, POINT{rect.left + x, glyphTop}); };
    // One column of tree lines per depth, 20 pixels in plus kIndent per depth. Ancestor depths get
    // a vertical line where that branch goes on below, and the row's own depth gets a tee, or a
    // corner for the last child.
    for (int depth = 1; depth <= level; ++depth) {
        const int x = kIndent * (depth - 1) + 20;
        const bool later = HasLaterSibling(index, depth);
        if (depth < level) {
            if (later)
                glyph(kLineGlyph, x);
        } else {
            glyph(later ? kTeeGlyph : kCornerGlyph, x);
        }
    }
    if (group != nullptr) {
        // A group gets its item image, plus a stub glyph at the same place unless it is top-level.
        glyph(GetItemImage(index), kIndent * level + 2);
        if (level > 0)
            glyph(kStubGlyph, kIndent * level + 2);
    }
    // The check state is itself the glyph index; eye glyphs shift it by kEyeOffset, so Checked (8)
    // draws glyph 11.
    if (m_showCheckBoxes)
        glyph(item->GetCheckState() + (m_eyeGlyphs ? kEyeOffset : 0), kIndent * level + (group ? 18 : 4));
    // The folder or data-source glyph moves 20 pixels right when a check box precedes it.
    if (group != nullptr)
        glyph(source ? kSourceGlyph : kFolderGlyph, kIndent * level + (m_showCheckBoxes ? 38 : 18));

    // The focused row shows its focus rectangle only while the list itself
    // has the keyboard.
    if ((state & LVIS_FOCUSED) && focused) {
        RECT focus = rect;
        // Inset by one pixel on a themed highlight, so the focus rectangle stays inside it.
        if (themed)
            focus = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        dc.SetBkColor(plat::GetSysColor(COLOR_WINDOW));
        dc.SetTextColor(plat::GetSysColor(COLOR_WINDOWTEXT));
        dc.DrawFocusRect(focus);
    }

    // Data-source rows use the bold font.
    dc.SelectObject(source ? *GetBoldFont() : *GetDefaultFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColour);
    const int textStart = rect.left + GetTextStart(*item);
    // Column 0 ends at secondLeft and column 1 at secondRight; group text spans both columns, and
    // signal texts take one each.
    const int secondLeft = rect.left + GetColumnWidth(0);
    const int secondRight = secondLeft + GetColumnWidth(1);
    const auto& presentation = GetPresentationSettings();
    // Tool-tip ids are distinct per row and column. The symbol id is the name id plus index + 1,
    // and the next row's name id is one above this row's symbol id: row 0 gives 0 and 1, row 1
    // gives 2 and 4, row 2 gives 5 and 8.
    const UINT nameTip = UINT((index) * (index + 1) / 2 + index);
    const UINT symbolTip = UINT((1 + index) * (2 + index) / 2 + index);
    if (group != nullptr) {
        DrawCellText(dc, group->GetDisplayName(), RECT{textStart, rect.top, secondRight, rect.bottom}, {0, 0},
                     presentation.NameShortening.Ellipsize == 0, nameTip);
        // Group rows draw one text with no match mark and stop here.
        return;
    }
    const auto& signal = static_cast<const CSignalItem&>(*item);
    DrawCellText(dc, signal.GetNameText(), RECT{textStart, rect.top, secondLeft, rect.bottom}, item->GetMatchRange(0),
                 presentation.NameShortening.Ellipsize == 0, nameTip);
    // The symbol starts 6 pixels after column 0's edge, or at the item's text start if that lies
    // further right, so a deep row's symbol never overlaps its indent.
    DrawCellText(dc, signal.GetSymbolText(), RECT{std::max(secondLeft + 6, textStart), rect.top, secondRight, rect.bottom},
                 item->GetMatchRange(1), presentation.SymbolShortening.Ellipsize == 0, symbolTip);
}

bool CSignalListCtrl::DrawCellText(plat::DC& dc, std::wstring_view text, const RECT& cell,
                                   std::pair<std::size_t, std::size_t> match, bool ellipsisAtStart, UINT toolTipId)
{
    // A zero or negative width draws nothing and records no tool tip.
    if (cell.right <= cell.left)
        return false;
    std::wstring shown(text);
    // Shortened in place to the cell's width; any change means the text was cut.
    CompactPathToWidth(shown, dc, cell.Width(), false, ellipsisAtStart);
    const bool cut = shown != text;
    if (m_matchHighlight && match.first < match.second) {
        // The match range refers to the full text and is mapped onto the shortened one; a mapped
        // range outside the shown text draws no mark.
        const auto [first, end] =
            MoveMatchOntoCutText(match.first, match.second, text.size(), shown.size(), cut, ellipsisAtStart);
        if (first < end && end <= shown.size()) {
            // The mark spans the pixel width of the matched characters, starting after the width
            // of the text before them, and is clipped at the cell's right edge. It is drawn before
            // the text, so the text lies over it.
            const int left = cell.left + dc.GetTextExtent(shown.substr(0, first)).cx;
            const int right = std::min<int>(cell.right, left + dc.GetTextExtent(shown.substr(first, end - first)).cx);
            if (left < right) {
                const RECT mark{left, cell.top, right, cell.bottom - 1};
                FillGradientRoundRect(dc, mark, kMarkColour, 1, 1, false);
                StrokeRoundRect(dc, mark, kMarkOutline, 1, 1.0f, false, false);
            }
        }
    }
    // The clip keeps the text from running into the next column, and RestoreDC removes the clip
    // again.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(cell);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    // Vertically centred by the font's height.
    dc.TextOut(cell.left, cell.top + (cell.Height() - metrics.tmHeight) / 2, shown);
    dc.RestoreDC(saved);
    // Only cut cells get a tool tip, which carries the full text.
    if (cut)
        m_toolTips.push_back(ToolTipRecord{toolTipId, cell, std::wstring(text)});
    return cut;
}
