#pragma once
// The base of every dockable tool window: a caption, a place in one of the
// main frame's four dock bars or floating, a minimised state, and its sizes
// per dock orientation kept in the profile between runs. Subclasses fill
// the client area.

#include "core/WinTypes.h"
#include "kelvora-app/toolboxes/ToolBoxRows.h"
#include "platform/PaneCaption.h"
#include "platform/Wnd.h"
#include "ui/CMiniDockFrameEx.h"

#include <string>
#include <vector>

// Dock-bar ids: the control ids of the frame's dock bars.
constexpr UINT kDockBarTop = 59419;
constexpr UINT kDockBarLeft = 59420;
constexpr UINT kDockBarRight = 59421;
constexpr UINT kDockBarBottom = 59422;
constexpr UINT kDockBarFloat = 59423;

// The dock-bar id of a side of the frame (floating: kDockBarFloat).
UINT DockBarOfSide(plat::DockSide side);

// Style-word bits: sizing edges, and which edges can be dragged now.
constexpr DWORD kToolBoxSizingEdges = 0x10;
constexpr DWORD kToolBoxEdgeLeft = 0x1;
constexpr DWORD kToolBoxEdgeRight = 0x2;
constexpr DWORD kToolBoxEdgeTop = 0x4;
constexpr DWORD kToolBoxEdgeBottom = 0x8;

class CToolBox : public plat::Wnd, public plat::PaneCaption {
public:
    CToolBox();
    ~CToolBox() override;

    bool Create(const std::wstring& caption, plat::Wnd* parent, UINT id, DWORD style);
    void EnableDocking(DWORD dockStyle);
    DWORD GetDockStyle() const { return m_dockStyle; }

    void SetToolBoxStyle(DWORD style) { m_style = style & ~DWORD(0xF); }
    DWORD GetToolBoxStyle() const { return m_style; }
    DWORD GetBarStyle() const { return m_barStyle; }
    void SetBarStyle(DWORD style) { m_barStyle = style; }

    bool IsFloating() const { return m_dockBarId < kDockBarTop || m_dockBarId > kDockBarBottom; }
    bool IsMinimized() const { return m_minimized; }
    bool IsHorizontal() const { return m_dockBarId == kDockBarTop || m_dockBarId == kDockBarBottom; }
    UINT GetDockBarId() const { return m_dockBarId; }
    // The frame tells the tool box where it was put.
    void SetDockBarId(UINT id) { m_dockBarId = id; }
    // The pane moved to another dock side or floats: the dock-bar id, the
    // least size of the new state, and the subclass's own reaction.
    void OnPaneSideChanged(plat::DockSide side) override;
    // The least size of the current docking state.
    SIZE GetMinimumSize() const;
    // Hands the least size of the current state to the pane.
    void ApplyMinimumSize();

    void MarkJustShown() { m_justShown = true; }
    bool IsJustShown() const { return m_justShown; }

    virtual void OnIdleUpdate();
    virtual void LoadState(const std::wstring& profileName);
    virtual void SaveState(const std::wstring& profileName);
    // Into the row of caption strips at the outer edge of its dock bar, and
    // back to the place it left there.
    virtual void Minimize();
    virtual void Restore();
    // The size of the caption strip of a minimised box in a dock bar.
    SIZE GetStripSize(plat::DockSide side) const;

    // The boxes of a dock bar docked anew in these rows, each row given the
    // boxes' lengths and the thickest box's thickness.
    static void ArrangeRows(plat::DockSide side, const ToolBoxRowList& rows);
    // Each docked box's lengths and thicknesses given to its pane.
    static void ApplyRowSizes(plat::DockSide side);
    // The box takes the size its pane shows now as its size of the state it is in.
    void FollowPane();
    // A caption drag began, and it ended. Dropped into another row the box
    // takes its preferred sizes, into its own row it keeps them; a minimised
    // box is restored where it landed, and one dropped on or outside the
    // strips moves into a row of its own just inside them.
    void OnDragStarted();
    void OnDropped(bool cancelled);

    // The caption while docked: bold text, a minimise and a close button.
    int GetCaptionHeight() const override;
    void PaintCaption(plat::DC& dc, const RECT& rect) override;
    UINT HitTestCaption(POINT point, const RECT& rect) const override;
    void OnCaptionButton(UINT hitCode, UINT flags) override;
    bool OnCaptionDoubleClick() override;
    bool OnCaptionMouse(POINT point, const RECT& rect, bool inside, bool buttonDown) override;
    // Minimised in the left or right dock bar: a strip with the text reading upwards.
    bool IsCaptionVertical() const override;
    int GetCaptionLength() const override;
    // The button of the hit code (HTCLOSE, HTMINBUTTON) in a caption rectangle.
    RECT GetCaptionButtonRect(UINT hitCode, const RECT& caption) const;
    bool IsCaptionActive() const;

    // The edges that can be dragged now, from the box's place in its row:
    // those between neighbours and the one towards the frame's centre.
    void RecalcSizingEdges(bool firstInRow, bool lastInRow);
    // The same with the row the frame shows now.
    void RecalcSizingEdges();
    // The sizing edge of a hit code (HTLEFT, HTRIGHT, HTTOP, HTBOTTOM) in
    // window coordinates; empty when that edge cannot be dragged.
    RECT GetEdgeRect(const RECT& window, UINT code) const;
    // The frame's answer for a window point: a sizing edge, a caption button,
    // else client area (the caption included). Docked frames have no corners.
    UINT HitTestFrame(POINT point, const RECT& window) const;
    // A floating frame is sized at its edges and its corners.
    static UINT HitTestFloatingFrame(POINT point, const RECT& window);
    static constexpr int kEdgeWidth = 5;
    static constexpr int kFloatingBorder = 3;

    // The frame around the box while it floats.
    CMiniDockFrameEx& GetFloatingFrame() { return m_floatingFrame; }

    // "<profile name>-Toolbox<id>", at most 127 characters.
    static std::wstring StateSection(const std::wstring& profileName, UINT id);

    SIZE m_horzSize{200, 200};
    SIZE m_vertSize{200, 200};
    SIZE m_floatSize{200, 200};
    SIZE m_preferredHorzSize{200, 200};
    SIZE m_preferredVertSize{200, 200};
    // The least sizes per docking state; a subclass's constructor sets its
    // own, which the pane keeps to.
    static constexpr SIZE kBaseMinHorzSize{33, 34};
    static constexpr SIZE kBaseMinVertSize{35, 32};
    static constexpr SIZE kBaseMinFloatSize{37, 32};
    SIZE m_minHorzSize = kBaseMinHorzSize;
    SIZE m_minVertSize = kBaseMinVertSize;
    SIZE m_minFloatSize = kBaseMinFloatSize;

protected:
    // While floating the box's size is its floating size.
    void OnSize(UINT type, int cx, int cy) override;
    // After the box docked elsewhere or began or stopped floating.
    virtual void OnDockStateChanged() {}
    void OnPaint(plat::DC& dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The minimised state ends where the box is; its row stays as it is.
    void RestoreInPlace();
    // The placeholders of the host's minimised boxes.
    static PlaceholderQuery MinimizedPlaceholders();
    // A dropped box in the rows of its side: its own row's sizes or its
    // preferred ones elsewhere, and never outward of the strips.
    void ArrangeDropped(plat::DockSide side);
    // The caption text turned to read upwards, centred across the band,
    // from the band's end up to top.
    void PaintVerticalCaptionText(plat::DC& dc, const RECT& band, int top);

    DWORD m_style = 0;
    DWORD m_barStyle = 0;
    DWORD m_dockStyle = 0;
    UINT m_dockBarId = 0;
    bool m_minimized = false;
    ToolBoxPlaceholder m_placeholder;
    // Where a caption drag started: the side and the others of the row.
    plat::DockSide m_dragSide{};
    std::vector<UINT> m_dragRowMates;
    // Its sizes then: the pane passes through others while it is dragged.
    SIZE m_dragHorzSize{};
    SIZE m_dragVertSize{};
    // While rows are rebuilt the panes pass through sizes nobody chose.
    static inline int s_arranging = 0;
    // While a caption drag runs the boxes of its row pass through sizes too.
    static inline bool s_dragging = false;
    bool m_justShown = false;
    bool m_captionActive = false;
    // A caption button's look: pushed while pressed under the mouse, hot while hovered.
    struct CaptionButton {
        bool pushed = false;
        bool hot = false;
    };
    CMiniDockFrameEx m_floatingFrame{this};
    CaptionButton m_closeButton;
    CaptionButton m_minimizeButton;
};
