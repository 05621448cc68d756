#pragma once
// The active document window as the tool boxes reach it: its view, the
// view's document, and where the keyboard goes when a tool box lets go.

class CKelvoraDoc;
class CView;

// The active document window's view; null without one.
CView* GetActiveToolBoxView();
// That view's document, unless none is active or it is being destroyed.
CKelvoraDoc* GetActiveViewDocument();
// The keyboard goes to the active view (with viewFirst), else to the active
// document window, else to the main window.
void FocusActiveView(bool viewFirst);
