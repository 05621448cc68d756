#pragma once
// A window with the handler set of the original class library. It is a
// CMessageTarget: PostMessage and SendMessage reach it from any thread and
// run on the UI thread. Input, paint, size and timer events arrive through
// WindowProc as the corresponding messages and are dispatched to the On...
// handlers, so a test or a control may also send those messages itself.

#include "core/MessageTarget.h"
#include "core/WinTypes.h"
#include "platform/WinMessages.h"

#include <memory>
#include <string>

namespace plat {

class Bitmap;
class DC;

// Window style bits the layer honours.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Extended style: a sunken 2-pixel frame around the client area.
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// Standard cursors.
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_SIZENWSE = 32642;
constexpr UINT IDC_SIZENESW = 32643;
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_NO = 32648;
constexpr UINT IDC_HAND = 32649;

class Wnd : public CMessageTarget {
public:
    Wnd();
    ~Wnd() override;

    // A window in client coordinates of the parent (screen coordinates for a
    // top-level window, parent == nullptr). Sends WM_CREATE; false when
    // OnCreate answers -1 (the window is destroyed again).
    bool Create(Wnd* parent, UINT id, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE,
                const std::wstring& title = {});
    // A window without a screen presence that only receives messages.
    bool CreateMessageOnly();
    // Sends WM_DESTROY to the window, then destroys its children.
    void DestroyWindow();
    bool IsCreated() const;

    bool Post(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Sends to this window's own handler chain on the UI thread.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    Wnd* GetParent() const;
    UINT GetDlgCtrlID() const;
    Wnd* GetDlgItem(UINT id) const;

    bool ShowWindow(int command);
    bool IsWindowVisible() const;
    void MoveWindow(const RECT& rect, bool repaint = true);
    void MoveWindow(int x, int y, int width, int height, bool repaint = true);
    void GetClientRect(RECT* rect) const;
    // Screen coordinates.
    void GetWindowRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ScreenToClient(POINT* point) const;
    void SetWindowText(const std::wstring& text);
    std::wstring GetWindowText() const;
    // The cursor shown while the mouse is over the window (one of IDC_...).
    void SetCursor(UINT cursorId);
    UINT GetCursor() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;

    void Invalidate(bool erase = true);
    void InvalidateRect(const RECT* rect, bool erase = true);
    // Paints the invalid part now.
    void UpdateWindow();
    // Paints the whole client area into the bitmap (sized to it) as WM_PAINT
    // would, without touching the screen.
    bool PrintClient(Bitmap& target);
    // The same for the whole window, the frame outside the client included.
    bool PrintWindow(Bitmap& target);

    // Extended styles (WS_EX_...). A client edge makes the client area
    // smaller than the window by its frame on every side; as on the original
    // platform, changing it sends no WM_SIZE (the next resize does).
    void ModifyStyleEx(DWORD remove, DWORD add);
    DWORD GetExStyle() const;

    // Shows the image over the client area (top-left aligned) until it is
    // removed with nullptr; the caller keeps the image alive meanwhile. The
    // window's own painting is untouched underneath.
    void SetOverlay(const Bitmap* image);

    // Replaces a timer of the same id; WM_TIMER arrives on the UI thread.
    UINT SetTimer(UINT id, UINT elapseMs);
    bool KillTimer(UINT id);

    Wnd* SetCapture();
    static void ReleaseCapture();
    static Wnd* GetCapture();
    Wnd* SetFocus();
    static Wnd* GetFocus();
    // The live window with this handle; null for none (or a message-only one).
    static Wnd* FromHandle(HWND handle);
    // While a wheel message is handled: whether it came up to the handler
    // through this window, which had it and passed it on unhandled.
    bool HasPassedOnWheel() const;
    // Asks for one WM_MOUSELEAVE when the mouse next leaves the window.
    void TrackMouseLeave();

    // Sends WM_NOTIFY with the header (filled in here: hwndFrom, idFrom) to
    // the parent; answers the parent's result.
    LRESULT NotifyParent(NMHDR& header);
    LRESULT NotifyParent(UINT code);

    // Default dispatch of messages to the handlers; override to see every
    // message, calling the base for the rest.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

    // The Qt objects behind the window, for the layer itself (ImplOf in
    // platform/qt/WndImpl.h) and its subclasses.
    struct Impl;
    friend Impl* ImplOf(const Wnd& wnd);

protected:
    Impl* GetImpl() const { return m_impl.get(); }

    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnPaint(DC& dc);
    virtual bool OnEraseBkgnd(DC& dc);
    // The frame outside the client area; the DC spans the whole window. The
    // default draws the sunken client edge.
    virtual void OnNcPaint(DC& dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnTimer(UINT id);
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    virtual void OnRButtonDblClk(UINT flags, POINT point);
    virtual void OnMButtonDown(UINT flags, POINT point);
    virtual void OnMButtonUp(UINT flags, POINT point);
    virtual void OnMouseMove(UINT flags, POINT point);
    // Point in screen coordinates, as the original platform delivers it.
    virtual bool OnMouseWheel(UINT flags, short delta, POINT point);
    virtual void OnMouseLeave();
    virtual void OnCaptureChanged(Wnd* newCapture);
    virtual void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags);
    virtual void OnKeyUp(UINT virtualKey, UINT repeatCount, UINT flags);
    virtual void OnChar(UINT character, UINT repeatCount, UINT flags);
    virtual void OnSetFocus(Wnd* oldWnd);
    virtual void OnKillFocus(Wnd* newWnd);
    // From a child; answer true when handled, with *result as the reply.
    virtual bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result);
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
