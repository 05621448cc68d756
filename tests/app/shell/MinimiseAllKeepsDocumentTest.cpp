// F11 and Shift+F11 minimise and restore the tool boxes wherever the keyboard
// focus is; with two documents open, the one the user works in stays the
// active one. Hiding a focused control once passed the focus on to the next
// control of the window, a view of the document opened first, which then
// became the active document.

#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/toolboxes/CPropertyToolBox.h"
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "kelvora-app/toolboxes/video/CVideoToolBox.h"
#include "platform/ForegroundWindow.h"
#include "platform/InputSimulator.h"

#include "FirstStartApp.h"
#include "PumpUntil.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr UINT kToolBoxesKey = VK_F1 + 10;
constexpr UINT kCascadeWindows = 57650;

class MinimiseAllKeepsDocument : public app_test::FirstStartApp {
protected:
    // The visible docked boxes that are minimised, as a count.
    int MinimisedBoxes() const
    {
        int count = 0;
        for (CToolBox* box : Frame().CollectVisibleToolBoxes())
            count += box->IsMinimized() ? 1 : 0;
        return count;
    }
    // A second trace opened and the windows cascaded: the document opened
    // last is the one worked in, its windows come after the first one's.
    void OpenSecondDocument()
    {
        const std::filesystem::path second = Path("second.kvtrace");
        ASSERT_TRUE(app_test::WriteSampleTrace(second));
        ASSERT_NE(app->OpenDocumentFile(second.wstring()), nullptr);
        Frame().SendMessage(WM_COMMAND, kCascadeWindows);
        plat::PumpMessages();
        working = app->GetActiveChildFrame();
        ASSERT_NE(working, nullptr);
        ASSERT_NE(working, frame);
        workingWindow = dynamic_cast<plat::Wnd*>(working);
        ASSERT_NE(workingWindow, nullptr);
        plat::SetForegroundWindow(Frame());
        plat::PumpMessages();
    }
    void FocusAndWait(plat::Wnd& window, const char* name)
    {
        window.SetFocus();
        ASSERT_TRUE(app_test::PumpUntil([&] { return FocusInside(window); })) << name;
    }
    // The focus is in the window, or in one of its children.
    static bool FocusInside(const plat::Wnd& window)
    {
        for (const plat::Wnd* focus = plat::Wnd::GetFocus(); focus != nullptr; focus = focus->GetParent())
            if (focus == &window)
                return true;
        return false;
    }

    CDocFrame* working = nullptr;
    plat::Wnd* workingWindow = nullptr;
};

struct ToolBoxControl {
    const char* name;
    std::function<plat::Wnd*()> window;
};

} // namespace

TEST_F(MinimiseAllKeepsDocument, FromEveryToolBoxTheActiveDocumentStays)
{
    CMainFrame& main = Frame();
    ASSERT_NO_FATAL_FAILURE(OpenSecondDocument());
    const int boxes = int(main.CollectVisibleToolBoxes().size());
    ASSERT_GE(boxes, 5);

    const std::vector<ToolBoxControl> controls{
        {"Signals filter", [&] { return &ToolBox<CSignalToolBox>(kSignalsToolBox).GetFilterEdit(); }},
        {"Signals list", [&] { return &ToolBox<CSignalToolBox>(kSignalsToolBox).GetList(); }},
        {"Flags list", [&] { return &ToolBox<CFlagToolBox>(kFlagsToolBox).GetList(); }},
        {"Properties grid", [&] { return &ToolBox<CPropertyToolBox>(kPropertiesToolBox).GetGrid(); }},
        {"Measure", [&] { return main.GetToolBox(kMeasureToolBox); }},
        {"Video signal list", [&] { return &ToolBox<CVideoToolBox>(kVideoToolBox).GetSignalList(); }},
    };
    for (const ToolBoxControl& control : controls) {
        plat::Wnd* window = control.window();
        ASSERT_NO_FATAL_FAILURE(FocusAndWait(*window, control.name));
        plat::SimulateKey(*window, kToolBoxesKey);
        plat::PumpMessages();
        EXPECT_EQ(MinimisedBoxes(), boxes) << control.name << ": F11 minimised every box";
        EXPECT_EQ(app->GetActiveChildFrame(), working) << control.name << ": F11";
        EXPECT_TRUE(FocusInside(*workingWindow)) << control.name << ": the keyboard went to the document worked in";

        plat::Wnd* focus = plat::Wnd::GetFocus();
        plat::SimulateKey(focus != nullptr ? *focus : static_cast<plat::Wnd&>(main), kToolBoxesKey, {}, MK_SHIFT);
        plat::PumpMessages();
        EXPECT_EQ(MinimisedBoxes(), 0) << control.name << ": Shift+F11 restored every box";
        EXPECT_EQ(app->GetActiveChildFrame(), working) << control.name << ": Shift+F11";
    }
}

// The same for the buttons of a box's caption: minimise and restore, and
// close, which hides the whole pane.
TEST_F(MinimiseAllKeepsDocument, TheCaptionButtonsOfAFocusedToolBoxKeepTheActiveDocument)
{
    ASSERT_NO_FATAL_FAILURE(OpenSecondDocument());
    for (UINT id : {kSignalsToolBox, kFlagsToolBox, kMeasureToolBox, kPropertiesToolBox, kVideoToolBox}) {
        CToolBox& box = *Frame().GetToolBox(id);
        ASSERT_TRUE(Frame().IsPaneVisible(id)) << id;
        ASSERT_NO_FATAL_FAILURE(FocusAndWait(box, "tool box"));
        box.OnCaptionButton(plat::HTMINBUTTON, 0);
        plat::PumpMessages();
        ASSERT_TRUE(box.IsMinimized()) << id;
        EXPECT_EQ(app->GetActiveChildFrame(), working) << id << ": minimise button";
        box.OnCaptionButton(plat::HTMINBUTTON, 0);
        plat::PumpMessages();
        ASSERT_FALSE(box.IsMinimized()) << id;
        EXPECT_EQ(app->GetActiveChildFrame(), working) << id << ": restore button";

        ASSERT_NO_FATAL_FAILURE(FocusAndWait(box, "tool box"));
        box.OnCaptionButton(plat::HTCLOSE, 0);
        plat::PumpMessages();
        ASSERT_FALSE(Frame().IsPaneVisible(id)) << id;
        EXPECT_EQ(app->GetActiveChildFrame(), working) << id << ": close button";
        EXPECT_TRUE(FocusInside(*workingWindow)) << id;
    }
}
