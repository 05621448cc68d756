// The table under the mouse: hit zones, marking rows by click and drag,
// placing cursors and flags on a row, the column borders (drag and
// double-click), renaming a flag in place, the context menus and the
// tooltips of shortened cells.

#include "kelvora-app/views/table/CVisTable.h"

#include "core/MessageTarget.h"
#include "core/TimeStamp.h"
#include "ui/CLayeredDragRectWnd.h"
#include "ui/ControlHelpers.h"
#include "ui/DCTextExtent.h"
#include "ui/gfx/CGdiPlusBitmap.h"
#include "ui/gfx/GraphEx.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/views/CSignalHeaderGlyphs.h"
#include "kelvora-app/views/FlagContextMenu.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Bitmap.h"
#include "platform/CaptureLoop.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/Menu.h"
#include "platform/MenuResource.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

#include <algorithm>
#include <cwctype>

namespace {

// The popup menu resource and the submenu positions that ShowResourceMenu opens.
constexpr UINT kTablePopupsMenu = 213;
constexpr int kBodyPopup = 0;
constexpr int kTimeColumnPopup = 1;
constexpr int kTimeHeaderPopup = 2;
// These must keep the same values as the TableCommand ids in the commands file. The OnCmdMsg calls
// below depend on them to reach the right case.
constexpr UINT kCmdRename = 32788;
constexpr UINT kCmdPlaceRed = 32836;
constexpr UINT kCmdPlaceBlue = 32837;
constexpr UINT kCmdPlaceFlag = 32838;
constexpr UINT kTimeHeaderId = 214;
constexpr UINT kCursorNameTextId = 234;
constexpr UINT kNewFlagTextId = 461;
constexpr UINT kSetFlagsCursor = plat::IDC_HAND;
// Texts a tooltip lists at most, and its length limit.
constexpr std::size_t kTooltipTexts = 10;
constexpr std::size_t kTooltipLength = 2048;

bool InZone(TableZone zone, std::initializer_list<TableZone> zones)
{
    return std::find(zones.begin(), zones.end(), zone) != zones.end();
}

// Compares two texts character by character after towlower. A text that is a prefix of the other
// sorts first.
bool LessWithoutCase(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
    });
}

} // namespace

// Works out HitRow from y. Example: header 20 and row height 16 give (60 - 27) / 16 = 2 for y =
// 60. It returns false above the body, past the rows drawn or without a cache, but HitRow is set
// either way. On success it also sets HitRowTime, and HitFlag becomes the first visible flag of
// Flag kind at exactly that time, if there is one.
bool CVisTable::HitTestBodyRow(POINT point)
{
    // A y just below the header gives a small negative numerator, which integer division truncates
    // to row 0.
    HitRow = Layout.RowHeight > 0 ? (point.y - Layout.HeaderHeight - 7) / Layout.RowHeight : 0;
    HitFlag = nullptr;
    if (point.y < Layout.HeaderHeight + 5 || HitRow >= RowsDrawn || m_cache == nullptr)
        return false;
    HitRowTime = m_cache->GetRowTime(HitRow);
    const CFlagList& flags = GetDocument()->GetFlagList();
    for (auto it = flags.LowerBound(HitRowTime); it != flags.end() && (*it)->GetTime() == HitRowTime; ++it)
        if ((*it)->GetKind() == FlagKind::Flag && (*it)->IsVisible()) {
            HitFlag = *it;
            break;
        }
    return true;
}

// Returns the index of the shown signal whose header cell contains the point. It returns -1 for a
// point outside the header band, left of or past the signal area, or in a 5 px gap.
int CVisTable::HitTestRow(POINT point)
{
    if (point.y < 5 || point.y >= Layout.HeaderHeight + 5 || point.x < Layout.GetSignalAreaLeft())
        return -1;
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    int x = Layout.GetSignalAreaLeft() - HorizontalPosition;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        if (!signals[i]->IsShown())
            continue;
        const int w = signals[i]->GetColumnWidth();
        if (point.x >= Layout.GetSignalAreaRight())
            return -1;
        if (point.x >= x && point.x < x + w)
            return static_cast<int>(i);
        // Columns are visited left to right, so a point left of this column or in the gap after it
        // belongs to no column.
        if (point.x < x + w + 5)
            return -1;
        x += w + 5;
    }
    return -1;
}

// Returns whether the flag was added. On failure the list has already deleted the flag, so the
// caller must not use the pointer. On success all views are updated and the flags tool box is
// refreshed.
bool CVisTable::AddFlag(CFlag* flag)
{
    CFlagList& flags = GetDocument()->GetFlagList();
    if (!flags.AddFlag(flag)) {
        // The list deleted the flag.
        plat::MessageBox(this, GetFlagLimitMessage(), {}, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return false;
    }
    GetDocument()->UpdateAllViews(nullptr, 0);
    if (IViewHost* host = GetViewHost())
        host->UpdateToolBoxes(kFlagsToolBox, nullptr, false);
    return true;
}

// An existing flag with this name is removed and added again at HitRowTime rather than moved in
// place, since the list is searched by time. Only if the name is not found is a new flag created,
// with the given colour and description.
void CVisTable::PlaceCursor(const std::wstring& name, UINT descriptionId, COLORREF colour)
{
    CFlagList& flags = GetDocument()->GetFlagList();
    CFlag* flag = flags.FindFlag(name);
    if (flag != nullptr) {
        flags.RemoveFlag(flag);
        flag->SetTime(HitRowTime);
        flag->SetVisible(true);
    } else {
        flag = new CFlag(name, HitRowTime, colour, FlagKind::Flag, true, plat::LoadString(descriptionId));
    }
    AddFlag(flag);
}

void CVisTable::PlaceNewFlag()
{
    AddFlag(new CFlag(plat::LoadString(kNewFlagTextId), HitRowTime, plat::GetSysColor(COLOR_HIGHLIGHT),
                      FlagKind::Flag, true, {}));
}

// Priority order: the set-flags hand over body zones first, then the resize cursor over the time
// or flag border or a header column border, then the arrow.
void CVisTable::UpdateCursorShape(TableZone zone)
{
    if (SetFlagsMode && InZone(zone, {ZoneTimeColumn, ZoneSignalArea, ZoneFlagColumn}))
        SetCursor(kSetFlagsCursor);
    else if (InZone(zone, {ZoneTimeBorder, ZoneFlagBorder}) || BorderIndex != -1)
        SetCursor(plat::IDC_SIZEWE);
    else
        SetCursor(plat::IDC_ARROW);
}

// Over the header, it looks for the 5 px border right of each shown column. When it finds one, it
// keeps that column's MinimumX and BorderX for a following resize. BorderIndex is reset on every
// move, so OnLButtonDown sees only the current border. A signal drag takes precedence; otherwise a
// row drag keeps marking the row under the pointer.
void CVisTable::OnMouseMove(UINT, POINT point)
{
    const TableZone zone = HitTestZone(point);
    BorderIndex = -1;
    if (zone == ZoneHeader) {
        const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
        int x = Layout.GetSignalAreaLeft() - HorizontalPosition;
        for (std::size_t i = 0; i < signals.size(); ++i) {
            if (!signals[i]->IsShown())
                continue;
            // These stay set from the last column examined even when no border is hit. They are
            // read only when BorderIndex is not -1.
            MinimumX = x + MinColumnWidth;
            BorderX = x + signals[i]->GetColumnWidth();
            if (point.x >= BorderX && point.x < BorderX + 5) {
                BorderIndex = static_cast<int>(i);
                break;
            }
            x = BorderX + 5;
        }
    }
    UpdateCursorShape(zone);
    if (OnSignalMouseMove(point, 10))
        return;
    if (RowDrag && HitTestBodyRow(point) && HitRow != MarkedVisibleRow) {
        MarkRow(HitRow, HitRowTime);
        Invalidate(false);
    }
}

// Checks in order: bottom bar, borders, header, then body. Ctrl or set-flags mode places a flag,
// Shift places the red cursor, and a plain click marks the row and starts a row drag under
// capture. The place commands use the HitRowTime just set by HitTestBodyRow.
void CVisTable::OnLButtonDown(UINT flags, POINT point)
{
    if (GetFocus() != this)
        SetFocus();
    const TableZone zone = HitTestZone(point);
    if (zone == ZoneFlagBottomBar) {
        ShowRangeMenu();
        return;
    }
    if (zone == ZoneTimeBorder || zone == ZoneFlagBorder || BorderIndex != -1) {
        // Kind 0 is the time border, 1 the flag border and 2 a signal column border, matching the
        // switch in TrackColumnResize.
        TrackColumnBorder(zone == ZoneTimeBorder ? 0 : zone == ZoneFlagBorder ? 1 : 2, point.x);
        return;
    }
    if (zone == ZoneHeader) {
        OnSignalButtonDown(flags, point);
        return;
    }
    if (!HitTestBodyRow(point))
        return;
    if (((flags & MK_CONTROL) != 0 || SetFlagsMode) && InZone(zone, {ZoneSignalArea, ZoneFlagColumn})) {
        OnCmdMsg(kCmdPlaceFlag, nullptr);
    } else if ((flags & MK_SHIFT) != 0 && InZone(zone, {ZoneTimeColumn, ZoneSignalArea, ZoneFlagColumn})) {
        OnCmdMsg(kCmdPlaceRed, nullptr);
    } else if (!ColumnX.empty() && point.x < ColumnX.back() - 5 && HitRow != MarkedVisibleRow) {
        MarkRow(HitRow, HitRowTime);
        RowDrag = true;
        SetCapture();
        Invalidate(false);
    }
}

void CVisTable::OnLButtonUp(UINT, POINT)
{
    OnSignalButtonUp();
    if (RowDrag) {
        RowDrag = false;
        if (GetCapture() == this)
            ReleaseCapture();
    }
}

// A double click on a normal flag in the flag column renames it; on a cursor it shows a message
// instead. On a header border or the time border it auto-sizes and then relays out, repaints and
// refreshes the cursor shape. Anything else is handled as a single click.
void CVisTable::OnLButtonDblClk(UINT flags, POINT point)
{
    const TableZone zone = HitTestZone(point);
    if (zone == ZoneFlagColumn && HitTestBodyRow(point) && HitFlag != nullptr) {
        if (!HitFlag->IsCursor()) {
            SetContextFlag(HitFlag);
            OnCmdMsg(kCmdRename, nullptr);
        } else {
            plat::MessageBox(this, plat::LoadString(kCursorNameTextId), {}, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        }
        return;
    }
    if (zone == ZoneHeader && BorderIndex != -1) {
        AutoSizeSignalColumn(BorderIndex);
    } else if (zone == ZoneTimeBorder) {
        AutoSizeTimeColumn();
    } else {
        OnLButtonDown(flags, point);
        return;
    }
    RecalcLayout();
    InvalidateAll();
    OnMouseMove(flags, point);
}

// An unselected column is fitted alone. A selected one fits every shown selected column, each to
// its own header and never below MinColumnWidth. Out-of-range indices are ignored.
void CVisTable::AutoSizeSignalColumn(int index)
{
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    if (index < 0 || std::size_t(index) >= signals.size())
        return;
    const auto fit = [this](CSignal* signal) {
        signal->SetColumnWidth(std::max(MeasureHeaderColumn(*signal, false), MinColumnWidth));
    };
    CSignal* pressed = signals[std::size_t(index)];
    if (!pressed->IsSelected()) {
        fit(pressed);
        return;
    }
    for (CSignal* signal : signals)
        if (signal->IsShown() && signal->IsSelected())
            fit(signal);
}

// Measures the bold first header line plus 15 px, and optionally the second line in the default
// font. It adds the width of the offset glyph when the signal's time offset is not zero.
int CVisTable::MeasureHeaderColumn(const CSignal& signal, bool bothLines) const
{
    int width = GetTextExtentIn(*GetBoldFont(), GetShortSignalHeaderText(signal, true, nullptr, 0)).cx + 15;
    if (bothLines)
        width = std::max<int>(width,
                              GetTextExtentIn(*GetDefaultFont(), GetShortSignalHeaderText(signal, false, nullptr, 0)).cx + 15);
    const std::int64_t offset = signal.GetTimeOffset();
    const CGdiPlusBitmap* glyph = offset > 0   ? CSignalHeaderGlyphs::OffsetLater(false)
                                  : offset < 0 ? CSignalHeaderGlyphs::OffsetEarlier(false)
                                               : nullptr;
    return glyph != nullptr ? width + glyph->GetWidth() : width;
}

void CVisTable::AutoSizeTimeColumn() { TimeColumn = MeasureTimeColumn(); }

// Measures on a 1×1 bitmap DC. Both the start and the end time are measured because their
// formatted texts can differ in length. The result is at least the bold header caption plus 15.
int CVisTable::MeasureTimeColumn() const
{
    CKelvoraDoc* document = GetDocument();
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    dc.SelectObject(*GetDefaultFont());
    const int start = dc.GetTextExtent(document->FormatTime(TimeStamp().FromNanoseconds(document->GetStartTime()), 1)).cx;
    const int end = dc.GetTextExtent(document->FormatTime(TimeStamp().FromNanoseconds(document->GetEndTime()), 1)).cx;
    dc.SelectObject(*GetBoldFont());
    const int header = dc.GetTextExtent(plat::LoadString(kTimeHeaderId)).cx + 15;
    return std::max(header, std::max(start, end) + 10);
}

// A right click cancels any running drag first. Over the header it goes to the signal handler. In
// the body it leaves set-flags mode if that is on; otherwise it opens the time-header menu, or on
// a row places the blue cursor with Shift. Without Shift it marks the row within the columns and
// opens the flag menu over a flag, or else the time-column or body menu.
void CVisTable::OnRButtonDown(UINT flags, POINT point)
{
    if (IsDragging()) {
        CancelDrag();
        return;
    }
    const TableZone zone = HitTestZone(point);
    if (zone == ZoneHeader) {
        OnSignalRButtonDown(flags, point, true);
        return;
    }
    if (!InZone(zone, {ZoneTimeColumn, ZoneSignalArea, ZoneFlagColumn}))
        return;
    if (SetFlagsMode) {
        SetFlagsMode = false;
        UpdateCursorShape(zone);
        return;
    }
    // The time header cell lies above the body rows, so it is tested before HitTestBodyRow rejects
    // header points.
    if (point.x >= 5 && point.x < Layout.TimeColumnWidth + 5 && point.y >= 5 && point.y < Layout.HeaderHeight + 5) {
        ShowResourceMenu(kTablePopupsMenu, kTimeHeaderPopup, point);
        return;
    }
    if (!HitTestBodyRow(point))
        return;
    const bool shift = (flags & MK_SHIFT) != 0;
    if (!ColumnX.empty() && point.x < ColumnX.back() - 5) {
        if (shift) {
            OnCmdMsg(kCmdPlaceBlue, nullptr);
            return;
        }
        MarkRow(HitRow, HitRowTime);
        Invalidate(false);
    }
    if (shift) {
        OnCmdMsg(kCmdPlaceBlue, nullptr);
    } else if (zone == ZoneFlagColumn && HitFlag != nullptr) {
        SetContextFlag(HitFlag);
        ShowFlagMenu(point);
    } else {
        ShowResourceMenu(kTablePopupsMenu, zone == ZoneTimeColumn ? kTimeColumnPopup : kBodyPopup, point);
    }
}

// Opens the in-place editor at HitRow, using the inverse of HitTestBodyRow's row formula, so the
// editor appears on the row last hit. Nothing happens without a context flag or while the editor
// is already open.
void CVisTable::OnRenameFlag()
{
    CFlag* flag = GetContextFlag();
    if (flag == nullptr || m_inPlaceEditor.IsOpen())
        return;
    const POINT at{Layout.TimeColumnWidth + Layout.SignalAreaWidth + 7,
                   HitRow * Layout.RowHeight + Layout.HeaderHeight + 7};
    if (m_inPlaceEditor.CreateAtPoint(at, this, FlagNameEditorId, flag->GetName(), true, false, false, 0))
        m_inPlaceEditor.SetEditorFont(nullptr, true);
}

// Runs a modal capture loop. Escape, left-button release and right-button press end it. Mouse
// moves redraw the tracker in screen coordinates, and other keys are swallowed. All other messages
// are dispatched normally, which is how the window can be destroyed during the loop.
void CVisTable::TrackColumnBorder(int kind, int x)
{
    BeginColumnResize(kind, x);
    const auto show = [this](const RECT& tracker) {
        POINT topLeft{tracker.left, tracker.top};
        POINT bottomRight{tracker.right, tracker.bottom};
        ClientToScreen(&topLeft);
        ClientToScreen(&bottomRight);
        ShowDragRect(RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, false, false, false);
    };
    show(TrackColumnResize(x));
    const HWND handle = GetSafeHwnd();
    plat::RunCaptureLoop(*this, [&](const plat::CaptureLoopMessage& message) {
        switch (message.message) {
        case WM_KEYDOWN:
            return message.wParam == VK_ESCAPE ? plat::CaptureLoopAction::End : plat::CaptureLoopAction::Swallow;
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
            return plat::CaptureLoopAction::End;
        case WM_MOUSEMOVE: {
            POINT client = message.screenPoint;
            ScreenToClient(&client);
            show(TrackColumnResize(client.x));
            return plat::CaptureLoopAction::Swallow;
        }
        default:
            return plat::CaptureLoopAction::Dispatch;
        }
    });
    // A table whose document closed during the drag is gone with it.
    if (!IsWindow(handle))
        return;
    ShowDragRect(RECT{}, false, false, true);
    EndColumnResize();
}

// NewBorderX starts at BorderX and Moved at false, so a signal-border press without movement
// changes no width.
void CVisTable::BeginColumnResize(int kind, int x)
{
    DragKind = kind;
    PressX = x;
    CurrentX = x;
    NewBorderX = BorderX;
    Moved = false;
    SetCapture();
}

// Kinds 0 and 1 let Layout write TimeColumn and FlagColumn directly while tracking. Kind 2 only
// computes NewBorderX, clamped between MinimumX and 5 px left of the strip; EndColumnResize
// applies it. Example: BorderX 300, press at 302 and move to 250 with MinimumX 240 give 248. The
// result is a 5 px tracker the full client height.
RECT CVisTable::TrackColumnResize(int x)
{
    if (x != PressX)
        Moved = true;
    CurrentX = x;
    int tracker = x;
    switch (DragKind) {
    case 0:
        tracker = Layout.TrackTimeBorder(PressX, x, &TimeColumn, &FlagColumn);
        break;
    case 1:
        tracker = Layout.TrackFlagBorder(PressX, x, &TimeColumn, &FlagColumn);
        break;
    default:
        NewBorderX = BorderX + x - PressX;
        NewBorderX = NewBorderX < MinimumX ? MinimumX : std::min(NewBorderX, Layout.GetStripLeft() - 5);
        tracker = NewBorderX;
        break;
    }
    return RECT{tracker, 0, tracker + 5, Layout.ClientHeight};
}

// MinimumX is the column left plus MinColumnWidth, so the width comes out as NewBorderX minus the
// column left. Example: left 200 and minimum 20 give MinimumX 220, and NewBorderX 280 gives width
// 80. A selected column passes its width to every shown selected column.
void CVisTable::EndColumnResize()
{
    if (GetCapture() == this)
        ReleaseCapture();
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    if (DragKind == 2 && Moved && BorderIndex >= 0 && std::size_t(BorderIndex) < signals.size()) {
        const int width = NewBorderX - MinimumX + MinColumnWidth;
        CSignal* pressed = signals[std::size_t(BorderIndex)];
        if (pressed->IsSelected()) {
            for (CSignal* signal : signals)
                if (signal->IsShown() && signal->IsSelected())
                    signal->SetColumnWidth(width);
        } else {
            pressed->SetColumnWidth(width);
        }
    }
    RecalcLayout();
    InvalidateAll();
}

// Header tooltips come first, each with its single text. Otherwise the first body entry under the
// point supplies all its texts. The texts are sorted without regard to case, at most 10 lines are
// kept, each ending in a newline, and "..." is added when there are more. The whole text is cut to
// 2048 characters, ending in "...".
bool CVisTable::GetToolTip(POINT point, RECT* rect, std::wstring* text) const
{
    const auto contains = [point](const RECT& r) {
        return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
    };
    std::vector<std::wstring> texts;
    for (const auto& [key, entry] : HeaderTooltips)
        if (contains(entry.Rect)) {
            *rect = entry.Rect;
            texts.push_back(entry.Text);
            break;
        }
    if (texts.empty())
        for (const auto& [key, entry] : BodyTooltips)
            if (contains(entry.Rect)) {
                *rect = entry.Rect;
                texts = entry.Texts;
                break;
            }
    if (texts.empty())
        return false;
    std::stable_sort(texts.begin(), texts.end(), LessWithoutCase);
    text->clear();
    for (std::size_t i = 0; i < texts.size() && i < kTooltipTexts; ++i)
        *text += texts[i] + L"\n";
    if (texts.size() > kTooltipTexts)
        *text += L"...";
    if (text->size() > kTooltipLength)
        *text = text->substr(0, kTooltipLength - 3) + L"...";
    return true;
}
