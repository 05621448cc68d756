/*
 * The main window. It owns the tool boxes in an array indexed from kToolBoxFirstId, puts the
 * Properties, Signals, Measure, Video, Flags and Description boxes into their slots, and wires
 * them to the rest of the program through m_hooks callbacks. OnCreate builds the two tool bars,
 * the dock panes and the accelerators, and a 200 ms timer then drives the title and control-bar
 * updates. Worker threads post heap-allocated commands under a registered message, which
 * WindowProc runs and deletes. Other messages refresh the views of an open document, reload
 * colours, open a file sent through WM_COPYDATA or hand control to the user.
 */
#include "kelvora-app/shell/CMainFrame.h"

#include "core/CKelvoraCommand.h"
#include "core/MessageTarget.h"
#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CDocument.h"
#include "kelvora-app/document/CView.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMDIClientWnd.h"
#include "kelvora-app/shell/CopyDataPayload.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/toolboxes/CPropertyToolBox.h"
#include "kelvora-app/toolboxes/flags/CDescriptionToolBox.h"
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"
#include "kelvora-app/toolboxes/measure/CMeasureToolBox.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "kelvora-app/toolboxes/video/CVideoToolBox.h"
#include "kelvora-app/views/CKelvoraVisWnd.h"
#include "kelvora-app/views/UiSettings.h"
#include "platform/InstanceChannel.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"

#include <algorithm>

namespace {

// Set by the constructor and returned by GetMainFrame; the destructor clears it only if it still
// points at that frame.
CMainFrame* g_mainFrame = nullptr;
// The letters that open Properties, Flags, Measure and Video, in that order; SetToolBoxHotKeys can
// replace them.
std::array<UINT, 4> g_hotKeys{'P', 'F', 'M', 'V'};

// Caption string ids of the tool boxes 3000-3005.
constexpr UINT kToolBoxCaptions[kToolBoxCount] = {137, 139, 138, 140, 141, 490};
// The control bars' idle update runs on this timer.
constexpr UINT kIdleTimer = 1;
constexpr UINT kIdleTimerMs = 200;

// The frame's keys; commands whose menu entries start-up removed still arrive.
const std::pair<const wchar_t*, UINT> kAccelerators[] = {
    {L"Ctrl+F", 32855}, {L"F3", 32853},      {L"Shift+F3", 32858}, {L"B", 32879},        {L"T", 32878},
    {L"Ctrl+E", 32864}, {L"Ctrl+I", 32806},  {L"Ctrl+N", 57600},   {L"Ctrl+O", 57601},   {L"Ctrl+P", 57607},
    {L"F5", 32801},     {L"End", 32809},     {L"Home", 32808},     {L"F1", 32871},       {L"Z", 32798},
    {L"Ctrl+G", 32781}, {L"Ctrl+T", 32782},  {L"D", 32869},        {L"S", 32868},        {L"Shift+S", 32895},
    {L"A", 32800},      {L"C", 32803},       {L"+", 32779},        {L"-", 32780},        {L"F11", 32904},
    {L"Shift+F11", 32905}, {L"Shift+A", 32778},
};

UINT ThreadCommandMessage()
{
    // Registered on first use and kept, so every call returns the same message id.
    static const UINT message = RegisterWindowMessage(L"THREAD_COMMAND");
    return message;
}

UINT ExternalUpdateMessage()
{
    static const UINT message = RegisterWindowMessage(L"ExternalUpdateAllViews");
    return message;
}

// The document windows hand themselves over to the Properties tool box as
// CKelvoraVisWnd; the box keeps the window, the views compare the handle. The
// Signals tool box hands itself over as its window.
plat::Wnd* PropertiesOwnerWindow(const void* owner, CSignalToolBox* signalsBox)
{
    // The Signals box is matched by its plat::Wnd address, the form in which it hands itself over;
    // any other non-null owner is taken to be a CKelvoraVisWnd.
    if (owner != nullptr && owner == static_cast<const void*>(static_cast<const plat::Wnd*>(signalsBox)))
        return signalsBox;
    return owner != nullptr ? const_cast<CKelvoraVisWnd*>(static_cast<const CKelvoraVisWnd*>(owner)) : nullptr;
}

const void* PropertiesOwnerHandle(plat::Wnd* owner)
{
    // The reverse mapping: a document window comes back as its CKelvoraVisWnd address so that it
    // compares equal to what the views passed in, and any other owner comes back as its plat::Wnd
    // address.
    if (auto* window = dynamic_cast<CKelvoraVisWnd*>(owner))
        return static_cast<const void*>(window);
    return owner;
}

} // namespace

CMainFrame* GetMainFrame() { return g_mainFrame; }

CMainFrame::CMainFrame(CKelvoraApp& app) : m_app(app)
{
    // Every slot first gets a plain CToolBox so that none is null, and the specialised boxes then
    // take their slots. The raw pointers captured by the hooks point into boxes the array keeps
    // owning.
    for (auto& toolBox : m_toolBoxes)
        toolBox = std::make_unique<CToolBox>();
    auto properties = std::make_unique<CPropertyToolBox>();
    CPropertyToolBox* box = properties.get();
    m_toolBoxes[kPropertiesToolBox - kToolBoxFirstId] = std::move(properties);
    auto signalsBox = std::make_unique<CSignalToolBox>();
    CSignalToolBox* signals = signalsBox.get();
    m_toolBoxes[kSignalsToolBox - kToolBoxFirstId] = std::move(signalsBox);
    m_hooks.propertiesOwner = [box] { return PropertiesOwnerHandle(box->GetOwner()); };
    // The object list is copied into a new vector that the Properties box takes over.
    m_hooks.setPropertyObjects = [box, signals](const void* owner, const std::vector<CSignal*>& objects) {
        box->SetObjects(PropertiesOwnerWindow(owner, signals), std::make_unique<std::vector<CSignal*>>(objects));
    };
    m_hooks.syncSignals = [signals](bool noDocument, bool resetFilter) { signals->Sync(noDocument, resetFilter); };
    m_hooks.signalsCmdMsg = [signals](UINT id, plat::CommandState* state) {
        // The Signals box gets a command only once its window exists and it claims that id.
        return signals->IsCreated() && signals->WantsCommand(id) && signals->OnCmdMsg(id, state);
    };
    m_hooks.showSignalSelection = [signals](CKelvoraDoc& document) { signals->ShowDocumentSelection(&document); };
    m_hooks.propertiesCmdMsg = [box](UINT id, plat::CommandState* state) { return box->OnCmdMsg(id, state); };
    auto measure = std::make_unique<CMeasureToolBox>();
    CMeasureToolBox* measureBox = measure.get();
    m_toolBoxes[kMeasureToolBox - kToolBoxFirstId] = std::move(measure);
    m_hooks.popUpMeasure = [measureBox](POINT screen) { measureBox->PopUpAt(screen.x, screen.y); };
    auto video = std::make_unique<CVideoToolBox>();
    CVideoToolBox* videoBox = video.get();
    m_toolBoxes[kVideoToolBox - kToolBoxFirstId] = std::move(video);
    m_hooks.syncVideo = [videoBox](bool noDocument) { videoBox->Sync(noDocument); };
    InstallFlagBoxes();
    // Published only after every box and hook is in place.
    g_mainFrame = this;
    SetToolBoxHost(this);
}

void CMainFrame::InstallFlagBoxes()
{
    auto flagsBox = std::make_unique<CFlagToolBox>();
    CFlagToolBox* flags = flagsBox.get();
    m_toolBoxes[kFlagsToolBox - kToolBoxFirstId] = std::move(flagsBox);
    auto descriptionBox = std::make_unique<CDescriptionToolBox>();
    CDescriptionToolBox* description = descriptionBox.get();
    m_toolBoxes[kDescriptionToolBox - kToolBoxFirstId] = std::move(descriptionBox);
    // The Flags box keeps this pointer; both boxes are owned by the frame's array.
    flags->SetDescriptionEditor(description);
    m_hooks.refreshFlags = [flags](bool noDocument) {
        if (flags->IsCreated())
            flags->Refresh(noDocument);
    };
    m_hooks.updateDescriptionEditor = [flags] { flags->UpdateDescriptionEditor(); };
    // Shows the Flags pane, refreshes its list as if a document is open, then selects the flag.
    m_hooks.showInFlagList = [this, flags](CFlag* flag) {
        ShowToolBox(kFlagsToolBox);
        flags->Refresh(false);
        flags->ShowEntry(flag);
    };
    m_hooks.editFlagDescription = [description](CFlag* flag, POINT screen) {
        description->SetEntry(flag);
        description->PopUpAt(screen.x, screen.y);
    };
    m_hooks.forgetFlagDescription = [description](const CFlag* flag) { description->ForgetFlag(flag); };
}

CMainFrame::~CMainFrame()
{
    // The window is destroyed while the members still exist, so the tool boxes are torn down
    // through OnDestroy; the global pointers are then cleared only if they still refer to this
    // frame.
    DestroyWindow();
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
    if (GetToolBoxHost() == this)
        SetToolBoxHost(nullptr);
}

int CMainFrame::OnCreate()
{
    // Magenta is the pictures' transparent colour.
    const bool large = GetLargeIcons() != 0;
    m_zoomToolBar.Create(*this, kZoomToolBarId, plat::LoadString(133));
    // The item resource stays the same, and only the bitmap switches for large icons; returning -1
    // reports the creation as failed.
    if (!m_zoomToolBar.LoadToolBar(145, large ? 287 : 145, 0xFF00FF))
        return -1;
    m_markMeasureToolBar.Create(*this, kMarkMeasureToolBarId, plat::LoadString(136));
    if (!m_markMeasureToolBar.LoadToolBar(444, large ? 443 : 444, 0xFF00FF))
        return -1;
    SetMdiBackground(CMDIClientWnd::GetBackgroundColor());
    SetStatusPanes({L"CAP", L"NUM", L"SCRL"});
    // Creation order: Flags, Measure, Properties, Flag Description, then Video and Signals.
    for (UINT id : {3000u, 3001u, 3002u, 3003u, 3004u, 3005u}) {
        CToolBox& toolBox = *m_toolBoxes[id - kToolBoxFirstId];
        std::wstring caption = plat::LoadString(kToolBoxCaptions[id - kToolBoxFirstId]);
        // Each box is created, docked and given its caption in turn, and any failure fails the
        // whole creation.
        if (!toolBox.Create(caption, this, id, 0x50002800))
            return -1;
        toolBox.SetBarStyle(toolBox.GetBarStyle() | 0x34);
        toolBox.SetToolBoxStyle(toolBox.GetToolBoxStyle() | kToolBoxSizingEdges);
        toolBox.EnableDocking(0xF000);
        if (!AddDockPane(&toolBox, id, caption))
            return -1;
        // The caption and the floating frame call back into the box, which is why WindowProc
        // detaches both on WM_DESTROY.
        SetPaneCaption(id, &toolBox);
        SetPaneFrameObserver(id, &toolBox.GetFloatingFrame());
    }
    // Any accelerator that cannot be added fails the creation.
    for (const auto& [keys, command] : kAccelerators)
        if (!AddAccelerator(keys, command))
            return -1;
    DockToolBar(kZoomToolBarId);
    // The mark-and-measure bar is docked next to the zoom bar.
    DockToolBar(kMarkMeasureToolBarId, kZoomToolBarId);
    m_appTitle = plat::LoadString(101);
    SetWindowText(m_appTitle);
    SetTimer(kIdleTimer, kIdleTimerMs);
    return 0;
}

void CMainFrame::OnTimer(UINT id)
{
    // Timers other than the idle timer go to the base class.
    if (id != kIdleTimer)
        return plat::MainFrameWnd::OnTimer(id);
    // The idle turn of the title and the control bars.
    OnUpdateFrameTitle();
    UpdateToolBarStates();
    for (auto& toolBox : m_toolBoxes)
        toolBox->OnIdleUpdate();
}

void CMainFrame::OnUpdateFrameTitle()
{
    std::wstring title = m_appTitle;
    if (CDocument* document = m_app.GetActiveDocument(); document != nullptr && !document->GetTitle().empty())
        title += L" - " + document->GetTitle();
    // The text is set only when it differs, since this runs every 200 ms. A document titled "x"
    // gives the application title followed by " - x".
    if (GetWindowText() != title)
        SetWindowText(title);
}

void CMainFrame::OnDestroy()
{
    for (auto& toolBox : m_toolBoxes)
        toolBox->DestroyWindow();
    plat::MainFrameWnd::OnDestroy();
}

CToolBox* CMainFrame::GetToolBox(UINT id)
{
    // Ids outside kToolBoxFirstId up to kToolBoxFirstId + kToolBoxCount - 1 give null.
    if (id < kToolBoxFirstId || id >= kToolBoxFirstId + kToolBoxCount)
        return nullptr;
    return m_toolBoxes[id - kToolBoxFirstId].get();
}

plat::Wnd* CMainFrame::GetActiveDocumentWindow()
{
    return dynamic_cast<plat::Wnd*>(m_app.GetActiveChildFrame());
}

std::vector<CToolBox*> CMainFrame::GetAllToolBoxes()
{
    std::vector<CToolBox*> toolBoxes;
    for (auto& toolBox : m_toolBoxes)
        toolBoxes.push_back(toolBox.get());
    return toolBoxes;
}

void CMainFrame::UpdateToolBoxes(unsigned kind, const void* sender, bool noDocument)
{
    unsigned senderId = 0;
    // The sender's control id, or 0 when the sender is not one of the tool boxes.
    for (auto& toolBox : m_toolBoxes)
        if (toolBox.get() == sender)
            senderId = toolBox->GetDlgCtrlID();
    ToolBoxVisibility visible;
    visible.measure = IsPaneVisible(kMeasureToolBox);
    visible.video = IsPaneVisible(kVideoToolBox);
    visible.signals = IsPaneVisible(kSignalsToolBox);
    for (ToolBoxAction action : PlanToolBoxUpdate(kind, senderId, visible)) {
        switch (action) {
        case ToolBoxAction::RefreshFlags:
            if (m_hooks.refreshFlags)
                m_hooks.refreshFlags(noDocument);
            break;
        case ToolBoxAction::UpdateDescriptionEditor:
            if (m_hooks.updateDescriptionEditor)
                m_hooks.updateDescriptionEditor();
            break;
        case ToolBoxAction::RepaintMeasure:
            // GetToolBox cannot return null for this id, since it lies in the array's range.
            GetToolBox(kMeasureToolBox)->Invalidate(true);
            break;
        case ToolBoxAction::SyncVideo:
            if (m_hooks.syncVideo)
                m_hooks.syncVideo(noDocument);
            break;
        case ToolBoxAction::SyncSignals:
            if (m_hooks.syncSignals)
                m_hooks.syncSignals(noDocument, true);
            break;
        }
    }
}

void CMainFrame::ShowToolBox(UINT id)
{
    CToolBox* toolBox = GetToolBox(id);
    if (toolBox == nullptr)
        return;
    if (!IsPaneVisible(id)) {
        toolBox->MarkJustShown();
        // It keeps its length; its neighbours in the row absorb the change.
        const SIZE horizontal = toolBox->m_horzSize;
        const SIZE vertical = toolBox->m_vertSize;
        ShowPane(id, true);
        switch (GetPaneSide(id)) {
        case plat::DockSide::Top:
        case plat::DockSide::Bottom: ResizePanes({id}, {int(horizontal.cx)}, true); break;
        case plat::DockSide::Left:
        case plat::DockSide::Right: ResizePanes({id}, {int(vertical.cy)}, false); break;
        default: break;
        }
    } else if (toolBox->IsMinimized()) {
        toolBox->Restore();
    }
    toolBox->SetFocus();
}

bool CMainFrame::HandleToolBoxHotKey(bool shiftDown, bool ctrlDown, UINT key)
{
    // With Shift or Ctrl held the key is not consumed, and false lets the caller's other handling
    // take it.
    if (shiftDown || ctrlDown)
        return false;
    if (key == g_hotKeys[0])
        ShowToolBox(kPropertiesToolBox);
    else if (key == g_hotKeys[1])
        ShowToolBox(kFlagsToolBox);
    else if (key == g_hotKeys[2])
        ShowToolBox(kMeasureToolBox);
    else if (key == g_hotKeys[3]) {
        ShowToolBox(kVideoToolBox);
        // The Video box is synced only if showing it left the pane visible.
        if (IsPaneVisible(kVideoToolBox) && m_hooks.syncVideo)
            m_hooks.syncVideo(false);
    } else
        return false;
    return true;
}

void CMainFrame::OnMdiClientKeyDown(UINT virtualKey) { CMDIClientWnd::OnKeyDown(*this, virtualKey); }

void CMainFrame::SetToolBoxHotKeys(const std::wstring& text)
{
    for (size_t i = 0; i < g_hotKeys.size(); ++i) {
        // The i-th comma-separated part with its leading blanks removed.
        size_t start = 0;
        // For example, with "Q, W", part 0 starts at 0 and gives 'Q', and part 1 starts after the
        // comma, skips the blank and gives 'W'. Parts 2 and 3 find no further comma, reach npos
        // and keep their keys. An empty part such as ",," keeps its key too, and only the first
        // character of a part is used.
        for (size_t k = 0; k < i && start != std::wstring::npos; ++k) {
            start = text.find(L',', start);
            if (start != std::wstring::npos)
                ++start;
        }
        if (start == std::wstring::npos)
            continue;
        start = text.find_first_not_of(L' ', start);
        if (start != std::wstring::npos && text[start] != L',')
            g_hotKeys[i] = UINT(text[start]);
    }
}

void CMainFrame::SetTaskbarProgress(const void* owner, int percent)
{
    // Only the owner that started the progress may change it; a percent of 0 or less releases
    // ownership so that another owner can start.
    if (m_progressOwner != nullptr && owner != m_progressOwner)
        return;
    // There is no taskbar button to show the value on.
    m_progressOwner = percent > 0 ? owner : nullptr;
}

bool CMainFrame::OnMouseWheel(UINT flags, short delta, POINT point)
{
    // A turn that reaches the frame unhandled (over its bars, a tool box or
    // the MDI background) goes on to the active view, unless it came up from
    // there: the view had it already.
    CDocFrame* child = m_app.GetActiveChildFrame();
    // The message is rebuilt with the flags in the low word and the delta in the high word of
    // wParam, and the point's x and y packed into 16 bits each of lParam. A non-zero reply means
    // the view used the turn.
    if (auto* view = dynamic_cast<plat::Wnd*>(child != nullptr ? child->GetActiveView() : nullptr);
        view != nullptr && !view->HasPassedOnWheel() &&
        view->SendMessage(WM_MOUSEWHEEL, WPARAM(flags) | (WPARAM(std::uint16_t(delta)) << 16),
                          LPARAM((point.x & 0xFFFF) | ((point.y & 0xFFFF) << 16))) != 0)
        return true;
    return plat::MainFrameWnd::OnMouseWheel(flags, delta, point);
}

void CMainFrame::DrainThreadCommands(bool run)
{
    // Saved and restored so that a nested call leaves the mode as it found it; while the mode is
    // on, WindowProc deletes each delivered command without running it.
    const bool discarding = m_discardCommands;
    m_discardCommands = !run;
    DeliverPostedMessages();
    m_discardCommands = discarding;
}

void CMainFrame::OnCopyData(std::uintptr_t dataWord, const void* data, DWORD size)
{
    // An open-file request is followed by the same handover as a take-control request; any other
    // code is ignored.
    if (dataWord == kCopyDataOpenFile) {
        std::wstring path;
        if (ParseCopyDataPath(data, size, path))
            m_app.OpenDocumentFile(path);
    } else if (dataWord != kCopyDataTakeControl) {
        return;
    }
    // Only the first request that arrives while the user is not in control shows and repaints the
    // frame.
    if (!CKelvoraApp::IsUserInControl()) {
        CKelvoraApp::SetUserInControl(true);
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
}

void CMainFrame::OnExternalUpdateAllViews(CDocument* document, LPARAM hint)
{
    // Only a document that is still open is told.
    if (document == nullptr || m_app.GetDocTemplate() == nullptr)
        return;
    // The pointer came through a posted message, so it is used only after it is found among the
    // template's open documents.
    std::vector<CDocument*> open = m_app.GetDocTemplate()->GetDocuments();
    if (std::find(open.begin(), open.end(), document) == open.end())
        return;
    document->UpdateAllViews(nullptr, hint, nullptr);
    // Only hints 0 and 2 also resync the visible Signals and Video boxes.
    if (hint != 0 && hint != 2)
        return;
    if (IsPaneVisible(kSignalsToolBox) && m_hooks.syncSignals)
        m_hooks.syncSignals(false, true);
    if (IsPaneVisible(kVideoToolBox) && m_hooks.syncVideo)
        m_hooks.syncVideo(false);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == ThreadCommandMessage()) {
        // wParam carries a heap-allocated command, which is deleted here whether it ran or was
        // discarded; a null pointer is ignored.
        auto* command = reinterpret_cast<CKelvoraCommand*>(wParam);
        if (command != nullptr) {
            if (!m_discardCommands)
                command->Execute();
            delete command;
        }
        return 0;
    }
    if (message == ExternalUpdateMessage()) {
        OnExternalUpdateAllViews(reinterpret_cast<CDocument*>(wParam), lParam);
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        // OnClose handles WM_CLOSE completely, and the message never reaches the base class.
        OnClose();
        return 0;
    case WM_DESTROY:
        // Commands still waiting would be lost with the window: they are deleted unrun.
        DrainThreadCommands(false);
        // Captions and floating frames call back into the tool boxes; they go first.
        for (auto& toolBox : m_toolBoxes) {
            SetPaneCaption(toolBox->GetDlgCtrlID(), nullptr);
            SetPaneFrameObserver(toolBox->GetDlgCtrlID(), nullptr);
        }
        // The base class then handles WM_DESTROY as usual.
        break;
    case WM_SYSCOLORCHANGE:
        m_zoomToolBar.OnSysColorChange();
        m_markMeasureToolBar.OnSysColorChange();
        SetMdiBackground(CMDIClientWnd::GetBackgroundColor());
        break;
    case WM_COPYDATA:
        // The base class still sees WM_COPYDATA after it is handled here.
        if (const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam))
            OnCopyData(data->dwData, data->lpData, data->cbData);
        break;
    default:
        break;
    }
    return plat::MainFrameWnd::WindowProc(message, wParam, lParam);
}
