#pragma once
// A document window that only answers its document and its active view.

#include "kelvora-app/document/CDocFrame.h"

namespace app_test {

class DocFrameStub : public CDocFrame {
public:
    CDocument* GetDocument() const override { return document; }
    CView* GetActiveView() const override { return view; }
    void ActivateFrame() override {}
    void OnUpdateFrameTitle() override {}

    CDocument* document = nullptr;
    CView* view = nullptr;
};

} // namespace app_test
