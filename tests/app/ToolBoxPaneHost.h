#pragma once
// A main window that holds one tool box as a dock pane, installed as the tool
// boxes' host (and the views' host) while it lives; showing a tool box shows
// its pane.

#include "ViewHostStub.h"

#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/toolboxes/IToolBoxHost.h"
#include "platform/MainFrameWnd.h"
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>

namespace app_test {

class ToolBoxPaneHost : public IToolBoxHost, public ViewHostStub {
public:
    explicit ToolBoxPaneHost(UINT boxId) : m_boxId(boxId), m_previous(SetToolBoxHost(this)) {}
    ~ToolBoxPaneHost() { SetToolBoxHost(m_previous); }

    plat::MainFrameWnd& GetToolBoxFrame() override { return frame; }
    CToolBox* GetToolBox(UINT id) override { return id == m_boxId ? m_box : nullptr; }
    std::vector<CToolBox*> CollectVisibleToolBoxes() override { return {}; }
    plat::Wnd* GetActiveDocumentWindow() override { return nullptr; }
    void OnToolBoxRestored(UINT) override {}
    void ShowToolBox(unsigned id) override
    {
        ViewHostStub::ShowToolBox(id);
        frame.ShowPane(id, true);
    }

    // Shows the main window and creates the box as its pane, docked at `side`.
    ::testing::AssertionResult Dock(CToolBox& box, const std::wstring& caption, plat::DockSide side)
    {
        m_box = &box;
        if (!frame.CreateFrame(RECT{300, 300, 1000, 900}, L"Main"))
            return ::testing::AssertionFailure() << "no main window";
        frame.ShowWindow(SW_SHOW);
        if (!box.Create(caption, &frame, m_boxId, 0x50002800))
            return ::testing::AssertionFailure() << "no tool box";
        if (!frame.AddDockPane(&box, m_boxId, caption))
            return ::testing::AssertionFailure() << "no pane";
        frame.SetPaneCaption(m_boxId, &box);
        frame.SetPaneFrameObserver(m_boxId, &box.GetFloatingFrame());
        frame.DockPane(m_boxId, side);
        return ::testing::AssertionSuccess();
    }
    // The pane lets go of the box before either goes away.
    void Close()
    {
        frame.SetPaneCaption(m_boxId, nullptr);
        frame.SetPaneFrameObserver(m_boxId, nullptr);
        if (m_box != nullptr)
            m_box->DestroyWindow();
        frame.DestroyWindow();
        plat::PumpMessages();
    }
    bool PaneVisible() const { return frame.IsPaneVisible(m_boxId); }

    plat::MainFrameWnd frame;

private:
    UINT m_boxId;
    CToolBox* m_box = nullptr;
    IToolBoxHost* m_previous;
};

} // namespace app_test
