/*
 * Draws an about box as a layered popup: a shadowed panel with artwork, a release number built
 * from digit glyphs, version and rights text, a close button and links. Render rebuilds the whole
 * image in m_image and hands it to the window. Along the way it records each clickable rectangle
 * in m_zones, which the mouse handlers test to track m_hot and m_pressed. ShowAboutBox runs a
 * modal loop until the close button, Escape or WM_CLOSE clears m_running, then destroys the
 * window. Dragging outside the zones moves the window.
 */
#include "kelvora-app/dialogs/CAboutDlg.h"

#include "kelvora-app/dialogs/CLicenseTermsDlg.h"
#include "core/CModuleVersion.h"
#include "core/FormatString.h"
#include "core/InstallationContext.h"
#include "platform/CursorPos.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Graphics.h"
#include "platform/LayeredWindow.h"
#include "platform/Monitor.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"
#include "ui/ModalLoop.h"
#include "ui/ShellOpen.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr UINT IDB_ARTWORK = 191;
constexpr UINT IDB_DIGITS = 192;
constexpr UINT IDB_LOGO = 193;
constexpr UINT IDS_PROGRAM = 101;
constexpr UINT IDS_VERSION = 510;
constexpr UINT IDS_RIGHTS = 511;
constexpr UINT IDS_HOMEPAGE_LABEL = 512;
constexpr UINT IDS_HOMEPAGE = 513;
constexpr UINT IDS_SUPPORT_LABEL = 514;
constexpr UINT IDS_SUPPORT_MAIL = 515;
constexpr UINT IDS_ADDRESS = 516;
constexpr UINT IDS_BITS = 519;
constexpr UINT IDS_LICENSE_LINK = 521;
constexpr UINT IDS_NOTICES_LINK = 522;
constexpr UINT IDS_MAKER_HOMEPAGE = 523;
constexpr UINT IDS_MAKER_MAIL = 524;
constexpr UINT IDR_LICENSE_HTML = 455;
constexpr UINT IDR_NOTICES_HTML = 454;
// Who holds the rights when the version resource cannot be read.
constexpr const wchar_t* kHolder = L"Example Measurement Tools";
constexpr COLORREF kTextColour = 0x21201F;
constexpr COLORREF kLinkColour = 0xFF0000;

// Splits a packed 32-bit value into its four bytes, most significant first.
plat::Color Argb(std::uint32_t value)
{
    return {BYTE(value >> 24), BYTE(value >> 16), BYTE(value >> 8), BYTE(value)};
}

bool LoadPng(UINT id, plat::Bitmap& image)
{
    std::vector<unsigned char> data;
    // False when the PNG resource cannot be read or decoded. Callers ignore the result and test
    // the image with IsEmpty instead.
    return plat::LoadResourceData(id, L"PNG", data) && image.LoadFromMemory(data.data(), data.size());
}

SIZE SizeOr(const plat::Bitmap& image, SIZE fallback)
{
    return image.IsEmpty() ? fallback : image.GetSize();
}

// The "|"-separated field of a text, empty past its end.
std::wstring Field(const std::wstring& text, int index)
{
    // Skips index separators: "A|B" gives "B" for index 1. A text without "|" gives itself for
    // index 0.
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.find(L'|', start);
        if (start == std::wstring::npos)
            return {};
        ++start;
    }
    // A missing closing "|" makes the length huge, and substr clips it to the text's end.
    return text.substr(start, text.find(L'|', start) - start);
}

// Colour at position t (0 at the window's edge, 1 at the panel) of the
// shadow's blend: transparent outside, darker inwards.
std::uint32_t ShadowAlpha(float t)
{
    struct Stop {
        float position;
        float alpha;
    };
    static constexpr Stop stops[] = {{0.0f, 0}, {0.2f, 0}, {0.6f, 0x10}, {0.9f, 0x20}, {1.0f, 0x40}};
    // Interpolates linearly between stops. For example, t 0.75 lies between 0.6 and 0.9 and gives
    // 0x10 + 0x10 * 0.15 / 0.3 = 0x18. Any t up to 0.2 gives 0.
    if (t >= 1.0f)
        return 0x40;
    for (std::size_t i = 1; i < std::size(stops); ++i)
        if (t <= stops[i].position) {
            const Stop& a = stops[i - 1];
            const Stop& b = stops[i];
            return static_cast<std::uint32_t>(a.alpha + (b.alpha - a.alpha) * (t - a.position) / (b.position - a.position));
        }
    return 0x40;
}

} // namespace

CAboutDlg::CAboutDlg(int dpi)
{
    // An image that fails to load stays empty. SizeOr then supplies its design size so the
    // geometry still works, and the drawing steps skip empty images.
    LoadPng(IDB_ARTWORK, m_artwork);
    LoadPng(IDB_DIGITS, m_digits);
    LoadPng(IDB_LOGO, m_logo);
    // A dpi of 0 means the screen's own.
    m_geometry = AboutGeometry::Make(dpi != 0 ? dpi : plat::GetScreenDpi(), SizeOr(m_artwork, {1230, 858}),
                                     SizeOr(m_digits, {264, 35}), SizeOr(m_logo, {256, 206}));
    // The open and page actions are held as callables, so PerformAction only has to choose which
    // to call.
    m_open = [this](const std::wstring& target) {
        ShellOpenFile(this, {}, target, plat::SW_SHOWNORMAL, {}, {}, false);
    };
    m_showPage = [this](const std::wstring& caption, UINT htmlId) {
        CLicenseTermsDlg page(caption, htmlId, this);
        page.DoModal();
    };
}

CAboutDlg::~CAboutDlg()
{
    // Clears the layered image before destroying a window that ShowAboutBox has not already
    // destroyed.
    if (IsCreated()) {
        plat::UpdateLayeredWindow(*this, nullptr);
        DestroyWindow();
    }
}

void CAboutDlg::ShowAboutBox(plat::Wnd* owner)
{
    // Centres on the owner's window when there is one, otherwise on the cursor, within the
    // rectangle plat::GetMonitorRect gives for that point.
    POINT centre = plat::GetCursorPos();
    if (owner != nullptr && owner->IsCreated()) {
        RECT frame;
        owner->GetWindowRect(&frame);
        centre = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    }
    const RECT work = plat::GetMonitorRect(centre, true);
    const SIZE size = m_geometry.window;
    const int left = work.left + (work.Width() - size.cx) / 2;
    const int top = work.top + (work.Height() - size.cy) / 2;
    // Without a window there is nothing to wait for: the owner is never
    // disabled, so a failed creation cannot leave the program locked.
    if (!Create(nullptr, 0, RECT{left, top, left + size.cx, top + size.cy}, plat::WS_POPUP))
        return;
    // The window is made layered before the first Render, whose UpdateLayeredWindow call needs a
    // created window.
    plat::MakeLayeredWindow(*this);
    Render();
    ShowWindow(SW_SHOW);
    SetFocus();
    // The modal loop runs while m_running is true. PerformAction, OnKeyDown and WindowProc clear
    // it to end the loop.
    m_closing = false;
    m_running = true;
    RunModalLoop(m_running, *this, owner);
    m_running = false;
    // A capture taken over a hot zone is released before the window goes away.
    if (GetCapture() == this)
        ReleaseCapture();
    plat::UpdateLayeredWindow(*this, nullptr);
    DestroyWindow();
}

void CAboutDlg::Render()
{
    const int width = m_geometry.window.cx;
    const int height = m_geometry.window.cy;
    const int margin = m_geometry.margin;
    const float scale = m_geometry.scale;
    m_image.Create(width, height, true);
    // The shadow is written pixel by pixel before a Graphics object opens on the image, and the
    // panel then covers its inner part.
    DrawShadow();
    {
        plat::Graphics graphics(m_image);
        graphics.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
        graphics.SetInterpolationMode(plat::InterpolationMode::Bicubic);
        graphics.SetPixelOffsetMode(plat::PixelOffsetMode::Half);
        // The panel is the window less the margin on every side, so the shadow shows only in that
        // band.
        const plat::RectF panel{float(margin), float(margin), float(width - 2 * margin), float(height - 2 * margin)};
        graphics.FillRectangle(plat::GraphicsBrush::LinearGradient({panel.X, panel.Y},
                                                                  {panel.X + panel.Width, panel.Y + panel.Height},
                                                                  Argb(0xFFF2F3F4), Argb(0xFFDEDFE0)),
                               panel);
        // Pixel offset is off for the one-pixel outline and back on for the images.
        graphics.SetPixelOffsetMode(plat::PixelOffsetMode::None);
        graphics.DrawRectangle(plat::GraphicsPen(Argb(0x4063666A)),
                               plat::RectF{panel.X, panel.Y, panel.Width - 1, panel.Height - 1});
        graphics.SetPixelOffsetMode(plat::PixelOffsetMode::Half);
        if (!m_artwork.IsEmpty())
            graphics.DrawImage(m_artwork, plat::RectF{0, 0, float(width), float(height)},
                               plat::RectF{0, 0, float(m_artwork.Width()), float(m_artwork.Height())});

        // Close button.
        const int h = static_cast<int>(plat::GetSystemMetrics(SM_CYCAPTION) * scale);
        // Height follows the system caption height, scaled, and the width is one and a half times
        // that. For example, a caption of 22 at scale 1.5 gives h 33 and w 49, one pixel inside
        // the panel's top right corner.
        const int w = h * 3 / 2;
        const int x = width - w - margin - 1;
        const int y = margin + 1;
        // DrawTexts aligns the licence and notices links and the logo to this rectangle's left
        // edge, so it must be stored before DrawTexts runs.
        m_zones[1] = {x, y, x + w, y + h};
        const bool hot = m_hot == 1;
        if (hot)
            graphics.FillRectangle(plat::GraphicsBrush(Argb(m_pressed == 1 ? 0xFFF1707A : 0xFFE80F22)),
                                   plat::RectF{float(x), float(y), float(w), float(h)});
        const float cx = x + w / 2.0f;
        const float cy = y + h / 2.0f;
        // Each arm of the cross reaches at least 5 pixels from the centre.
        const float extent = static_cast<float>(std::max(5, h / 6));
        const plat::GraphicsPen cross(Argb(hot ? 0xFFFFFFFF : 0xFF63666A));
        graphics.DrawLine(cross, cx - extent, cy - extent, cx + extent, cy + extent);
        graphics.DrawLine(cross, cx - extent, cy + extent, cx + extent, cy - extent);
    }
    // The block above has closed its Graphics object before the release number and the text open
    // their own on the same image.
    DrawReleaseNumber();
    // Text on the opaque panel keeps the pixels' alpha, so nothing needs
    // saving and restoring around it.
    DrawTexts();
    if (IsCreated())
        plat::UpdateLayeredWindow(*this, &m_image);
}

void CAboutDlg::DrawShadow()
{
    // A gradient along the rounded outline: transparent at the window's
    // edge, darkest where the panel begins.
    const int width = m_geometry.window.cx;
    const int height = m_geometry.window.cy;
    // With margin 20 the band is 22 pixels deep and the corner radius is 28.
    const float band = 1.1f * m_geometry.margin;
    const float radius = static_cast<float>(static_cast<int>(1.4f * m_geometry.margin));
    std::uint32_t* bits = m_image.Bits();
    if (bits == nullptr || band <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Distance inside the rounded rectangle's outline.
            const float dx = std::max(0.0f, radius - std::min(px, width - px));
            const float dy = std::max(0.0f, radius - std::min(py, height - py));
            float inside = std::min(std::min(px, width - px), std::min(py, height - py));
            // Only where both dx and dy are positive does the pixel lie in a corner square, and
            // its depth is then measured from the arc.
            if (dx > 0 && dy > 0)
                inside = radius - std::sqrt(dx * dx + dy * dy);
            // Pixels outside the outline are not written.
            if (inside <= 0)
                continue;
            // Depth divided by band gives t. For example, 11 pixels in with a band of 22 is t 0.5,
            // giving alpha 0x0C.
            const std::uint32_t alpha = ShadowAlpha(inside / band);
            // Only the alpha byte is set, with zero colour. Pixels deeper than the band get 0x40
            // and are then covered by the panel.
            bits[y * width + x] = alpha << 24;  // premultiplied black
        }
    }
}

void CAboutDlg::DrawReleaseNumber()
{
    CModuleVersion version;
    // Nothing is drawn without version data or the digit strip.
    if (!version.Load() || m_digits.IsEmpty())
        return;
    const std::wstring product = version.GetValue(L"ProductName");
    // The release is the product name's last space-separated word, or the whole name when it has
    // no space.
    const std::wstring release = product.substr(product.find_last_of(L' ') == std::wstring::npos
                                                    ? 0
                                                    : product.find_last_of(L' ') + 1);
    plat::Graphics graphics(m_image);
    graphics.SetInterpolationMode(plat::InterpolationMode::Bicubic);
    graphics.SetPixelOffsetMode(plat::PixelOffsetMode::Half);
    const SIZE source = m_geometry.glyphSource;
    const SIZE glyph = m_geometry.glyph;
    // The number starts at a design point scaled to this resolution: 606 becomes 909 at scale 1.5.
    float x = static_cast<float>(static_cast<int>(606 * m_geometry.scale));
    const float y = static_cast<float>(static_cast<int>(124 * m_geometry.scale));
    for (wchar_t ch : release) {
        const bool dot = ch == L'.';
        // Only digits and dots are drawn. Digit n is the strip's n-th glyph.
        if (!dot && (ch < L'0' || ch > L'9'))
            continue;
        const int index = dot ? 10 : ch - L'0';
        graphics.DrawImage(m_digits, plat::RectF{x, y, float(glyph.cx), float(glyph.cy)},
                           plat::RectF{float(index * source.cx), 0, float(source.cx), float(source.cy)});
        // A digit advances 0.7 of the glyph height and a dot half as much.
        x += static_cast<int>((dot ? 0.35f : 0.7f) * glyph.cy);
    }
}

void CAboutDlg::DrawTexts()
{
    const int width = m_geometry.window.cx;
    const int height = m_geometry.window.cy;
    const float scale = m_geometry.scale;
    CModuleVersion version;
    const bool versioned = version.Load();
    plat::DC dc(m_image);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kTextColour);
    dc.SelectObject(*GetDefaultFont());
    plat::TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    // T, the default font's line height, spaces every line below.
    const int T = metrics.tmHeight;
    const int x0 = static_cast<int>(268 * scale);
    const int top = static_cast<int>(280 * scale);
    int y = top;
    const auto line = [&](const std::wstring& text, const plat::Font& font) {
        dc.SelectObject(font);
        RECT rect{x0, y, width, height};
        dc.DrawText(text, &rect, DT_LEFT | DT_NOPREFIX);
    };
    const std::wstring title = versioned ? version.GetValue(L"FileDescription") : std::wstring();
    // Falls back to the program's name string when there is no version resource or it has no
    // description.
    line(title.empty() ? plat::LoadString(IDS_PROGRAM) : title, *GetBoldFont());
    y += T;
    // Without version data the number shows as zeros.
    const DWORD ms = versioned ? version.dwFileVersionMS : 0;
    const DWORD ls = versioned ? version.dwFileVersionLS : 0;
    // Each 32-bit half holds two 16-bit parts: MS 0x00020005 gives 2 and 5.
    line(FormatString(plat::LoadString(IDS_VERSION).c_str(), unsigned(HIWORD(ms)), unsigned(LOWORD(ms)),
                      unsigned(HIWORD(ls)), unsigned(LOWORD(ls))) +
             L" (" + plat::LoadString(IDS_BITS) + L")",
         *GetBoldFont());
    y += 3 * T / 2;
    std::wstring rights = plat::LoadString(IDS_RIGHTS);
    const std::wstring holder = versioned ? version.GetValue(L"LegalCopyright") : kHolder;
    // The first "%1" in the rights text takes the holder from the version resource, or kHolder
    // when that value is empty.
    if (const std::size_t at = rights.find(L"%1"); at != std::wstring::npos)
        rights.replace(at, 2, holder.empty() ? kHolder : holder);
    line(rights, *GetDefaultFont());
    y += 4 * T;
    const int addressTop = y;
    line(plat::LoadString(IDS_ADDRESS), *GetDefaultFont());
    y += 5 * T;
    const int supportY = y;
    line(plat::LoadString(IDS_SUPPORT_LABEL), *GetDefaultFont());
    y += T;
    line(plat::LoadString(IDS_HOMEPAGE_LABEL), *GetDefaultFont());

    // Links, right-aligned on a column edge; underlined while hot.
    dc.SetTextColor(kLinkColour);
    const auto link = [&](int zone, const std::wstring& text, int edge, int lineY) {
        const plat::Font& font = m_hot == zone ? *GetUnderlineFont() : *GetDefaultFont();
        dc.SelectObject(font);
        RECT measure{0, 0, 0, 0};
        dc.DrawText(text, &measure, DT_CALCRECT | DT_NOPREFIX);
        // The zone is the measured text's box set against the edge, so only the text itself is
        // clickable.
        m_zones[zone] = {edge - measure.Width(), lineY, edge, lineY + measure.Height()};
        RECT rect{x0, lineY, edge, height};
        dc.DrawText(text, &rect, DT_RIGHT | DT_NOPREFIX);
    };
    // A non-zero installation context selects the maker's homepage and mail for display.
    const bool insideSuite = GetInstallationContext() != 0;
    const std::wstring homepage = plat::LoadString(insideSuite ? IDS_MAKER_HOMEPAGE : IDS_HOMEPAGE);
    const std::wstring mail = plat::LoadString(insideSuite ? IDS_MAKER_MAIL : IDS_SUPPORT_MAIL);
    // The column edge of the design, moved right where this screen's font
    // would otherwise run a link into its label.
    dc.SelectObject(*GetUnderlineFont());
    const int labels = std::max(dc.GetTextExtent(plat::LoadString(IDS_SUPPORT_LABEL)).cx,
                                dc.GetTextExtent(plat::LoadString(IDS_HOMEPAGE_LABEL)).cx);
    const int links = std::max(dc.GetTextExtent(homepage).cx, dc.GetTextExtent(mail).cx);
    // The design's column edge holds unless labels, links and half a line don't fit. For example,
    // at scale 1 outside a suite, x0 268, labels 90, links 120 and T 16 give 486, past the
    // design's 448.
    const int column = std::max(x0 + static_cast<int>((insideSuite ? 195 : 180) * scale), x0 + labels + links + T / 2);
    link(5, homepage, column, supportY + T);
    link(4, mail, column, supportY);

    if (!m_logo.IsEmpty()) {
        plat::Graphics graphics(m_image);
        graphics.SetInterpolationMode(plat::InterpolationMode::Bicubic);
        const SIZE logo = m_geometry.logo;
        // The logo's bottom sits two lines below the support line unless that would lift its top
        // above the address. Its right edge is the close button's left.
        const int logoTop = std::max(supportY + 2 * T - logo.cy, addressTop);
        graphics.DrawImage(m_logo,
                           plat::RectF{float(m_zones[1].left - logo.cx), float(logoTop), float(logo.cx), float(logo.cy)},
                           plat::RectF{0, 0, float(m_logo.Width()), float(m_logo.Height())});
    }

    int linkY = top + 5 * T / 2;
    // The first field of the string is the link text, and the second is the caption PerformAction
    // gives the page.
    link(2, Field(plat::LoadString(IDS_LICENSE_LINK), 0), m_zones[1].left, linkY);
    linkY += T;
    link(3, Field(plat::LoadString(IDS_NOTICES_LINK), 0), m_zones[1].left, linkY);
}

void CAboutDlg::PerformAction(int zone)
{
    switch (zone) {
    case 1:
        // Ends the modal loop in ShowAboutBox.
        m_closing = true;
        m_running = false;
        break;
    case 2:
    case 3:
        // The page takes the mouse and the keys while it is open.
        if (GetCapture() == this)
            ReleaseCapture();
        m_showPage(Field(plat::LoadString(zone == 2 ? IDS_LICENSE_LINK : IDS_NOTICES_LINK), 1),
                   zone == 2 ? IDR_LICENSE_HTML : IDR_NOTICES_HTML);
        // Back from the page nothing is hot, and the keys are the about
        // window's again (Escape closes it).
        m_hot = 0;
        Render();
        if (IsCreated() && IsWindowVisible())
            SetFocus();
        break;
    // These open IDS_SUPPORT_MAIL and IDS_HOMEPAGE regardless of the installation context.
    case 4: m_open(L"mailto:" + plat::LoadString(IDS_SUPPORT_MAIL)); break;
    case 5: m_open(plat::LoadString(IDS_HOMEPAGE)); break;
    default: break;
    }
}

void CAboutDlg::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (virtualKey == VK_ESCAPE) {
        m_closing = true;
        m_running = false;
    }
}

void CAboutDlg::OnMouseMove(UINT, POINT point)
{
    // While dragging, the window follows the screen cursor less the offset taken at the press, and
    // the point argument is ignored.
    if (m_dragging) {
        const POINT cursor = plat::GetCursorPos();
        MoveWindow(cursor.x - m_dragOffset.x, cursor.y - m_dragOffset.y, m_geometry.window.cx,
                   m_geometry.window.cy, false);
        return;
    }
    const int zone = HitTest(point);
    // Render runs only when the hot zone changes.
    if (zone == m_hot)
        return;
    m_hot = zone;
    Render();
    if (zone == 0) {
        if (GetCapture() == this)
            ReleaseCapture();
        SetCursor(plat::IDC_ARROW);
        return;
    }
    // Capture is held while over a zone, so the move that leaves it still arrives and clears the
    // highlight.
    if (GetCapture() != this)
        SetCapture();
    // Links get the hand cursor, and the close button the arrow.
    SetCursor(zone >= 2 ? plat::IDC_HAND : plat::IDC_ARROW);
}

void CAboutDlg::OnLButtonDown(UINT, POINT point)
{
    // A press on a zone only changes how the button is drawn. The action waits for the release.
    m_pressed = HitTest(point);
    if (m_pressed == 0) {
        // Outside the zones the whole window is its caption.
        RECT frame;
        GetWindowRect(&frame);
        const POINT cursor = plat::GetCursorPos();
        // The cursor's offset from the window's corner is kept so that OnMouseMove can hold it
        // fixed.
        m_dragOffset = {cursor.x - frame.left, cursor.y - frame.top};
        m_dragging = true;
        SetCapture();
    }
    Render();
}

void CAboutDlg::OnLButtonUp(UINT, POINT point)
{
    m_dragging = false;
    m_hot = HitTest(point);
    // An action fires only when the release lands on the zone that was pressed. A press on the
    // close button released over a link does nothing, and after a drag m_pressed is 0.
    const int action = m_hot == m_pressed ? m_hot : 0;
    m_pressed = 0;
    if (m_hot == 0 && GetCapture() == this)
        ReleaseCapture();
    // The released state is drawn before the action, which may open a modal page.
    Render();
    PerformAction(action);
}

void CAboutDlg::OnCaptureChanged(plat::Wnd*)
{
    // Losing capture, for example to the page PerformAction opens, ends a drag and drops the
    // pressed look.
    m_dragging = false;
    if (m_pressed != 0) {
        m_pressed = 0;
        Render();
    }
}

bool CAboutDlg::OnEraseBkgnd(plat::DC&)
{
    // The layered window shows m_image, so there is no background to erase or content to paint.
    return true;
}

void CAboutDlg::OnPaint(plat::DC&) {}

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A close request only ends the modal loop, and ShowAboutBox destroys the window afterwards.
    if (message == WM_CLOSE) {
        m_closing = true;
        m_running = false;
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
