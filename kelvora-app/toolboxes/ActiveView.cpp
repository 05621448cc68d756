/*
 * Reaches the active child frame through the view host, and from it the view, its document and the
 * window that takes the keyboard; each gives null or does nothing when a link is missing.
 */
#include "kelvora-app/toolboxes/ActiveView.h"

#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/CView.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Wnd.h"

namespace {

CDocFrame* ActiveFrame()
{
    IViewHost* host = GetViewHost();
    return host != nullptr ? host->GetActiveChildFrame() : nullptr;
}

} // namespace

CView* GetActiveToolBoxView()
{
    const CDocFrame* frame = ActiveFrame();
    return frame != nullptr ? frame->GetActiveView() : nullptr;
}

CKelvoraDoc* GetActiveViewDocument()
{
    const CDocFrame* frame = ActiveFrame();
    // A frame without an active view yields no document even if the frame has one.
    if (frame == nullptr || frame->GetActiveView() == nullptr)
        return nullptr;
    auto* document = dynamic_cast<CKelvoraDoc*>(frame->GetDocument());
    return document != nullptr && !document->IsBeingDestroyed() ? document : nullptr;
}

void FocusActiveView(bool viewFirst)
{
    CDocFrame* frame = ActiveFrame();
    // With viewFirst false, or a view that is not a window, the frame gets the focus.
    if (auto* view = viewFirst ? dynamic_cast<plat::Wnd*>(GetActiveToolBoxView()) : nullptr)
        view->SetFocus();
    else if (auto* window = dynamic_cast<plat::Wnd*>(frame))
        window->SetFocus();
    else if (IViewHost* host = GetViewHost(); host != nullptr && host->GetMainWindow() != nullptr)
        host->GetMainWindow()->SetFocus();
}
