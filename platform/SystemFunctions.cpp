/*
 * Implements the theme, gradient, composition and layered-window entry points that SystemLibrary
 * hands out by name, drawing through the Qt style onto a DC's painter. A theme handle holds only
 * the upper-cased class list. OpenThemeData allocates it, the drawing and measuring calls branch
 * on that text, and CloseThemeData deletes it. Each drawing call works between SaveDC and
 * RestoreDC, so its clip, colour and mode changes end with the call.
 */
#include "platform/qt/SystemFunctions.h"

#include "platform/DC.h"
#include "platform/SystemColors.h"
#include "platform/Wnd.h"
#include "platform/qt/Convert.h"
#include "platform/qt/DCImpl.h"
#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>

#include <string>

namespace plat {

struct HTHEME__ {
    // The whole list is compared, so "Button" matches "BUTTON" but a list such as "BUTTON;EDIT"
    // matches no class and is drawn as the generic box.
    std::wstring className;
};

namespace sys {

namespace {

// The answer for a null window or one not yet created.
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);

// Parts and states of the classes drawn here.
constexpr int BP_PUSHBUTTON = 1;
constexpr int BP_RADIOBUTTON = 2;
constexpr int BP_CHECKBOX = 3;
constexpr int PBS_HOT = 2;
constexpr int PBS_PRESSED = 3;
constexpr int PBS_DISABLED = 4;
constexpr int PBS_DEFAULTED = 5;
constexpr int PP_CHUNK = 3;
constexpr int PP_FILL = 5;

// Null without a QApplication; callers then fail or use their fallback.
QStyle* Style()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
}

// Linear interpolation in 16-bit channel units, with t from 0 to 1: a=0, b=0xFF00, t=0.5 gives
// 0x7F80.
WORD Channel(WORD a, WORD b, double t) { return WORD(a + (double(b) - double(a)) * t); }

std::wstring Upper(std::wstring text)
{
    // Only ASCII letters are changed; others stay as they are.
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z')
            c = wchar_t(c - L'a' + L'A');
    return text;
}

} // namespace

bool GradientFill(DC* dc, const TRIVERTEX* vertices, UINT vertexCount, const GRADIENT_RECT* rects, UINT rectCount,
                  UINT mode)
{
    // Modes greater than GRADIENT_FILL_RECT_V are refused before anything is drawn.
    if (dc == nullptr || vertices == nullptr || rects == nullptr || mode > GRADIENT_FILL_RECT_V)
        return false;
    for (UINT i = 0; i < rectCount; ++i) {
        // A bad vertex index ends the call with false, but any rectangles before it have already
        // been drawn.
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
            return false;
        TRIVERTEX a = vertices[rects[i].UpperLeft], b = vertices[rects[i].LowerRight];
        // The corners are put in order so a reversed rectangle still fills, but each colour stays
        // with the vertex it came from.
        if (a.x > b.x)
            std::swap(a.x, b.x);
        if (a.y > b.y)
            std::swap(a.y, b.y);
        const bool horizontal = mode == GRADIENT_FILL_RECT_H;
        // Each step draws a one-pixel strip along the gradient axis, and the far edge b.x or b.y
        // is excluded.
        const int steps = horizontal ? b.x - a.x : b.y - a.y;
        for (int s = 0; s < steps; ++s) {
            // t reaches 1 on the last strip, so both end colours appear exactly: 5 steps give t =
            // 0, 0.25, 0.5, 0.75, 1, and a single strip takes the first colour.
            const double t = steps > 1 ? double(s) / (steps - 1) : 0.0;
            // Shifting by 8 turns each 16-bit channel back into 8 bits, so 0x7F80 gives 0x7F;
            // Alpha is not used.
            const COLORREF colour = RGB(BYTE(Channel(a.Red, b.Red, t) >> 8), BYTE(Channel(a.Green, b.Green, t) >> 8),
                                        BYTE(Channel(a.Blue, b.Blue, t) >> 8));
            if (horizontal)
                dc->FillSolidRect(a.x + s, a.y, 1, b.y - a.y, colour);
            else
                dc->FillSolidRect(a.x, a.y + s, b.x - a.x, 1, colour);
        }
    }
    return true;
}

bool IsThemeActive()
{
    // Any thread may ask; the style itself is not touched here.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

HRESULT SetWindowTheme(Wnd* wnd, const wchar_t*, const wchar_t*)
{
    // The look follows the application's style; a window has no own theme.
    return wnd != nullptr && wnd->IsCreated() ? S_OK : E_HANDLE;
}

HTHEME OpenThemeData(Wnd*, const wchar_t* classList)
{
    // Without a QApplication style there is no theme handle, and the caller draws without themes.
    if (classList == nullptr || Style() == nullptr)
        return nullptr;
    return new HTHEME__{Upper(classList)};
}

HRESULT CloseThemeData(HTHEME theme)
{
    delete theme;
    return S_OK;
}

HRESULT DrawThemeBackground(HTHEME theme, DC* dc, int part, int state, const RECT* rect, const RECT* clip)
{
    if (theme == nullptr || dc == nullptr || rect == nullptr)
        return E_INVALIDARG;
    QStyle* style = Style();
    const int saved = dc->SaveDC();
    // The clip is intersected inside the saved state, so it stops applying at RestoreDC.
    if (clip != nullptr)
        dc->IntersectClipRect(*clip);
    QPainter* painter = dc->GetImpl()->Begin();
    // This failure path also restores the DC, just as the success path does.
    if (style == nullptr || painter == nullptr) {
        dc->RestoreDC(saved);
        return E_FAIL;
    }
    const QRect box = ToQRect(*rect);
    if (theme->className == L"BUTTON") {
        QStyleOptionButton option;
        option.rect = box;
        option.palette = QApplication::palette();
        option.state = QStyle::State_Enabled;
        if (part == BP_PUSHBUTTON) {
            // PBS_PRESSED sinks the button and every other state raises it. Hot adds mouse-over,
            // disabled clears enabled, and defaulted marks the default button.
            option.state |= state == PBS_PRESSED ? QStyle::State_Sunken : QStyle::State_Raised;
            if (state == PBS_HOT)
                option.state |= QStyle::State_MouseOver;
            if (state == PBS_DISABLED)
                option.state &= ~QStyle::State_Enabled;
            if (state == PBS_DEFAULTED)
                option.features |= QStyleOptionButton::DefaultButton;
            style->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, painter);
        } else {
            // States 1-4 unchecked, 5-8 checked, 9-12 mixed.
            option.state |= state >= 9 ? QStyle::State_NoChange : state >= 5 ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(part == BP_RADIOBUTTON ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                                 &option, painter);
        }
    } else if (theme->className == L"PROGRESS" && (part == PP_CHUNK || part == PP_FILL)) {
        // The chunk and the fill are solid highlight; any other progress part gets the style's
        // groove.
        painter->fillRect(box, QApplication::palette().color(QPalette::Highlight));
    } else if (theme->className == L"PROGRESS") {
        QStyleOptionProgressBar option;
        option.rect = box;
        option.palette = QApplication::palette();
        option.state = QStyle::State_Enabled;
        style->drawControl(QStyle::CE_ProgressBarGroove, &option, painter);
    } else {
        // Any other class gets a flat face-coloured box framed in the shadow colour.
        dc->FillSolidRect(*rect, GetSysColor(COLOR_BTNFACE));
        dc->FrameRect(*rect, Brush(GetSysColor(COLOR_BTNSHADOW)));
    }
    dc->RestoreDC(saved);
    return S_OK;
}

HRESULT DrawThemeText(HTHEME theme, DC* dc, int, int state, const wchar_t* text, int length, DWORD textFlags, DWORD,
                      const RECT* rect)
{
    if (theme == nullptr || dc == nullptr || text == nullptr || rect == nullptr)
        return E_INVALIDARG;
    // A negative length means the text ends at its terminating null.
    std::wstring content = length < 0 ? std::wstring(text) : std::wstring(text, std::size_t(length));
    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    // The part is ignored, so the PBS_DISABLED value greys text in any class.
    dc->SetTextColor(GetSysColor(state == PBS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    RECT box = *rect;
    // A copy is passed because DrawText takes a writable rectangle and the caller's is const.
    dc->DrawText(content, &box, textFlags);
    dc->RestoreDC(saved);
    return S_OK;
}

HRESULT GetThemeBackgroundContentRect(HTHEME theme, DC*, int, int, const RECT* bounds, RECT* content)
{
    if (theme == nullptr || bounds == nullptr || content == nullptr)
        return E_INVALIDARG;
    // Button content sits 3 pixels in from each edge, other classes 1: the button {0,0,100,30}
    // gives {3,3,97,27}.
    const int inset = theme->className == L"BUTTON" ? 3 : 1;
    *content = RECT{bounds->left + inset, bounds->top + inset, bounds->right - inset, bounds->bottom - inset};
    return S_OK;
}

HRESULT GetThemePartSize(HTHEME theme, DC*, int part, int, const RECT* rect, int, SIZE* size)
{
    if (theme == nullptr || size == nullptr)
        return E_INVALIDARG;
    QStyle* style = Style();
    // Only check and radio boxes have a size from the style. Every other part answers the
    // rectangle's own size, or 0×0 with no rectangle, whatever size kind is asked.
    if (theme->className == L"BUTTON" && (part == BP_CHECKBOX || part == BP_RADIOBUTTON) && style != nullptr) {
        const bool radio = part == BP_RADIOBUTTON;
        *size = SIZE{style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth),
                     style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight)};
        return S_OK;
    }
    *size = rect != nullptr ? SIZE{rect->right - rect->left, rect->bottom - rect->top} : SIZE{};
    return S_OK;
}

HRESULT DwmIsCompositionEnabled(bool* enabled)
{
    if (enabled == nullptr)
        return E_INVALIDARG;
    // Every desktop the layer runs on composes its windows.
    *enabled = true;
    return S_OK;
}

HRESULT DwmGetColorizationColor(DWORD*, bool*)
{
    // No desktop accent colour is known here; callers fall back to button face.
    return E_FAIL;
}

bool SetLayeredWindowAttributes(Wnd* wnd, COLORREF, BYTE alpha, DWORD flags)
{
    // The colour key is not used; only LWA_ALPHA has an effect, mapping 0..255 onto opacity 0..1
    // (128 gives about 0.5). True is still returned when that flag is absent.
    if (wnd == nullptr || ImplOf(*wnd)->widget == nullptr)
        return false;
    if (flags & LWA_ALPHA)
        ImplOf(*wnd)->widget->setWindowOpacity(alpha / 255.0);
    return true;
}

} // namespace sys
} // namespace plat
