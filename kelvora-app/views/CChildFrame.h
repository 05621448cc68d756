#pragma once
// A window of one open document inside the main window. It holds its own
// view of the document and polls the document once a second, so that
// signals that arrived in the trace meanwhile are shown. It opens maximised
// when the active window is, or, without one, as the last window closed
// ("MDIChildsMaximized"), and it is never smaller than 200 x 200. A document
// shown in several windows numbers them in their titles ("trace.kvtrace:2");
// closing one keeps the document open, closing the last one closes it.

#include "kelvora-app/document/CCmdTarget.h"
#include "kelvora-app/document/CDocFrame.h"
#include "platform/Wnd.h"

#include <memory>

namespace plat {
class MainFrameWnd;
}

class CKelvoraView;

class CChildFrame : public plat::Wnd, public CDocFrame, public CCmdTarget {
public:
    static constexpr UINT PollTimer = 0;
    static constexpr UINT PollMs = 1000;
    // Child id of the view inside the frame.
    static constexpr UINT ViewId = 0xE900;
    static constexpr int MinTrackSize = 200;

    CChildFrame(plat::MainFrameWnd& mainFrame, CDocument& document);
    ~CChildFrame() override;

    bool CreateFrame();

    CDocument* GetDocument() const override { return &m_document; }
    // Null for a document that is not a trace: it has nothing to show.
    CView* GetActiveView() const override;
    CKelvoraView* GetKelvoraView() const { return m_view.get(); }
    // Shows the frame, maximised by the rule above, and activates it.
    void ActivateFrame() override;
    void OnUpdateFrameTitle() override;
    // The view starts from what the other window's view shows.
    void InitialUpdateFrame(CDocFrame* other) override;
    bool IsMaximized() const;

    // The view's routing first (which offers the command to the window of
    // the current tab), then closing the document.
    bool OnCmdMsg(UINT id, plat::CommandState* state) override;

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT id) override;
    void OnPaint(plat::DC& dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnMDIActivate(bool activate, plat::Wnd* activated, plat::Wnd* deactivated);

private:
    void DestroyView();
    // The window's close button: this window goes, or with the last window
    // the document, when its close check lets it.
    void OnClose();

    plat::MainFrameWnd& m_mainFrame;
    CDocument& m_document;
    std::unique_ptr<CKelvoraView> m_view;
};
