#pragma once
// The main window of a multi-document program: a top-level window that
// carries a menu bar, tool bars, dockable panes around an MDI area and a
// status bar. Menu and tool-bar commands arrive as WM_COMMAND (wParam = the
// command id) at this window; before a menu opens, UpdateCommandUI is asked
// for the state of each of its commands.

#include "platform/CmdUI.h"
#include "platform/Wnd.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// What the MDI area tells its children. WM_MDIACTIVATE: wParam the handle of
// the child losing the activation, lParam the one gaining it (either null),
// sent to both. WM_NCACTIVATE: wParam true for the child becoming active.
// WM_GETMINMAXINFO: lParam a MINMAXINFO* the child may change; its minimum
// and maximum tracking sizes are applied to the child's frame.
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_MDIACTIVATE = 0x0222;

struct MINMAXINFO {
    POINT ptReserved{};
    // The size of the child when maximised: the MDI area.
    POINT ptMaxSize{};
    POINT ptMaxPosition{};
    POINT ptMinTrackSize{};
    POINT ptMaxTrackSize{};
};

namespace plat {

class Bitmap;
class Menu;
class PaneCaption;
class PaneFrameObserver;
class ToolBarPainter;

enum class DockSide { Top, Left, Right, Bottom, Floating };

struct ToolBarButton {
    UINT id = 0; // 0 is a separator
    std::wstring text;
};

// The state a command's user-interface element is asked to show.
struct CommandState {
    bool enabled = true;
    // The item carries its mark.
    bool checked = false;
    // The item is one of a group of choices: it carries the mark only while
    // it is the chosen one (checked).
    bool radio = false;
};

class MainFrameWnd : public Wnd {
public:
    MainFrameWnd();
    ~MainFrameWnd() override;

    // The frame is created hidden; OnCreate runs with the furniture in place.
    bool CreateFrame(const RECT& rect, const std::wstring& title);
    // The program's main window: the frame created last that still exists,
    // or null.
    static MainFrameWnd* GetMainWindow();

    // Shows a copy of the menu; nullptr removes the menu bar's items. The
    // popup holding the window commands (57648-57663) lists the shown
    // document windows below them whenever it opens: "&1" to "&9", the
    // active one checked, and "&More Windows..." when there are more.
    void SetMenu(const Menu* menu);

    // A key of the frame that sends the command, in portable text form
    // ("Ctrl+O", "Shift+F11", "Home", "+"); false for text that names no key.
    bool AddAccelerator(const std::wstring& keys, UINT command);

    bool AddToolBar(UINT id, const std::wstring& title, const std::vector<ToolBarButton>& buttons);
    // Puts the tool bar at the top, behind the neighbour when one is given.
    void DockToolBar(UINT id, UINT neighbour = 0);
    void ShowToolBar(UINT id, bool show);
    bool IsToolBarVisible(UINT id) const;
    // The buttons' pictures: strips of equal pieces, one per button in order,
    // for the enabled and the disabled look; pixels of the transparent colour
    // are see-through. Each button becomes the picture's size + (7, 7).
    bool SetToolBarImages(UINT id, const Bitmap& normal, const Bitmap& disabled, SIZE image, COLORREF transparent);
    // The bar's background is drawn by the painter (kept by the caller; null
    // gives the bar its own look back).
    void SetToolBarPainter(UINT id, ToolBarPainter* painter);
    // Asks UpdateCommandUI for every button of the visible tool bars.
    void UpdateToolBarStates();
    bool IsToolBarButtonEnabled(UINT id, UINT command) const;
    // In client coordinates; empty while not shown.
    RECT GetToolBarButtonRect(UINT id, UINT command) const;
    RECT GetToolBarRect(UINT id) const;

    // Pane 0 is the message pane; the others show short indicator texts.
    void SetStatusPanes(const std::vector<std::wstring>& indicators);
    void SetStatusText(int pane, const std::wstring& text);
    std::wstring GetStatusText(int pane) const;
    // The status bar in client coordinates; empty while it is hidden.
    RECT GetStatusBarRect() const;
    void ShowStatusBar(bool show);
    bool IsStatusBarVisible() const;

    // The content window becomes the inside of a dockable pane with the
    // title; the pane starts hidden, docked at the left.
    bool AddDockPane(Wnd* content, UINT id, const std::wstring& title);
    void DockPane(UINT id, DockSide side);
    // Docks the pane next to the neighbour, in the neighbour's row.
    void DockPaneBeside(UINT id, UINT neighbour);
    void FloatPane(UINT id, POINT topLeft);
    // A pane hidden with the keyboard focus inside hands it to the active
    // document window.
    void ShowPane(UINT id, bool show);
    bool IsPaneVisible(UINT id) const;
    DockSide GetPaneSide(UINT id) const;
    // Ids of the panes docked at a side, in their order there.
    std::vector<UINT> GetPanesAt(DockSide side) const;
    void SetPaneTitle(UINT id, const std::wstring& title);
    // The pane's caption is drawn and hit-tested by the owner from now on;
    // nullptr gives it the standard caption back.
    void SetPaneCaption(UINT id, PaneCaption* caption);
    // Redraws a pane's caption (its state changed).
    void UpdatePaneCaption(UINT id);
    // Tells the observer (kept by the caller; null removes it) what happens
    // to the pane's frame while the pane floats.
    void SetPaneFrameObserver(UINT id, PaneFrameObserver* observer);

    // The pane's frame in screen coordinates: while floating its window with
    // the title, while docked its place in the dock area.
    RECT GetPaneFrameRect(UINT id) const;
    // The least size the pane can be given (title included).
    void SetPaneMinimumSize(UINT id, SIZE size);

    // Sizes of docked panes across (widths when horizontal) in pixels.
    void ResizePanes(const std::vector<UINT>& ids, const std::vector<int>& sizes, bool horizontal);
    // The least and the largest size of a pane (title included); equal
    // sizes fix it.
    void SetPaneSizeLimits(UINT id, SIZE minimum, SIZE maximum);

    // The rows of the visible panes docked at a side in screen order (top to
    // bottom, left to right), each row in screen order along the side.
    std::vector<std::vector<UINT>> GetPaneRows(DockSide side) const;
    // Docks the listed panes at the side anew in these rows, in screen order;
    // their sizes are the caller's to set afterwards. A control of theirs
    // that has the keyboard focus keeps it.
    void ArrangePaneRows(DockSide side, const std::vector<std::vector<UINT>>& rows);
    // A separator between panes was pressed, and its drag ended (frame
    // client coordinates); at the end the panes have their new sizes.
    virtual void OnPaneSeparatorPressed(POINT at);
    virtual void OnPaneSeparatorDragged(POINT from, POINT to);
    // A drag at a pane's caption began, and it ended: dropped where the pane
    // is now, or cancelled with the arrangement of its start back. Ctrl held
    // at the start or pressed during the drag floats the pane at once.
    virtual void OnPaneDragStarted(UINT id);
    virtual void OnPaneDropped(UINT id, bool cancelled);

    // Opaque bytes of the positions of all panes and tool bars.
    std::vector<BYTE> SaveLayout() const;
    bool RestoreLayout(const std::vector<BYTE>& layout);

    // The child window becomes an MDI child with its own title bar, not yet
    // shown, at the next default place in the area above the icons
    // (MdiArrangement.h); its WM_GETMINMAXINFO answer limits its frame's
    // size. Restored from an icon or from its maximised state, its frame is
    // fitted into the area above the icons again.
    bool AddMdiChild(Wnd* child, const std::wstring& title);
    // Hands the activation on first when the child has it.
    void RemoveMdiChild(Wnd* child);
    void SetMdiChildTitle(Wnd* child, const std::wstring& title);
    // The title its frame shows; empty for a window that is no child.
    std::wstring GetMdiChildTitle(const Wnd* child) const;
    // A minimised child is restored first. The area, which offers scroll
    // bars while windows lie past its edges, scrolls the child into view: all
    // of it where it fits, else its title bar with the buttons.
    void ActivateMdiChild(Wnd* child);
    // SW_SHOWMAXIMIZED or SW_SHOWNORMAL (any other command: as it is), and
    // activates the child.
    void ShowMdiChild(Wnd* child, int command);
    // SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, SW_SHOWNORMAL, or SW_HIDE while not
    // shown (also for a window that is no child).
    int GetMdiChildShowState(const Wnd* child) const;
    // The child's frame, title bar included, in the coordinates of the MDI
    // area's inside; empty for a window that is no child.
    RECT GetMdiChildFrameRect(const Wnd* child) const;
    // The size of the MDI area's inside, where the document windows lie.
    SIZE GetMdiAreaSize() const;
    // Repaints the child and every window inside it.
    void RedrawMdiChild(Wnd* child);
    Wnd* GetActiveMdiChild() const;
    std::vector<Wnd*> GetMdiChildren() const;
    // The window commands: the shown document windows that are not minimised
    // cascaded, or tiled stacked top to bottom (horizontal) or side by side,
    // in the area above the minimised ones, which are then lined up as
    // ArrangeMdiIcons does (MdiArrangement.h); maximised ones are shown
    // normally. No window is made smaller than its minimum size: where they
    // do not fit side by side, they overlap inside the area, tiled ones
    // stacked so that every title bar shows (TileStackingOrder), the active
    // window in front in the tile that leaves the others' titles in sight.
    void CascadeMdiChildren();
    void TileMdiChildren(bool horizontal);
    // The minimised document windows lined up along the bottom of the MDI
    // area, in the order they were made, in front of the other windows
    // (MdiArrangement.h). The area does so by itself whenever its size
    // changes and a window is minimised or restored, unless a maximised
    // window covers it.
    void ArrangeMdiIcons();

    // SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED or SW_SHOWNORMAL, and the rectangle
    // (screen coordinates) the window has when shown normally.
    int GetShowState() const;
    RECT GetNormalRect() const;

    // Delivers the messages already posted to this window, and nothing else.
    void DeliverPostedMessages();

    // The whole frame as it looks now, drawn off screen.
    bool Grab(Bitmap& target) const;

    // A key pressed while the MDI background has the keyboard focus; the
    // area's own handling follows.
    virtual void OnMdiClientKeyDown(UINT virtualKey);
    // The colour of the MDI background where no document window covers it.
    void SetMdiBackground(COLORREF colour);
    // True while the MDI background itself has the keyboard focus.
    bool IsMdiClientFocused() const;

    struct FrameImpl;

protected:
    // Fills in the state of one command before its menu or button shows it.
    virtual void UpdateCommandUI(UINT id, CommandState& state);
    // A pop-up menu owned by the frame asks for its states the same way.
    friend UINT TrackPopupMenu(const Menu& menu, POINT screen, Wnd* owner);

public:
    // The prompt the message pane shows while the command's menu item is
    // highlighted; empty for none.
    virtual std::wstring GetMessageString(UINT id);

protected:

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<FrameImpl> m_frame;
};

} // namespace plat
