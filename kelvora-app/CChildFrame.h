#pragma once
// The window of one open document inside the main window. Until the
// document's views exist it shows the document's title and path.

#include "kelvora-app/CCmdTarget.h"
#include "kelvora-app/CDocFrame.h"
#include "kelvora-app/CView.h"
#include "platform/Wnd.h"

namespace plat {
class MainFrameWnd;
}

class CChildFrame : public plat::Wnd, public CDocFrame, public CView, public CCmdTarget {
public:
    CChildFrame(plat::MainFrameWnd& mainFrame, CDocument& document);
    ~CChildFrame() override;

    bool CreateFrame();

    CDocument* GetDocument() const override { return &m_document; }
    CView* GetActiveView() const override { return const_cast<CChildFrame*>(this); }
    void ActivateFrame() override;
    void OnUpdateFrameTitle() override;

    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;
    CDocFrame* GetParentFrame() const override { return const_cast<CChildFrame*>(this); }

    bool OnCmdMsg(UINT id, plat::CommandState* state) override;

protected:
    void OnPaint(plat::DC& dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    plat::MainFrameWnd& m_mainFrame;
    CDocument& m_document;
};
