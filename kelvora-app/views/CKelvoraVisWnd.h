#pragma once
// The common base of the visualisation windows that show a document's
// signals as a list of header cells (graph rows, table columns): selection
// by mouse and keys, re-ordering and stacking by drag and drop, the signal
// context menu, the Properties and Signals tool boxes kept in step with the
// selection, and page counting over the signals. The selection itself lives
// in the document and its signals, so every window agrees; the press and
// drag state is kept by CSignalListSelection, which this window drives.

#include "core/WinTypes.h"
#include "ui/CInPlaceEditor.h"
#include "kelvora-app/document/CCmdTarget.h"
#include "kelvora-app/views/CSignalListSelection.h"
#include "kelvora-app/views/CVisWnd.h"
#include "kelvora-app/views/ISignalListWindow.h"

#include <cstdint>
#include <string>

class CFlag;
class CKelvoraView;
class CSignal;

class CKelvoraVisWnd : public CVisWnd, public ISignalListWindow, public CCmdTarget {
public:
    // Runs exactly while a drag is in progress; the subclass scrolls the list
    // on it while the pointer is outside the list.
    static constexpr UINT kDragScrollTimer = 2;
    static constexpr UINT kDragScrollMs = 100;

    CKelvoraVisWnd(CKelvoraDoc* document, Options options);
    ~CKelvoraVisWnd() override;
    CKelvoraVisWnd(const CKelvoraVisWnd&) = delete;
    CKelvoraVisWnd& operator=(const CKelvoraVisWnd&) = delete;

    // The owning view: the sender of the window's update hints. Set by the
    // view when it adds the window.
    void SetView(CKelvoraView* view) { m_view = view; }
    CKelvoraView* GetView() const { return m_view; }

    virtual std::wstring GetViewName() = 0;
    virtual std::int64_t GetTimePosition() = 0;
    virtual void SetTimePosition(std::int64_t time) = 0;
    // The document gained samples at its end; follow is the "AutoScroll"
    // setting, from the earliest previous end among the signals that grew.
    virtual void OnDocumentGrown(bool follow, std::int64_t from) = 0;
    // The signal whose header holds the point, or -1.
    int HitTestRow(POINT point) override;
    // Draws the header area at once; ensureFocusVisible is false only while a
    // drag is in progress.
    void RedrawSignalArea(bool ensureFocusVisible, bool selectionChanged) override;
    virtual void ScrollToBegin() = 0;
    virtual void ScrollToEnd() = 0;

    // Handlers of the subclasses' messages over the header area.
    void OnSignalButtonDown(UINT keyFlags, POINT point);
    void OnSignalButtonUp();
    // threshold: 5 pixels in the graph, 10 in the table. True while pressed:
    // the subclass then skips its own mouse-move handling.
    bool OnSignalMouseMove(POINT point, int threshold);
    void StartDragByWheel();
    // Selects the signal alone first when it is not selected, then shows the
    // signal context menu (without the stacking entries in the table).
    void OnSignalRButtonDown(UINT keyFlags, POINT point, bool isTable);
    // Shift and Ctrl are read from the current key state.
    void OnSignalKeyDown(UINT virtualKey);
    // Escape or the right button: the drag ends without changes.
    void CancelDrag();
    bool IsPressed() const { return m_selection.IsPressed(); }
    bool IsDragging() const { return m_selection.IsDragging(); }

    // This window is its view's active window.
    bool IsActiveVisWnd() const;

    // Renumbers the stacks and notes the first and last selected signal;
    // answers the number of stacks.
    int NumberStacks();
    // Background flags follow the stack numbers; focus and anchor move to S
    // (-1 when S is not in the document).
    void RelinkStacks(CSignal* signal);
    int NextShownSignal(int start, int step) const;
    CSignal* GetFirstSelected() const { return m_selection.GetStacks().FirstSelected; }
    CSignal* GetLastSelected() const { return m_selection.GetStacks().LastSelected; }
    // Pages for the document's shown signals; see ::CountSignalPages.
    int CountSignalPages(int firstPage, int laterPage, int afterLast, int gap, bool widthMode,
                         double factor) const;

    // Mode 0: clear the Properties tool box when it shows this window's
    // selection; 1 after a selection change; 2 on activation.
    void UpdatePropertyToolBox(int mode);
    // Hint 2 to the document's views with the sender, then the Signals tool
    // box copies the document's selection.
    void NotifySelectionChanged(CView* sender);

    // While the in-place editor is open, key messages go to it before the
    // frame's accelerators; answers true when the message was taken so.
    bool PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The flag under the last flag context menu (owned by the document's
    // flag list); set by the subclass before it shows that menu or opens the
    // rename editor.
    CFlag* GetContextFlag() const { return m_contextFlag; }
    void SetContextFlag(CFlag* flag) { m_contextFlag = flag; }

    // Shows a context menu at a client point; its commands go to the main
    // window's routing (to this window without one).
    virtual void ShowContextMenu(const plat::Menu& menu, POINT point);
    // Shows one pop-up of a menu resource.
    void ShowResourceMenu(UINT menuId, int position, POINT point);
    // Shows the flag menu for the context flag.
    void ShowFlagMenu(POINT point);

    // The commands on the selected signals and on the context flag.
    bool OnCmdMsg(UINT id, plat::CommandState* state) override;
    // Flags were added, moved or deleted (hints 0 and 4): pointers to flags
    // that are no longer in the list are dropped.
    virtual void OnFlagsChanged();

protected:
    int OnCreate() override;

    // Set while the subclass draws the drag feedback: the number of shown
    // signals that are not moved and lie before the drop position.
    void SetDropIndex(int index) { m_selection.SetDropIndex(index); }

    // ISignalListWindow
    void ReportSelectionChange(bool fromView) override;
    void CaptureMouse(bool capture) override;
    void ShowDragFeedback(bool dragging) override;

    // The text editor the subclasses open over cells.
    CInPlaceEditor m_inPlaceEditor;

private:
    bool OnSignalCommand(UINT id, plat::CommandState* state);
    void OnFlagCommand(UINT id);
    bool IsFlagCommandEnabled(UINT id) const;
    // Hides the selected signals; a stack that loses its last signal ends
    // at the last one left.
    void HideSelectedSignals();

    CSignalListSelection m_selection;
    CKelvoraView* m_view = nullptr;
    CFlag* m_contextFlag = nullptr;
};
