#pragma once
// Selection by mouse and keys and re-ordering by drag and drop over a
// document's signal list, shared by the graph and the table. The selection
// itself lives in the document and its signals, so every window and the
// Signals tool box agree; this object only keeps the press and drag state.

#include "core/WinTypes.h"
#include "kelvora-app/views/SignalStacks.h"

class CKelvoraDoc;
class CSignal;
class ISignalListWindow;

class CSignalListSelection {
public:
    static constexpr int kGraphDragThreshold = 5;
    static constexpr int kTableDragThreshold = 10;

    CSignalListSelection(CKelvoraDoc& document, ISignalListWindow& window);

    void OnButtonDown(UINT keyFlags, POINT point);
    void OnButtonUp();
    // Answers true while pressed (the window then skips its own handling).
    bool OnMouseMove(POINT point, int threshold);
    // A wheel turn while pressed starts the drag at once.
    void StartDragByWheel();
    // Escape or the right button: the drag ends without changes.
    void CancelDrag();
    // Up, Down and Space with the modifier state; Ctrl+A selects all.
    void OnKeyDown(UINT virtualKey, bool shift, bool control);

    // Set by the window while it draws the drag feedback: the number of
    // shown unselected signals before the drop position.
    void SetDropIndex(int index) { m_dropIndex = index; }
    bool IsPressed() const { return m_pressed; }
    bool IsDragging() const { return m_dragging; }
    const StackNumbering& GetStacks() const { return m_stacks; }
    // Renumbers the stacks of the document and notes the first and last
    // selected signal; answers the number of stacks.
    int Renumber();

private:
    void SelectShownRange(int from, int to);
    CSignal* FocusedSignal();
    void SelectionChanged();
    // Releases the capture and ends a drag with its feedback.
    void EndPress();

    CKelvoraDoc& m_document;
    ISignalListWindow& m_window;
    bool m_pressed = false;
    bool m_controlAtPress = false;
    bool m_toggleTarget = false;
    bool m_shiftAtPress = false;
    bool m_dragging = false;
    StackNumbering m_stacks;
    POINT m_pressPoint{0, 0};
    int m_dropIndex = 0;
};
