#pragma once
// The program's main window: menus, the Zoom and Mark and Measure tool
// bars, the status bar and the six tool boxes around the document windows.
// It keeps their layout and its placement in the profile, receives the
// messages other threads and other instances send, routes commands to the
// tool boxes, the active document window and the application, and is the one
// place that tells the tool boxes of a change.

#include "kelvora-app/document/CCmdTarget.h"
#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/toolboxes/IToolBoxHost.h"
#include "kelvora-app/shell/CKelvoraToolBar.h"
#include "kelvora-app/shell/ToolBoxCascade.h"
#include "platform/MainFrameWnd.h"

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDocument;
class CFlag;
class CKelvoraDoc;
class CSignal;
class CKelvoraApp;
struct SavedBarState;

// Control ids of the frame's bars.
constexpr UINT kStatusBarId = 59393;
constexpr UINT kZoomToolBarId = 145;
constexpr UINT kMarkMeasureToolBarId = 444;
constexpr UINT kToolBoxFirstId = 3000;
constexpr size_t kToolBoxCount = 6;

// What the tool boxes' own classes do when told of a change. Unset entries
// do nothing.
struct ToolBoxHooks {
    std::function<void(bool noDocument)> refreshFlags;
    std::function<void()> updateDescriptionEditor;
    std::function<void(bool noDocument)> syncVideo;
    std::function<void(bool noDocument, bool keepSelection)> syncSignals;
    // The Signals tool box: a view changed a document's selection.
    std::function<void(CKelvoraDoc& document)> showSignalSelection;
    // Command routing into the tool boxes (state null: run the command);
    // true when handled. The Signals tool box handles what it claims (its
    // list has the focus, or the command is one of its own); the Properties
    // tool box is asked while it is visible.
    std::function<bool(UINT id, plat::CommandState* state)> signalsCmdMsg;
    std::function<bool(UINT id, plat::CommandState* state)> propertiesCmdMsg;
    // The Properties tool box: the window whose selection it shows (null:
    // none), and showing the common properties of the signals on behalf of an
    // owner (a null owner with no signals clears the box).
    std::function<const void*()> propertiesOwner;
    std::function<void(const void* owner, const std::vector<CSignal*>& signals)> setPropertyObjects;
    // The flag boxes as the document windows reach them: the Flags tool box
    // selects and shows a flag, the Measure tool box pops up above a screen
    // point, the Flag Description tool box edits a flag there, and forgets a
    // flag that is about to be deleted.
    std::function<void(CFlag* flag)> showInFlagList;
    std::function<void(POINT screen)> popUpMeasure;
    std::function<void(CFlag* flag, POINT screen)> editFlagDescription;
    std::function<void(const CFlag* flag)> forgetFlagDescription;
};

class CMainFrame : public plat::MainFrameWnd, public IToolBoxHost {
public:
    explicit CMainFrame(CKelvoraApp& app);
    ~CMainFrame() override;

    // Creates the window hidden, at the saved placement when there is one.
    bool LoadFrame(const std::wstring& title);
    // How start-up shows the window: as it was when it closed, never minimised.
    int GetStartShowCommand() const { return m_showCommand; }
    // First activation: restores the saved layout or sets the default one.
    void OnActivate(bool active);

    CToolBox* GetToolBox(UINT id) override;
    std::vector<CToolBox*> GetAllToolBoxes();
    void UpdateToolBoxes(unsigned kind, const void* sender, bool noDocument);
    void ShowToolBox(UINT id);
    bool HandleToolBoxHotKey(bool shiftDown, bool ctrlDown, UINT key);
    void ResetToolBoxLayout();
    // File > Import: the import dialog for the active document, if any.
    void OnFileImport();
    // Window > New Window: another window on the active document, made by
    // its template; nothing without an active document window.
    void OnWindowNew();
    // The visible docked tool boxes in dock-bar order (left, top, right, bottom).
    std::vector<CToolBox*> CollectVisibleToolBoxes() override;
    plat::MainFrameWnd& GetToolBoxFrame() override { return *this; }
    plat::Wnd* GetActiveDocumentWindow() override;
    void OnToolBoxRestored(UINT id) override;

    // Taskbar progress: one owner at a time; no taskbar exists here, so only
    // the ownership rules apply and nothing is shown.
    void SetTaskbarProgress(const void* owner, int percent);
    const void* GetProgressOwner() const { return m_progressOwner; }

    // The saved bar arrangement this frame would write now, and its test.
    SavedBarState MakeBarState() const;
    bool IsBarStateValid(const std::wstring& profileName) const;
    bool IsLayoutRestored() const { return m_layoutRestored; }

    // The first letters of the four parts of the hot-key text
    // ("P(roperties), F(laglist), M(easure), V(ideo)").
    static void SetToolBoxHotKeys(const std::wstring& text);

    ToolBoxHooks m_hooks;

    // Recent files: the path, shortened to the status bar; other commands:
    // the prompt of the string table (the text before its first new line).
    std::wstring GetMessageString(UINT id) override;

    // Takes every command waiting for the main window out of its queue and
    // deletes it, running it first when asked.
    void DrainThreadCommands(bool run);

    // The window's title: the application's title, and while a document
    // window is active " - " and that document's title. The idle turn keeps
    // it up to date.
    void OnUpdateFrameTitle();

    // The tool-box letters work while the MDI background has the focus.
    void OnMdiClientKeyDown(UINT virtualKey) override;
    // The boxes of the dragged separator's rows take their sizes as preferred.
    void OnPaneSeparatorPressed(POINT at) override;
    void OnPaneSeparatorDragged(POINT from, POINT to) override;
    void OnPaneDragStarted(UINT id) override;
    void OnPaneDropped(UINT id, bool cancelled) override;

    CKelvoraToolBar& GetZoomToolBar() { return m_zoomToolBar; }
    CKelvoraToolBar& GetMarkMeasureToolBar() { return m_markMeasureToolBar; }

    // Handles the copy-data request of another instance.
    void OnCopyData(std::uintptr_t dataWord, const void* data, DWORD size);

protected:
    int OnCreate() override;
    void OnDestroy() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void UpdateCommandUI(UINT id, plat::CommandState& state) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnTimer(UINT id) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The Flags and Flag Description tool boxes, connected to each other and
    // to the hooks the document windows reach them through.
    void InstallFlagBoxes();
    bool RouteCommand(UINT id, plat::CommandState* state);
    bool OnFrameCommand(UINT id, plat::CommandState* state);
    // A tool box that was hidden or minimised shows the active document.
    void ShowActiveDocumentIn(UINT toolBoxId);
    void OnClose();
    void SaveWindowPlacement();
    void SyncDockBarIds();
    void OnExternalUpdateAllViews(CDocument* document, LPARAM hint);

    CKelvoraApp& m_app;
    std::wstring m_appTitle;
    std::array<std::unique_ptr<CToolBox>, kToolBoxCount> m_toolBoxes;
    // The rows beside the separator being dragged, and which of their
    // dimensions it changes.
    struct SeparatorRow {
        std::vector<UINT> ids;
        bool horizontal = true;
        bool widths = false;
        bool heights = false;
    };
    std::vector<SeparatorRow> m_separatorRows;
    CKelvoraToolBar m_zoomToolBar;
    CKelvoraToolBar m_markMeasureToolBar;
    const void* m_progressOwner = nullptr;
    bool m_layoutRestored = false;
    int m_showCommand = SW_SHOWNORMAL;
    // While draining: commands are deleted without running them.
    bool m_discardCommands = false;
};

CMainFrame* GetMainFrame();
