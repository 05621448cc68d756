#pragma once
// A document's frame inside the main window, as the document template
// creates and destroys it. A document may be shown in several frames
// (Window > New Window); each has its own views.

class CDocument;
class CView;

class CDocFrame {
public:
    virtual ~CDocFrame() = default;
    virtual CDocument* GetDocument() const = 0;
    virtual CView* GetActiveView() const = 0;
    // Brings the frame to the front of the main window, restoring it when minimised.
    virtual void ActivateFrame() = 0;
    // The document's title or path changed, or the frame's number.
    virtual void OnUpdateFrameTitle() = 0;
    // A further frame on a document that is open already: its views start
    // showing the document as the other frame's do, where they can; then it
    // is shown and brought to the front.
    virtual void InitialUpdateFrame(CDocFrame* /*other*/)
    {
        OnUpdateFrameTitle();
        ActivateFrame();
    }

    // The frame's number among its document's frames, which its title shows
    // after a colon; 0 while it is the document's only frame.
    int GetWindowNumber() const { return m_windowNumber; }
    void SetWindowNumber(int number) { m_windowNumber = number; }

private:
    int m_windowNumber = 0;
};
