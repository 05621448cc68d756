#pragma once
// The about window: a frameless window with a drop shadow and per-pixel
// transparency, drawn as a whole into one image on every change. It shows
// the program's title, version and rights, the maker's address, two web
// links, two links to the licence pages and a close button, and runs its
// own modal loop until it is closed.

#include "kelvora-app/dialogs/AboutGeometry.h"
#include "platform/Bitmap.h"
#include "platform/Wnd.h"

#include <functional>
#include <string>

class CAboutDlg : public plat::Wnd {
public:
    // Opens a target (web address, "mailto:" link) outside the program.
    using Opener = std::function<void(const std::wstring& target)>;
    // Shows a licence page: caption and HTML resource id.
    using PageShower = std::function<void(const std::wstring& caption, UINT htmlId)>;

    // Loads the images and works out the sizes at the screen's resolution
    // (dpi 0) or at the given one; no window yet.
    explicit CAboutDlg(int dpi = 0);
    ~CAboutDlg() override;

    // Runs the window modally over the owner; returns when it is closed.
    void ShowAboutBox(plat::Wnd* owner);

    void SetOpener(Opener opener) { m_open = std::move(opener); }
    void SetPageShower(PageShower shower) { m_showPage = std::move(shower); }

    const AboutGeometry& GetGeometry() const { return m_geometry; }
    const RECT& GetZone(int zone) const { return m_zones[zone]; }
    int HitTest(POINT point) const { return AboutHitTest(m_zones, point); }
    int GetHotZone() const { return m_hot; }
    int GetPressedZone() const { return m_pressed; }
    bool IsClosing() const { return m_closing; }
    // What the window shows: the last rendering.
    const plat::Bitmap& GetImage() const { return m_image; }
    // Draws the whole window into the image (and onto the screen when shown).
    void Render();

protected:
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnCaptureChanged(plat::Wnd* newCapture) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PerformAction(int zone);
    void DrawShadow();
    void DrawReleaseNumber();
    void DrawTexts();

    plat::Bitmap m_artwork;
    plat::Bitmap m_digits;
    plat::Bitmap m_logo;
    AboutGeometry m_geometry;
    plat::Bitmap m_image;
    RECT m_zones[6]{};
    int m_hot = 0;
    int m_pressed = 0;
    bool m_closing = false;
    bool m_running = false;
    // Dragging the window by a point outside the zones.
    bool m_dragging = false;
    POINT m_dragOffset{0, 0};
    Opener m_open;
    PageShower m_showPage;
};
