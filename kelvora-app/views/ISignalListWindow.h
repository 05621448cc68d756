#pragma once
// What the shared selection and drag logic of the signal windows asks of the
// window that shows the signal list (graph rows or table columns).

#include "core/WinTypes.h"

class ISignalListWindow {
public:
    // Index in the document's signal array of the header under the point, or -1.
    virtual int HitTestRow(POINT point) = 0;
    // Draws the header area at once; ensureFocusVisible is false only while
    // a drag is in progress.
    virtual void RedrawSignalArea(bool ensureFocusVisible, bool selectionChanged) = 0;
    // Hint 2 to the document's views (with the window's view as sender when
    // fromView) and the Signals tool box follows the selection.
    virtual void ReportSelectionChange(bool fromView) = 0;
    virtual void CaptureMouse(bool capture) = 0;
    // Drag cursor and the 100-ms scroll timer while a drag runs.
    virtual void ShowDragFeedback(bool dragging) = 0;

protected:
    ~ISignalListWindow() = default;
};
