#pragma once
// Tool tips: a small pop-up with a text that appears when the mouse rests
// over a tool, a window or a rectangle of one. The control watches the mouse
// over its tools' windows by itself, and over their parents too, so that a
// disabled tool (whose mouse goes to its parent) still shows its tip; a
// window may also relay messages explicitly. A window that finds its tools
// itself at the mouse registers a hit test instead of fixed tools.

#include "platform/Wnd.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CToolTipCtrl : public plat::Wnd {
public:
    // SetDelayTime: which delay.
    static constexpr UINT TTDT_AUTOMATIC = 0;
    static constexpr UINT TTDT_RESHOW = 1;
    static constexpr UINT TTDT_AUTOPOP = 2;
    static constexpr UINT TTDT_INITIAL = 3;

    // What a hit test finds: the tool's id, its rectangle in the window's
    // client coordinates and its text.
    struct ToolHit {
        std::uintptr_t id = 0;
        RECT rect{};
        std::wstring text;
    };
    // Answers false where there is no tool.
    using HitTest = std::function<bool(POINT point, ToolHit& hit)>;

    CToolTipCtrl();
    ~CToolTipCtrl() override;

    // The tip window, hidden until a tip shows.
    bool Create();

    // A tool over the whole window (rect null) or a rectangle of it in client
    // coordinates; a tool of the same window and id is replaced.
    bool AddTool(plat::Wnd& window, const std::wstring& text, const RECT* rect = nullptr, std::uintptr_t id = 0);
    void DelTool(plat::Wnd& window, std::uintptr_t id = 0);
    void UpdateTipText(const std::wstring& text, plat::Wnd& window, std::uintptr_t id = 0);
    void SetToolRect(plat::Wnd& window, std::uintptr_t id, const RECT& rect);
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    // The window's tools come from the hit test from now on; null removes it.
    void SetHitTest(plat::Wnd& window, HitTest hitTest);

    // An inactive control shows nothing.
    void Activate(bool activate);
    bool IsActive() const { return m_active; }
    // Longer lines wrap at this width; -1 (the default) wraps only at line breaks.
    void SetMaxTipWidth(int width) { m_maxWidth = width; }
    // Milliseconds; TTDT_AUTOMATIC sets all three from the initial delay
    // (reshow a fifth of it, auto-pop ten times it); -1 restores the defaults.
    void SetDelayTime(UINT which, int ms);
    int GetDelayTime(UINT which) const;

    // A mouse message as addressed to the window, point in its client
    // coordinates: a move over a tool starts the tip, anything else ends it.
    void RelayEvent(plat::Wnd& window, UINT message, WPARAM flags, LPARAM point);
    // Hides the tip now.
    void Pop();

    bool IsTipShown() const;
    const std::wstring& GetShownText() const { return m_shownText; }

protected:
    void OnDestroy() override;
    void OnTimer(UINT id) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;

private:
    struct Tool {
        HWND window = nullptr;
        std::uintptr_t id = 0;
        bool wholeWindow = true;
        RECT rect{};
        std::wstring text;
    };
    struct HitTester {
        HWND window = nullptr;
        HitTest hitTest;
    };
    struct Current {
        HWND window = nullptr;
        std::uintptr_t id = 0;
        RECT rect{};
        std::wstring text;
        POINT screenPoint{};
    };

    Tool* FindTool(HWND window, std::uintptr_t id);
    bool HitTestAt(plat::Wnd& window, POINT point, Current& found) const;
    // A move on a parent over one of its disabled children that is a tool.
    plat::Wnd* DisabledToolChildAt(plat::Wnd& parent, POINT point, POINT& childPoint) const;
    void Watch(plat::Wnd& window);
    void StopWatching();
    void OnMouseMessage(plat::Wnd& window, UINT message, WPARAM flags, LPARAM point);
    void OnMoveOver(plat::Wnd& window, POINT point);
    void Show();
    void HideTip();

    std::vector<Tool> m_tools;
    std::vector<HitTester> m_hitTesters;
    std::vector<HWND> m_watched;
    Current m_current;
    bool m_hasCurrent = false;
    // After a press the tip stays away until the mouse leaves the tool.
    bool m_suppressed = false;
    bool m_active = true;
    int m_maxWidth = -1;
    int m_initial = 500;
    int m_reshow = 100;
    int m_autoPop = 5000;
    std::wstring m_shownText;
};
