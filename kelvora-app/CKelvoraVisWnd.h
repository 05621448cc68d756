#pragma once
// The visualisation windows that show a document's signals (graph and
// table): what the view asks of each of them beyond the drawing base.

#include "core/WinTypes.h"
#include "kelvora-app/CVisWnd.h"

#include <cstdint>
#include <string>

class CKelvoraVisWnd : public CVisWnd {
public:
    CKelvoraVisWnd(CKelvoraDoc* document, bool useCom, bool compositionBitmap)
        : CVisWnd(document, useCom, compositionBitmap)
    {
    }

    virtual std::wstring GetViewName() = 0;
    virtual std::int64_t GetTimePosition() = 0;
    virtual void SetTimePosition(std::int64_t time) = 0;
    // The document gained samples at its end; follow is the "AutoScroll"
    // setting, from the earliest previous end among the signals that grew.
    virtual void OnDocumentGrown(bool follow, std::int64_t from) = 0;
    // The signal whose name cell holds the point, or -1.
    virtual int HitTestRow(POINT point) = 0;
    // Redraws the columns left of the signals' data without a full repaint.
    virtual void RedrawSignalArea(bool ensureFocusVisible, bool notify) = 0;
    virtual void ScrollToBegin() = 0;
    virtual void ScrollToEnd() = 0;
};
