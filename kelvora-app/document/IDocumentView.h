#pragma once
// What a document asks of its views beyond the update hints: their settings
// inside the document's record and following or showing a time range. The
// document's view implements it beside CView.

#include <cstdint>

class CXmlArchive;

class IDocumentView {
public:
    // Each visualisation window reads or writes its element inside "Document".
    virtual void LoadVisSettings(CXmlArchive& archive) = 0;
    virtual void SaveVisSettings(CXmlArchive& archive) = 0;
    // The document's end grew; windows follow it when automatic scrolling is on.
    virtual void NotifyDocumentGrown(bool autoScroll, std::int64_t time) = 0;
    virtual void ScrollToTime(std::int64_t time, bool allWindows) = 0;
    // The graph, when it is the active window, shows exactly the range.
    virtual bool IsGraphActive() = 0;
    virtual void ZoomGraphToRange(std::int64_t from, std::int64_t to) = 0;

protected:
    ~IDocumentView() = default;
};
