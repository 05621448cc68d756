/*
 * Runs the table window's life cycle: creation of its child controls, layout, document update
 * hints, saved column widths and focus redraws. OnCreate creates the four step buttons, the scroll
 * tool and the horizontal column bar, and widens the default columns to fit. It then lays
 * everything out once before any WM_SIZE arrives. RecalcLayout measures the font, recomputes
 * Layout from the stored column widths, moves the children and ends with OnInvalidate, which drops
 * the cached CTable so the next paint builds it again. Hints received while the window is hidden
 * only set RelayoutPending, and OnActivate performs the layout then.
 */
#include "kelvora-app/views/table/CVisTable.h"

#include "core/CXmlArchive.h"
#include "ui/gfx/GraphEx.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "platform/ToolTip.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

#include <algorithm>

namespace {

constexpr UINT kTableNameId = 213;
constexpr UINT kStepBackGlyph = 139;
constexpr UINT kStepForwardGlyph = 138;
// "SecondaryHdrText": no second header line.
constexpr int kNoSecondaryHeader = 4;

// The update hint values handled by OnUpdate; any other hint only invalidates the window.
enum Hint : LPARAM {
    kHintOpened = 1,
    kHintDataChanged = 2,
    kHintSignalsAdded = 3,
    kHintFlags = 4,
    kHintDisplay = 5,
    kHintRange = 6,
    kHintRowsShown = 7,
};

} // namespace

CVisTable::CVisTable(CKelvoraDoc* document) : CKelvoraVisWnd(document, {}) {}

CVisTable::~CVisTable() = default;

int CVisTable::OnCreate()
{
    // A failure in the base window's creation makes this creation fail as well.
    if (CKelvoraVisWnd::OnCreate() != 0)
        return -1;
    // Each step button's control id and glyph; both back buttons share one glyph, as do both
    // forward buttons.
    const struct {
        CGlyphButton* button;
        UINT id;
        UINT glyph;
    } buttons[] = {
        {&RangeBackPageButton, RangeBackPageButtonId, kStepBackGlyph},
        {&RangeBackButton, RangeBackButtonId, kStepBackGlyph},
        {&RangeForwardPageButton, RangeForwardPageButtonId, kStepForwardGlyph},
        {&RangeForwardButton, RangeForwardButtonId, kStepForwardGlyph},
    };
    for (const auto& b : buttons) {
        b.button->SetBitmap(b.glyph, true);
        // The buttons are created as child windows without WS_VISIBLE and with an empty rectangle;
        // RecalcLayout gives them their places.
        if (!b.button->Create(this, b.id, RECT{0, 0, 0, 0}, plat::WS_CHILD))
            return -1;
    }
    // The listener is set before Create, so the tool's scroll requests reach Scroll from the
    // start.
    ScrollTool.SetListener(this);
    if (!ScrollTool.Create(plat::WS_CHILD | plat::WS_VISIBLE, RECT{0, 0, 0, 0}, this, ScrollToolId, false))
        return -1;
    ColumnScrollBar.SetHorizontal(true);
    if (!ColumnScrollBar.Create(this, ColumnScrollBarId, RECT{0, 0, 0, 0}, plat::WS_CHILD | plat::WS_VISIBLE))
        return -1;
    // The default width leaves room for the time texts in the font in use;
    // saved settings still override it.
    TimeColumn = std::max(TimeColumn, MeasureTimeColumn());
    // Fitting the columns needs the document's signals, and it comes before RecalcLayout, which
    // computes the column scroll range from their widths.
    FitDefaultColumnsToHeaders();
    // A hidden window gets its first WM_SIZE only when shown; it is laid out
    // for painting already.
    RecalcLayout();
    Reset();
    // The provider answers tooltip requests by hit-testing the last paint's cell rectangles in
    // GetToolTip.
    plat::SetToolTipProvider(*this, [this](POINT point, RECT* rect, std::wstring* text) {
        return GetToolTip(point, rect, text);
    });
    return 0;
}

void CVisTable::OnDestroy()
{
    UpdatePropertyToolBox(0);
    // The cached table is dropped before the base window is torn down.
    m_cache.reset();
    CKelvoraVisWnd::OnDestroy();
    // Only children that were actually created are destroyed, since OnCreate can fail partway
    // through.
    for (plat::Wnd* child : std::initializer_list<plat::Wnd*>{&RangeForwardPageButton, &RangeForwardButton,
                                                            &RangeBackPageButton, &RangeBackButton, &ScrollTool,
                                                            &ColumnScrollBar})
        if (child->IsCreated())
            child->DestroyWindow();
}

void CVisTable::OnSize(UINT type, int cx, int cy)
{
    CKelvoraVisWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

LRESULT CVisTable::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_HSCROLL from the column bar is handled here and not passed to the base window. The high
    // word is the thumb position as a signed 16-bit value.
    if (message == CScrollBarCtrl::WM_HSCROLL) {
        OnHorizontalScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    }
    const LRESULT result = CKelvoraVisWnd::WindowProc(message, wParam, lParam);
    // The layout reads system metrics and the font height, so it is redone after the base window
    // has handled the settings change.
    if (message == WM_SETTINGCHANGE)
        RecalcLayout();
    return result;
}

std::wstring CVisTable::GetViewName() { return plat::LoadString(kTableNameId); }

void CVisTable::RecalcLayout()
{
    RECT client{};
    GetClientRect(&client);
    // A one-pixel bitmap gives a device context for measuring the default font without using the
    // window's own.
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    dc.SelectObject(*GetDefaultFont());
    plat::TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    TableMetrics m;
    m.ClientWidth = client.right;
    m.ClientHeight = client.bottom;
    m.TextHeight = metrics.tmHeight;
    m.OneHeaderLine = GetPresentationSettings().SecondaryHdrText == kNoSecondaryHeader;
    // The platform has one scroll-bar extent: the horizontal bar's arrow is
    // as wide as the bar is high.
    m.HorizontalArrowWidth = plat::GetSystemMetrics(SM_CYHSCROLL);
    m.HorizontalBarHeight = plat::GetSystemMetrics(SM_CYHSCROLL);
    m.VerticalBarWidth = plat::GetSystemMetrics(SM_CXVSCROLL);
    Layout.Compute(m, TimeColumn, FlagColumn);
    RowsDrawn = 0;

    // Back buttons fill the top two steps of the strip and forward buttons the bottom two. With a
    // client height of 300 and a step of 16, the forward buttons sit at 268 and 284.
    const int x = Layout.GetStripLeft();
    const int width = Layout.GetScrollToolWidth();
    const int step = TableLayout::kStepButtonHeight;
    RangeBackPageButton.MoveWindow(x, 0, width, step, true);
    RangeBackButton.MoveWindow(x, step, width, step, true);
    RangeForwardButton.MoveWindow(x, client.bottom - 2 * step, width, step, true);
    RangeForwardPageButton.MoveWindow(x, client.bottom - step, width, step, true);
    // The column bar starts 3 pixels right of the time column and is 4 pixels wider than the
    // signal area, never narrower than 0.
    ColumnScrollBar.MoveWindow(Layout.TimeColumnWidth + 3, client.bottom - Layout.BottomBarHeight,
                               std::max(0, Layout.SignalAreaWidth + 4), Layout.BottomBarHeight, true);
    UpdateScrollTool();
    UpdateHorizontalScrollRange();
    OnInvalidate();
}

void CVisTable::FitDefaultColumnsToHeaders()
{
    const bool bothLines = GetPresentationSettings().SecondaryHdrText != kNoSecondaryHeader;
    // Hidden signals are fitted too. Columns already sized by hand keep their width, and a fitted
    // column never gets narrower than the default.
    for (CSignal* signal : GetDocument()->GetSignals())
        if (signal->GetColumnWidth() == CSignal::kDefaultColumnWidth)
            signal->SetColumnWidth(std::max(CSignal::kDefaultColumnWidth, MeasureHeaderColumn(*signal, bothLines)));
}

int CVisTable::CountShownColumnsWidth() const
{
    int total = 0;
    for (const CSignal* signal : GetDocument()->GetSignals())
        if (signal->IsShown())
            total += signal->GetColumnWidth() + 5;
    return total;
}

void CVisTable::UpdateHorizontalScrollRange()
{
    const int total = CountShownColumnsWidth();
    // The bar is enabled only when the columns exceed the visible area. Otherwise the position
    // goes back to 0, so no column stays scrolled out of view.
    if (Layout.SignalAreaWidth < total - 1) {
        HorizontalPosition = ColumnScrollBar.SetScrollInfo(total - 1, Layout.SignalAreaWidth, HorizontalPosition);
        ColumnScrollBar.EnableWindow(true);
    } else {
        HorizontalPosition = ColumnScrollBar.SetScrollInfo(0, 0, 0);
        ColumnScrollBar.EnableWindow(false);
    }
}

void CVisTable::OnActivate(bool active)
{
    // Deactivation only ends flag-setting mode.
    if (!active) {
        SetFlagsMode = false;
        return;
    }
    // Applies a relayout deferred by a hint that arrived while the window was hidden.
    if (RelayoutPending) {
        RecalcLayout();
        RelayoutPending = false;
    }
    UpdatePropertyToolBox(2);
    if (IViewHost* host = GetViewHost())
        host->UpdateToolBoxes(kMeasureToolBox, nullptr, false);
}

void CVisTable::OnInvalidate() { m_cache.reset(); }

void CVisTable::OnUpdate(CView*, LPARAM hint, void*)
{
    CKelvoraDoc* document = GetDocument();
    switch (hint) {
    case kHintOpened:
        FitDefaultColumnsToHeaders();
        Reset();
        InvalidateAll();
        break;
    case kHintDataChanged:
        RedrawSignalArea(false, true);
        break;
    case kHintSignalsAdded:
        FitDefaultColumnsToHeaders();
        document->SelectSignals(-4, 0);
        break;
    // A position before the document start, or a whole-document range whose tool limits no longer
    // match the document, restarts the range at the document start. A position past the end only
    // refreshes the tool.
    case kHintRange: {
        const std::int64_t position = ScrollTool.GetPos();
        if (position < document->GetStartTime() ||
            (RangeMode == ScrollRange::WholeDocument && (ScrollTool.GetRangeMin() != document->GetStartTime() ||
                                                         ScrollTool.GetRangeMax() != document->GetEndTime()))) {
            RangeStart = document->GetStartTime();
            UpdateScrollTool();
        } else if (document->GetEndTime() < position) {
            UpdateScrollTool();
        }
        InvalidateAll();
        break;
    }
    case kHintFlags:
    case kHintDisplay:
    case kHintRowsShown:
        // While hidden, the relayout waits for the next activation.
        if (IsWindowVisible()) {
            UpdatePropertyToolBox(1);
            RecalcLayout();
            InvalidateAll();
        } else {
            RelayoutPending = true;
        }
        break;
    default:
        InvalidateAll();
        break;
    }
}

void CVisTable::SaveSettings(CXmlArchive& archive)
{
    // Both widths are stored as they are, unclamped.
    archive.BeginElement("VisTable", true);
    archive.AddElementInt64("TimeColumn", TimeColumn);
    archive.AddElementInt64("FlagColumn", FlagColumn);
    archive.EndElement(true);
}

void CVisTable::LoadSettings(CXmlArchive& archive)
{
    CXmlArchive element(false);
    // Without a VisTable element, the current widths stay.
    if (!archive.FindElement("VisTable", false, false) || !archive.EnterElement(element, true))
        return;
    // Whatever the file holds is kept as it is; the layout makes it usable.
    std::int32_t value = 0;
    // Each width is read on its own, so a file with only one of them still applies it.
    if (element.FindElement("TimeColumn", false, false) && element.GetInt32(value))
        TimeColumn = value;
    if (element.FindElement("FlagColumn", false, false) && element.GetInt32(value))
        FlagColumn = value;
    RecalcLayout();
    InvalidateAll();
}

void CVisTable::OnFlagsChanged()
{
    // The hit flag is cleared after the base class has handled the change.
    CKelvoraVisWnd::OnFlagsChanged();
    // The hit flag may be gone; the next hit test finds it again.
    HitFlag = nullptr;
}

bool CVisTable::HasKeyboardFocus() const { return plat::Wnd::GetFocus() == this; }

void CVisTable::OnSetFocus(plat::Wnd* oldWnd)
{
    CKelvoraVisWnd::OnSetFocus(oldWnd);
    // The signal area is redrawn on both gaining and losing focus, so whatever it draws from
    // HasKeyboardFocus follows the focus.
    RedrawSignalArea(false, false);
    UpdatePropertyToolBox(2);
}

void CVisTable::OnKillFocus(plat::Wnd* newWnd)
{
    CKelvoraVisWnd::OnKillFocus(newWnd);
    RedrawSignalArea(false, false);
}
