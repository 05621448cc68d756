/*
 * Drives selection by mouse and keys over the document's signal list and turns a mouse drag into a
 * reorder. The state kept here (modifiers at press, press point, drag flag, toggle target) links
 * OnButtonDown to OnMouseMove and then to OnButtonUp or CancelDrag. Focus, anchor and each
 * signal's selected flag are written straight to the document. The window interface supplies row
 * hit testing, capture, redraws and drag feedback, and a drop uses the last index the window set.
 */
#include "kelvora-app/views/CSignalListSelection.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/ISignalListWindow.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Keys of SelectSignals.
constexpr int kSelectAll = -1;
constexpr int kSelectNone = -3;

} // namespace

CSignalListSelection::CSignalListSelection(CKelvoraDoc& document, ISignalListWindow& window)
    : m_document(document), m_window(window)
{
}

// Adds to the selection and never clears it, taking the shown signals between the two indexes in
// either order: from 5 and to 2 visit 2 to 5, and the loop stops at the end of the list.
void CSignalListSelection::SelectShownRange(int from, int to)
{
    // Without an anchor the range is the one signal.
    if (to == -1)
        to = from;
    const std::vector<CSignal*>& signals = m_document.GetSignals();
    for (int i = std::max(0, std::min(from, to)); i <= std::max(from, to) && i < int(signals.size()); ++i)
        if (signals[std::size_t(i)]->IsShown())
            signals[std::size_t(i)]->SetSelected(true);
}

CSignal* CSignalListSelection::FocusedSignal()
{
    const int focus = m_document.GetFocusSignalIndex();
    return focus >= 0 ? m_document.GetSignals()[std::size_t(focus)] : nullptr;
}

void CSignalListSelection::SelectionChanged()
{
    m_window.RedrawSignalArea(true, true);
    m_window.ReportSelectionChange(true);
}

void CSignalListSelection::OnButtonDown(UINT keyFlags, POINT point)
{
    if (m_dragging)
        return;
    m_controlAtPress = (keyFlags & MK_CONTROL) != 0;
    m_shiftAtPress = (keyFlags & MK_SHIFT) != 0;
    m_pressed = false;
    const int i = m_window.HitTestRow(point);
    if (i == -1) {
        if (!m_shiftAtPress && !m_controlAtPress)
            m_document.SelectSignals(kSelectNone, 0);
    } else {
        CSignal* signal = m_document.GetSignals()[std::size_t(i)];
        const int anchor = m_document.GetAnchorSignalIndex();
        m_document.SetFocusSignalIndex(i);
        m_pressed = true;
        m_pressPoint = point;
        // Shift keeps an existing anchor so the range grows from it; any other press moves the
        // anchor to the clicked row.
        if (!(m_shiftAtPress && anchor != -1))
            m_document.SetAnchorSignalIndex(i);
        m_window.CaptureMouse(true);
        // Pressing an already selected signal with no modifier keeps the whole selection, so a
        // drag carries all of it; if no drag begins, the release narrows it to that signal.
        if (!m_controlAtPress && (m_shiftAtPress || !signal->IsSelected()))
            m_document.SelectSignals(kSelectNone, 0);
        if (m_shiftAtPress) {
            SelectShownRange(i, m_document.GetAnchorSignalIndex());
        } else if (m_controlAtPress) {
            // A selected signal is deselected only at release, so that a
            // Ctrl-drag still moves the whole selection.
            m_toggleTarget = !signal->IsSelected();
            if (m_toggleTarget)
                signal->SetSelected(true);
        } else {
            signal->SetSelected(true);
        }
    }
    Renumber();
    SelectionChanged();
}

int CSignalListSelection::Renumber()
{
    m_stacks = NumberStacks(m_document.GetSignals());
    return m_stacks.Stacks;
}

bool CSignalListSelection::OnMouseMove(POINT point, int threshold)
{
    // The distance is Manhattan: a press at (10,10) and a move to (13,12) give 3 + 2 = 5, which
    // reaches the graph threshold of 5 but not the table's 10.
    if (m_pressed && !m_dragging &&
        std::abs(point.x - m_pressPoint.x) + std::abs(point.y - m_pressPoint.y) >= threshold) {
        m_dragging = true;
        m_window.ShowDragFeedback(true);
    }
    if (m_dragging)
        m_window.RedrawSignalArea(false, false);
    return m_pressed;
}

void CSignalListSelection::StartDragByWheel()
{
    if (m_pressed && !m_dragging) {
        m_dragging = true;
        m_window.ShowDragFeedback(true);
    }
}

void CSignalListSelection::OnButtonUp()
{
    if (!m_pressed)
        return;
    if (m_dragging) {
        // DropSelectedSignals reorders the document's own vector in place and answers the focused
        // signal's new index, which becomes both focus and anchor.
        std::vector<CSignal*>& signals = const_cast<std::vector<CSignal*>&>(m_document.GetSignals());
        const int focus = DropSelectedSignals(signals, m_dropIndex, FocusedSignal());
        m_document.SetFocusSignalIndex(focus);
        m_document.SetAnchorSignalIndex(focus);
        // The order and stacking are kept in the trace.
        m_document.SaveDocumentSettings();
        m_document.UpdateAllViews(nullptr, 0);
    } else if (CSignal* focused = FocusedSignal()) {
        if (m_controlAtPress) {
            focused->SetSelected(m_toggleTarget);
        } else if (!m_shiftAtPress) {
            m_document.SelectSignals(kSelectNone, 0);
            focused->SetSelected(true);
        }
        SelectionChanged();
    }
    EndPress();
}

void CSignalListSelection::CancelDrag() { EndPress(); }

void CSignalListSelection::EndPress()
{
    if (m_pressed) {
        m_pressed = false;
        m_window.CaptureMouse(false);
    }
    if (m_dragging) {
        m_dragging = false;
        m_window.ShowDragFeedback(false);
        m_window.RedrawSignalArea(true, false);
    }
}

void CSignalListSelection::OnKeyDown(UINT virtualKey, bool shift, bool control)
{
    const std::vector<CSignal*>& signals = m_document.GetSignals();
    const int focus = m_document.GetFocusSignalIndex();
    if (virtualKey == VK_UP || virtualKey == VK_DOWN) {
        if (focus == -1) {
            // With no focus, the first shown signal gets focus, anchor and selection; if no signal
            // is shown, both indexes become -1.
            const int first = NextShownSignal(signals, -1, 1);
            m_document.SetFocusSignalIndex(first);
            m_document.SetAnchorSignalIndex(first);
            if (first != -1)
                signals[std::size_t(first)]->SetSelected(true);
        } else {
            const int next = NextShownSignal(signals, focus, virtualKey == VK_UP ? -1 : 1);
            // At the first or last shown signal the key changes nothing and triggers no redraw.
            if (next == -1)
                return;
            m_document.SetFocusSignalIndex(next);
            // Ctrl moves only the focus and keeps the anchor; Shift selects from the anchor to the
            // new focus, after clearing unless Ctrl is held; a plain arrow selects only the new
            // focus.
            if (!control)
                m_document.SelectSignals(kSelectNone, 0);
            if (shift) {
                SelectShownRange(next, m_document.GetAnchorSignalIndex());
            } else if (!control) {
                m_document.SetAnchorSignalIndex(next);
                signals[std::size_t(next)]->SetSelected(true);
            }
        }
        SelectionChanged();
    } else if (virtualKey == VK_SPACE && focus != -1) {
        CSignal* focused = signals[std::size_t(focus)];
        // Without Shift, Space makes the focus the anchor and selects it, or toggles it with Ctrl;
        // with Shift it replaces the selection with the anchor-to-focus range.
        if (!shift) {
            m_document.SetAnchorSignalIndex(focus);
            focused->SetSelected(control ? !focused->IsSelected() : true);
        } else {
            m_document.SelectSignals(kSelectNone, 0);
            SelectShownRange(focus, m_document.GetAnchorSignalIndex());
        }
        SelectionChanged();
    } else if (virtualKey == 'A' && control && !shift) {
        m_document.SelectSignals(kSelectAll, 0);
        m_window.ReportSelectionChange(false);
    }
}
