#pragma once
// The single view of a document window: it hosts the visualisation windows
// (the graph is tab 0), of which one is shown at a time, above a strip with
// the tab bar that switches between them, a divider that sizes the tab bar
// and a plain status area. The view routes commands, activation, printing,
// update hints, settings and time positions of the document to its windows.

#include "core/WinTypes.h"
#include "ui/CDivider.h"
#include "kelvora-app/document/CCmdTarget.h"
#include "kelvora-app/views/CTabTool.h"
#include "kelvora-app/document/CView.h"
#include "kelvora-app/document/IDocumentView.h"
#include "platform/Wnd.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class DC;
struct PrintInfo;
} // namespace plat

class CDocFrame;
class CKelvoraDoc;
class CKelvoraVisWnd;

class CKelvoraView : public plat::Wnd, public CView, public IDocumentView, public CCmdTarget {
public:
    static constexpr UINT TabBarId = 3700;
    static constexpr UINT DividerId = 3701;
    // Print pages the dialog offers at most, and pages of the preview.
    static constexpr int MaxPrintPages = 10000;
    static constexpr int MaxPreviewPages = 2;
    // The print dialog template a window's print dialog is shown with.
    static constexpr UINT PrintTemplateId = 1538;
    // The band between the windows and the strip.
    static constexpr int BandHeight = 4;
    static constexpr int DividerWidth = 6;

    static constexpr UINT CmdRefresh = 32801;
    static constexpr UINT CmdShowGraph = 32781;
    static constexpr UINT CmdShowTable = 32782;
    static constexpr UINT CmdPrint = 57607;
    static constexpr UINT CmdPrintPreview = 57609;

    CKelvoraView(CKelvoraDoc& document, CDocFrame& frame);
    ~CKelvoraView() override;
    CKelvoraView(const CKelvoraView&) = delete;
    CKelvoraView& operator=(const CKelvoraView&) = delete;

    CKelvoraDoc& GetDocument() const { return m_document; }
    // Creates the window hidden over the area above the strip, with its
    // index as child id, and adds its tab; the first tab shows it.
    bool AddVisWnd(std::unique_ptr<CKelvoraVisWnd> window);
    CKelvoraVisWnd* GetVisWnd(int index) const;
    int GetVisWndCount() const { return static_cast<int>(m_visWnds.size()); }
    // The window of the tab bar's current tab, or null.
    CKelvoraVisWnd* GetActiveVisWnd() const;
    CTabTool& GetTabBar() { return m_tabBar; }
    CDivider& GetDivider() { return m_divider; }
    int GetStripHeight() const { return m_stripHeight; }
    int GetTabBarWidth() const { return m_tabBarWidth; }
    void RecalcLayout(int cx, int cy);
    // Re-reads every signal's data and redraws every window.
    void Refresh();
    // Pages the current window would print; 0 and final without one.
    int GetActivePageCount(plat::DC& printerDC, bool portrait, bool* countNotFinal);

    // The framework (de)activates the view with its frame.
    void OnActivateView(bool activate);

    // The print job's steps, as the framework runs them. Preparing replaces
    // the framework's dialog by the current window's and shows it; false
    // (no printing) when it is cancelled or the window does not print.
    bool OnPreparePrinting(plat::PrintInfo* info);
    void OnBeginPrinting(plat::DC& dc, plat::PrintInfo* info);
    void OnPrint(plat::DC& dc, plat::PrintInfo* info);
    void OnEndPrinting(plat::DC& dc, plat::PrintInfo* info);
    // The print command: the current window's dialog, then its pages on the
    // application's printer (or into its PDF file).
    void OnFilePrint();
    // The print preview the dialog's Preview button asks for: no dialog
    // again, the page count it left.
    void OnFilePrintPreview();

    // The first update of a view made on an open document: the windows take
    // over the other view's settings, when there is one, and start as when
    // the document opened.
    void OnInitialUpdate(CKelvoraView* other);

    // CView
    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;
    CDocFrame* GetParentFrame() const override { return &m_frame; }

    // IDocumentView
    void LoadVisSettings(CXmlArchive& archive) override;
    void SaveVisSettings(CXmlArchive& archive) override;
    void NotifyDocumentGrown(bool autoScroll, std::int64_t time) override;
    void ScrollToTime(std::int64_t time, bool allWindows) override;
    bool IsGraphActive() override;
    void ZoomGraphToRange(std::int64_t from, std::int64_t to) override;

    // The active window's routing first, then the view's own commands.
    bool OnCmdMsg(UINT id, plat::CommandState* state) override;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    // The desktop's colours or settings changed: everything is drawn anew.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The graph's switches held by the application's settings.
    void ApplyGraphSettings(CKelvoraVisWnd& graph) const;
    void OnTabChanged(int oldIndex);
    // The keyboard focus is in this view or in one of its windows.
    bool HasFocusInside() const;
    void OnDividerMoved(int position);
    // The tab bar's width in a client area cx wide: the divider stays in it.
    int TabBarWidthFor(int cx) const;

    CKelvoraDoc& m_document;
    CDocFrame& m_frame;
    CTabTool m_tabBar;
    CDivider m_divider;
    int m_tabBarWidth;
    int m_stripHeight = 0;
    std::vector<std::unique_ptr<CKelvoraVisWnd>> m_visWnds;
};
