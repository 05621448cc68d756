#pragma once
// A document's frame inside the main window, as the document template
// creates and destroys it.

class CDocument;
class CView;

class CDocFrame {
public:
    virtual ~CDocFrame() = default;
    virtual CDocument* GetDocument() const = 0;
    virtual CView* GetActiveView() const = 0;
    // Brings the frame to the front of the main window, restoring it when minimised.
    virtual void ActivateFrame() = 0;
    // The document's title or path changed.
    virtual void OnUpdateFrameTitle() = 0;
};
