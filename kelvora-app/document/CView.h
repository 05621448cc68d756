#pragma once
// A view of a document as the document/view framework sees it: told of
// every document update, and living in one frame.

#include "core/WinTypes.h"

class CDocFrame;

class CView {
public:
    virtual ~CView() = default;
    // hint: the document's update hint; sender: the view that caused it, or null.
    virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject) = 0;
    virtual CDocFrame* GetParentFrame() const = 0;
};
