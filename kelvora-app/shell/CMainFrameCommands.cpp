// Command routing of the main frame and the commands it handles itself.

#include "kelvora-app/shell/CMainFrame.h"

#include "signals/CPluginDialog.h"
#include "ui/DCTextExtent.h"
#include "kelvora-app/document/CDocTemplate.h"
#include "kelvora-app/document/CDocument.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "exchange/CDynamicMenusManager.h"
#include "exchange/CImportManager.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/importui/CImportDlg.h"
#include "kelvora-app/shell/ToolBoxStates.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Resources.h"

namespace {

// Show/hide commands of the tool boxes 3000-3005.
constexpr UINT kToolBoxCommands[kToolBoxCount] = {32783, 32785, 32787, 32799, 32873, 32786};

// Command ids the frame handles itself. kCmdStatusBar has the same value as kStatusBarId, and each
// bar toggle reads the bar's current visibility instead of keeping a flag of its own.
constexpr UINT kCmdZoomBar = 32777;
constexpr UINT kCmdMarkMeasureBar = 32893;
constexpr UINT kCmdMinimizeAll = 32904;
constexpr UINT kCmdRestoreAll = 32905;
constexpr UINT kCmdResetLayout = 32784;
constexpr UINT kCmdImport = 32806;
constexpr UINT kCmdStatusBar = 59393;
constexpr UINT kCmdFindNext = 32853;
constexpr UINT kCmdFindPrevious = 32858;
constexpr UINT kCmdStandardBar = 59392;
constexpr UINT kCmdFindBar = 32857;
constexpr UINT kCmdDataSourcesBar = 32817;
constexpr UINT kCmdFirstSteps = 32871;
constexpr UINT kCmdNewWindow = 57648;
constexpr UINT kCmdCascade = 57650;
constexpr UINT kCmdTileHorizontally = 57651;
constexpr UINT kCmdTileVertically = 57652;
constexpr UINT kCmdArrangeIcons = 57649;
// Removed from the menus at start; reached only where it is still routed.
constexpr UINT kCmdPlugins = 32872;

} // namespace

bool CMainFrame::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    // A value committed in the Properties tool box's grid: the active
    // document's views show it.
    constexpr WPARAM kPropertyGridId = 3351;
    constexpr UINT kValueCommitted = 0xF000;
    // Anything but a committed value from the grid goes to the base class. A null header is passed
    // on before its code is read.
    if (header == nullptr || id != kPropertyGridId || header->code != kValueCommitted)
        return plat::MainFrameWnd::OnNotify(id, header, result);
    // With no active document the notification is still consumed and nothing is redrawn.
    if (CDocument* document = m_app.GetActiveDocument())
        document->UpdateAllViews(nullptr, 0, nullptr);
    *result = 0;
    return true;
}

bool CMainFrame::OnCommand(WPARAM wParam, LPARAM)
{
    // Only the low word of wParam carries the command id. The high word, the notification code, is
    // dropped, so menu, accelerator and control sources all route the same way.
    return RouteCommand(UINT(wParam & 0xFFFF), nullptr);
}

void CMainFrame::UpdateCommandUI(UINT id, plat::CommandState& state)
{
    // A command nobody handles now cannot be chosen.
    if (!RouteCommand(id, &state))
        state.enabled = false;
}

// The first target that returns true wins. The same chain serves running a command (state null)
// and updating its UI, so whoever would run a command also decides its checked and enabled state.
bool CMainFrame::RouteCommand(UINT id, plat::CommandState* state)
{
    if (m_hooks.signalsCmdMsg && m_hooks.signalsCmdMsg(id, state))
        return true;
    // The Properties box is asked only while its pane is visible, so a hidden box never takes a
    // command.
    if (m_hooks.propertiesCmdMsg && IsPaneVisible(kPropertiesToolBox) && m_hooks.propertiesCmdMsg(id, state))
        return true;
    // Then the document window, the frame and the application.
    if (CDocFrame* child = m_app.GetActiveChildFrame())
        if (auto* target = dynamic_cast<CCmdTarget*>(child); target != nullptr && target->OnCmdMsg(id, state))
            return true;
    // Reached only after the document window declined, so a child frame can override any command
    // the frame handles below.
    if (OnFrameCommand(id, state))
        return true;
    return m_app.OnCmdMsg(id, state);
}

bool CMainFrame::OnFrameCommand(UINT id, plat::CommandState* state)
{
    // The commands map by position: kToolBoxCommands[i] toggles the box with id 3000 + i. For
    // example, 32787 at index 2 toggles box 3002.
    for (size_t i = 0; i < kToolBoxCount; ++i) {
        if (id != kToolBoxCommands[i])
            continue;
        UINT toolBoxId = UINT(kToolBoxFirstId + i);
        if (state != nullptr) {
            state->checked = IsPaneVisible(toolBoxId);
            return true;
        }
        // A visible pane hides. A hidden pane shows and is then brought up to date with the active
        // document.
        bool show = !IsPaneVisible(toolBoxId);
        ShowPane(toolBoxId, show);
        if (show)
            ShowActiveDocumentIn(toolBoxId);
        return true;
    }
    switch (id) {
    case kCmdZoomBar:
    case kCmdMarkMeasureBar: {
        UINT bar = id == kCmdZoomBar ? kZoomToolBarId : kMarkMeasureToolBarId;
        if (state != nullptr)
            state->checked = IsToolBarVisible(bar);
        else
            ShowToolBar(bar, !IsToolBarVisible(bar));
        return true;
    }
    case kCmdStatusBar:
        if (state != nullptr)
            state->checked = IsStatusBarVisible();
        else
            ShowStatusBar(!IsStatusBarVisible());
        return true;
    case kCmdMinimizeAll:
    case kCmdRestoreAll:
        // Enabled only while some docked box is visible. When run, the list is collected again, so
        // it matches the moment of the command.
        if (state != nullptr)
            state->enabled = !CollectVisibleToolBoxes().empty();
        else
            SetAllToolBoxesMinimized(CollectVisibleToolBoxes(), id == kCmdMinimizeAll);
        return true;
    case kCmdResetLayout:
        if (state == nullptr)
            ResetToolBoxLayout();
        return true;
    case kCmdImport:
        // Enabled while an import filter is registered.
        if (state != nullptr)
            state->enabled = !GetImportManager().GetDlls().empty();
        else
            OnFileImport();
        return true;
    case kCmdFindNext:
    case kCmdFindPrevious:
        if (state != nullptr)
            state->checked = false;
        return true;
    // Returning true stops routing here, so these ids never reach the application and
    // UpdateCommandUI does not disable them.
    case kCmdStandardBar:
    case kCmdFindBar:
    case kCmdDataSourcesBar:
        return true;
    case kCmdFirstSteps:
        // F1 still sends it, but no help documents come with the program:
        // the key does nothing rather than report a missing help viewer.
        return true;
    case kCmdNewWindow:
        // Enabled with any active document; OnWindowNew additionally needs an active child frame
        // and a template.
        if (state != nullptr)
            state->enabled = m_app.GetActiveDocument() != nullptr;
        else
            OnWindowNew();
        return true;
    case kCmdCascade:
    case kCmdTileHorizontally:
    case kCmdTileVertically:
    case kCmdArrangeIcons:
        // Enabled only while document windows exist. The horizontal tile passes true and the
        // vertical tile passes false.
        if (state != nullptr)
            state->enabled = !GetMdiChildren().empty();
        else if (id == kCmdCascade)
            CascadeMdiChildren();
        else if (id == kCmdArrangeIcons)
            ArrangeMdiIcons();
        else
            TileMdiChildren(id == kCmdTileHorizontally);
        return true;
    case kCmdPlugins:
        if (state == nullptr) {
            CPluginDialog dialog(this);
            dialog.DoModal();
        }
        return true;
    default:
        return false;
    }
}

void CMainFrame::ShowActiveDocumentIn(UINT toolBoxId)
{
    // Each box has its own hook, called with a document present. Signals keeps its selection, and
    // boxes without a hook here get no refresh.
    if (toolBoxId == kFlagsToolBox && m_hooks.refreshFlags)
        m_hooks.refreshFlags(false);
    if (toolBoxId == kSignalsToolBox && m_hooks.syncSignals)
        m_hooks.syncSignals(false, true);
    if (toolBoxId == kVideoToolBox && m_hooks.syncVideo)
        m_hooks.syncVideo(false);
}

void CMainFrame::OnToolBoxRestored(UINT id)
{
    ShowActiveDocumentIn(id);
}

std::wstring CMainFrame::GetMessageString(UINT id)
{
    constexpr UINT kRecentFirst = 57616;
    constexpr UINT kRecentLast = 57631;
    // Sixteen recent-file ids. The entry index is id - 57616, so 57618 asks for entry 2.
    if (id >= kRecentFirst && id <= kRecentLast) {
        std::wstring path = m_app.GetRecentFile(id - kRecentFirst);
        // An empty entry falls through to the ordinary prompt lookup.
        if (!path.empty()) {
            const RECT bar = GetStatusBarRect();
            // A 1×1 bitmap only supplies a device context to measure text with.
            plat::Bitmap measure;
            measure.Create(1, 1);
            plat::DC dc(measure);
            // The width is the status bar's width minus ten times its height. For example, an
            // 800×20 bar leaves 800 - 200 = 600 pixels for the path.
            CompactPathToWidth(path, dc, (bar.right - bar.left) - 10 * (bar.bottom - bar.top), true, false);
            return path;
        }
    }
    std::wstring prompt;
    // Dynamic menu entries take precedence over the string table.
    if (GetDynamicMenusManager().GetMessageString(id, prompt))
        return prompt;
    prompt = plat::LoadString(id);
    // Without a new line, find returns npos and the whole string is kept.
    return prompt.substr(0, prompt.find(L'\n'));
}

void CMainFrame::OnWindowNew()
{
    CDocFrame* active = m_app.GetActiveChildFrame();
    CDocument* document = active != nullptr ? active->GetDocument() : nullptr;
    // Nothing happens without an active child frame, a document or a template. The active frame is
    // passed to the template along with the document.
    if (document != nullptr && document->GetDocTemplate() != nullptr)
        document->GetDocTemplate()->CreateNewFrame(document, active);
}

void CMainFrame::OnFileImport()
{
    CKelvoraApp* app = GetKelvoraApp();
    // A null application, or an active document that is not a CKelvoraDoc, gives the dialog a null
    // document.
    auto* document = app != nullptr ? dynamic_cast<CKelvoraDoc*>(app->GetActiveDocument()) : nullptr;
    CImportDlg dialog(document, this, GetImportManager());
    dialog.DoModal();
    // The tool boxes are told of a change with no sender once the dialog closes, whether or not
    // anything was imported.
    UpdateToolBoxes(3000, nullptr, false);
}
