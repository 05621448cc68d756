#pragma once
// What a tool box asks of the main window that holds it: its docking frame,
// its fellow tool boxes and where the focus goes when a box closes. The main
// window installs itself as the host; without one (tests of a lone box) a
// tool box keeps to itself.

#include "core/WinTypes.h"

#include <vector>

class CToolBox;
namespace plat {
class MainFrameWnd;
class Wnd;
} // namespace plat

class IToolBoxHost {
public:
    virtual plat::MainFrameWnd& GetToolBoxFrame() = 0;
    virtual CToolBox* GetToolBox(UINT id) = 0;
    // The visible docked tool boxes in dock-bar order.
    virtual std::vector<CToolBox*> CollectVisibleToolBoxes() = 0;
    // The active document window, or null.
    virtual plat::Wnd* GetActiveDocumentWindow() = 0;
    // A box came back from its strip: while minimised its contents were not
    // shown and followed no document, so it is shown the active one again.
    virtual void OnToolBoxRestored(UINT id) = 0;

protected:
    ~IToolBoxHost() = default;
};

// Answers the previous host; null removes it.
IToolBoxHost* SetToolBoxHost(IToolBoxHost* host);
IToolBoxHost* GetToolBoxHost();
