// The main window's keys reach it wherever the keyboard focus is: in the
// views, and in every tool box, except where the focused control takes the
// key for itself. Edits, lists, the property grid and combo boxes keep the
// typed characters (letters, "+", "-") and the moving keys (Home, End);
// keys with Ctrl and the function keys always reach the frame.

#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/toolboxes/CPropertyToolBox.h"
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"
#include "kelvora-app/toolboxes/measure/CMeasureToolBox.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "kelvora-app/toolboxes/video/CVideoToolBox.h"
#include "platform/ForegroundWindow.h"
#include "platform/InputSimulator.h"

#include "FirstStartApp.h"
#include "PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr UINT kF1 = VK_F1;
constexpr UINT kF3 = VK_F1 + 2;
constexpr UINT kF5 = VK_F1 + 4;
constexpr UINT kF11 = VK_F1 + 10;
constexpr UINT kPlus = 0xBB;
constexpr UINT kMinus = 0xBD;

// What kind of key it is, for the controls that keep keys.
enum class KeyKind {
    Command, // with Ctrl, or a function key
    Typed,   // a character
    Moving,  // Home, End
};

struct Accelerator {
    const char* name;
    UINT key;
    const wchar_t* text;
    UINT modifiers;
    UINT command;
    KeyKind kind;
};

// The frame's accelerator table.
const Accelerator kAccelerators[] = {
    {"Ctrl+F", 'F', L"", MK_CONTROL, 32855, KeyKind::Command},
    {"F3", kF3, L"", 0, 32853, KeyKind::Command},
    {"Shift+F3", kF3, L"", MK_SHIFT, 32858, KeyKind::Command},
    {"B", 'B', L"b", 0, 32879, KeyKind::Typed},
    {"T", 'T', L"t", 0, 32878, KeyKind::Typed},
    {"Ctrl+E", 'E', L"", MK_CONTROL, 32864, KeyKind::Command},
    {"Ctrl+I", 'I', L"", MK_CONTROL, 32806, KeyKind::Command},
    {"Ctrl+N", 'N', L"", MK_CONTROL, 57600, KeyKind::Command},
    {"Ctrl+O", 'O', L"", MK_CONTROL, 57601, KeyKind::Command},
    {"Ctrl+P", 'P', L"", MK_CONTROL, 57607, KeyKind::Command},
    {"F5", kF5, L"", 0, 32801, KeyKind::Command},
    {"End", VK_END, L"", 0, 32809, KeyKind::Moving},
    {"Home", VK_HOME, L"", 0, 32808, KeyKind::Moving},
    {"F1", kF1, L"", 0, 32871, KeyKind::Command},
    {"Z", 'Z', L"z", 0, 32798, KeyKind::Typed},
    {"Ctrl+G", 'G', L"", MK_CONTROL, 32781, KeyKind::Command},
    {"Ctrl+T", 'T', L"", MK_CONTROL, 32782, KeyKind::Command},
    {"D", 'D', L"d", 0, 32869, KeyKind::Typed},
    {"S", 'S', L"s", 0, 32868, KeyKind::Typed},
    {"Shift+S", 'S', L"S", MK_SHIFT, 32895, KeyKind::Typed},
    {"A", 'A', L"a", 0, 32800, KeyKind::Typed},
    {"C", 'C', L"c", 0, 32803, KeyKind::Typed},
    {"+", kPlus, L"+", 0, 32779, KeyKind::Typed},
    {"-", kMinus, L"-", 0, 32780, KeyKind::Typed},
    {"F11", kF11, L"", 0, 32904, KeyKind::Command},
    {"Shift+F11", kF11, L"", MK_SHIFT, 32905, KeyKind::Command},
    {"Shift+A", 'A', L"A", MK_SHIFT, 32778, KeyKind::Typed},
};

class FrameAccelerators : public app_test::FirstStartApp {};

struct FocusWindow {
    const char* name;
    std::function<plat::Wnd*()> window;
    // The control keeps typed characters and moving keys for itself.
    bool keepsKeys;
};

} // namespace

TEST_F(FrameAccelerators, ReachTheFrameFromEveryWindowUnlessTheControlKeepsTheKey)
{
    CKelvoraView& view = *frame->GetKelvoraView();
    CMainFrame& main = Frame();
    const std::vector<FocusWindow> windows{
        {"Signals list", [&] { return &ToolBox<CSignalToolBox>(kSignalsToolBox).GetList(); }, true},
        {"Signals filter", [&] { return &ToolBox<CSignalToolBox>(kSignalsToolBox).GetFilterEdit(); }, true},
        {"Flags list", [&] { return &ToolBox<CFlagToolBox>(kFlagsToolBox).GetList(); }, true},
        {"Properties grid", [&] { return &ToolBox<CPropertyToolBox>(kPropertiesToolBox).GetGrid(); }, true},
        {"Measure", [&] { return &ToolBox<CMeasureToolBox>(kMeasureToolBox); }, false},
        {"Video signal list", [&] { return &ToolBox<CVideoToolBox>(kVideoToolBox).GetSignalList(); }, true},
        {"Video", [&] { return &ToolBox<CVideoToolBox>(kVideoToolBox); }, false},
        {"graph", [&] { return view.GetVisWnd(0); }, false},
        {"table",
         [&] {
             view.OnCmdMsg(CKelvoraView::CmdShowTable, nullptr);
             return view.GetVisWnd(1);
         },
         false},
        {"Measure, floating",
         [&] {
             main.FloatPane(kMeasureToolBox, POINT{300, 300});
             return &ToolBox<CMeasureToolBox>(kMeasureToolBox);
         },
         false},
    };
    // Every command the keys send passes here first on its way through the
    // frame; it goes no further, so that none of them runs.
    std::vector<UINT> arrived;
    const auto signalsCommands = main.m_hooks.signalsCmdMsg;
    main.m_hooks.signalsCmdMsg = [&](UINT id, plat::CommandState* state) {
        if (state == nullptr)
            arrived.push_back(id);
        return state == nullptr;
    };
    plat::SetForegroundWindow(main);
    plat::PumpMessages();

    for (const FocusWindow& focus : windows) {
        plat::Wnd* window = focus.window();
        ASSERT_NE(window, nullptr) << focus.name;
        std::ostringstream wrong;
        for (const Accelerator& key : kAccelerators) {
            window->SetFocus();
            ASSERT_TRUE(app_test::PumpUntil([&] { return plat::Wnd::GetFocus() == window; })) << focus.name;
            arrived.clear();
            plat::SimulateKey(*window, key.key, key.text, key.modifiers);
            plat::PumpMessages();
            const bool expected = key.kind == KeyKind::Command || !focus.keepsKeys;
            const bool came = arrived == std::vector<UINT>{key.command};
            if (came != expected)
                wrong << " " << key.name << (expected ? " did not arrive;" : " arrived;");
        }
        EXPECT_EQ(wrong.str(), "") << "focus in the " << focus.name;
    }
    // What the filter kept it took: every typed character is in its text.
    const size_t typed = std::count_if(std::begin(kAccelerators), std::end(kAccelerators),
                                       [](const Accelerator& key) { return key.kind == KeyKind::Typed; });
    EXPECT_EQ(ToolBox<CSignalToolBox>(kSignalsToolBox).GetFilterEdit().GetEditText().size(), typed);
    main.m_hooks.signalsCmdMsg = signalsCommands;
}
