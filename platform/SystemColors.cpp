/*
 * Answers system colour, metric, screen and font queries from Qt at three levels. Without a
 * QGuiApplication it gives fixed values. A QGuiApplication adds palette and screen data. A full
 * QApplication adds style metrics, drag distance and wheel settings. GetSysColor checks the
 * thread's SysColorTable before any Qt access, so a thread holding a Scope never touches the
 * palette.
 */
#include "platform/SystemColors.h"

#include "platform/MessageLoop.h"
#include "platform/SysColorTable.h"
#include "platform/qt/Convert.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QScreen>
#include <QStyle>

#include <cassert>
#include <cmath>

namespace plat {

namespace {

// qobject_cast also answers false for a bare QCoreApplication, which has no palette or screens,
// and for a null instance.
bool HasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Fixed colours for use without a GUI. Any index not listed, including COLOR_BTNFACE, falls
// through to the light grey default.
COLORREF ClassicColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: case COLOR_MENU: case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: case COLOR_MENUTEXT: case COLOR_BTNTEXT: case COLOR_INFOTEXT:
    case COLOR_WINDOWFRAME: case COLOR_CAPTIONTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: case COLOR_MENUHILIGHT: case COLOR_ACTIVECAPTION: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_ACTIVEBORDER: return RGB(180, 180, 180);
    case COLOR_APPWORKSPACE: return RGB(171, 171, 171);
    case COLOR_HOTLIGHT: return RGB(0, 102, 204);
    default: return RGB(240, 240, 240);
    }
}

} // namespace

COLORREF GetSysColor(int index)
{
    // The table comes first, so inside a Scope this works on any thread and even without a GUI.
    if (const SysColorTable* table = SysColorTable::Current())
        return table->Get(index);
    if (!HasGui())
        return ClassicColor(index);
    // Another thread would read the palette while the UI thread may replace
    // it: it draws with a table taken on the UI thread instead.
    assert(IsUiThread());
    const QPalette palette = QGuiApplication::palette();
    // Every role is read from the Active group; only COLOR_GRAYTEXT below reads the Disabled group
    // instead.
    auto c = [&](QPalette::ColorRole role) { return ToColorRef(palette.color(QPalette::Active, role)); };
    switch (index) {
    case COLOR_WINDOW: case COLOR_MENU: return c(QPalette::Base);
    case COLOR_WINDOWTEXT: case COLOR_MENUTEXT: case COLOR_WINDOWFRAME: return c(QPalette::Text);
    case COLOR_BTNFACE: case COLOR_MENUBAR: case COLOR_INACTIVECAPTION: case COLOR_INACTIVEBORDER:
    case COLOR_GRADIENTINACTIVECAPTION: case COLOR_BACKGROUND: return c(QPalette::Button);
    case COLOR_BTNTEXT: case COLOR_INACTIVECAPTIONTEXT: return c(QPalette::ButtonText);
    case COLOR_HIGHLIGHT: case COLOR_MENUHILIGHT: case COLOR_ACTIVECAPTION:
    case COLOR_GRADIENTACTIVECAPTION: return c(QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT: case COLOR_CAPTIONTEXT: return c(QPalette::HighlightedText);
    case COLOR_BTNSHADOW: return c(QPalette::Dark);
    case COLOR_3DDKSHADOW: return c(QPalette::Shadow);
    case COLOR_BTNHIGHLIGHT: return c(QPalette::Light);
    case COLOR_3DLIGHT: return c(QPalette::Midlight);
    // Grey text is the palette's disabled text colour, so it follows dark themes as well.
    case COLOR_GRAYTEXT: return ToColorRef(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_INFOBK: return c(QPalette::ToolTipBase);
    case COLOR_INFOTEXT: return c(QPalette::ToolTipText);
    case COLOR_HOTLIGHT: return c(QPalette::Link);
    case COLOR_SCROLLBAR: case COLOR_ACTIVEBORDER: return c(QPalette::Mid);
    case COLOR_APPWORKSPACE: return c(QPalette::Dark);
    // Unknown indices answer Button, the same as COLOR_BTNFACE; SysColorTable::Get gives
    // out-of-range indices the face colour to match.
    default: return c(QPalette::Button);
    }
}

int GetSystemMetrics(int index)
{
    // The screen needs a QGuiApplication and the style a QApplication, and each is checked on its
    // own. Without them, screen sizes answer 0 and style metrics answer fixed pixel values.
    QScreen* screen = HasGui() ? QGuiApplication::primaryScreen() : nullptr;
    QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    switch (index) {
    case SM_CXSCREEN: return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN: return screen ? screen->geometry().height() : 0;
    // The virtual geometry spans all screens, and its origin can be negative when a screen lies
    // left of or above the primary one.
    case SM_XVIRTUALSCREEN: return screen ? screen->virtualGeometry().x() : 0;
    case SM_YVIRTUALSCREEN: return screen ? screen->virtualGeometry().y() : 0;
    case SM_CXVIRTUALSCREEN: return screen ? screen->virtualGeometry().width() : 0;
    case SM_CYVIRTUALSCREEN: return screen ? screen->virtualGeometry().height() : 0;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 17;
    case SM_CYCAPTION: return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 23;
    // Fixed values that no style is asked for, the same with or without a UI.
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    // The title of a floating tool window.
    case SM_CYSMCAPTION: return 17;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG:
        // Both axes share Qt's single drag distance.
        return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::startDragDistance() : 4;
    // Any metric not handled here answers 0.
    default: return 0;
    }
}

int GetWheelScrollLines()
{
    // Without a QApplication this answers 3, and SetWheelScrollLines then does nothing, so a
    // change made there is not kept.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::wheelScrollLines() : 3;
}

void SetWheelScrollLines(int lines)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setWheelScrollLines(lines);
}

int GetScreenDpi()
{
    QScreen* screen = HasGui() ? QGuiApplication::primaryScreen() : nullptr;
    // Rounded to the nearest integer, so 95.9 logical dpi answers 96.
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : -1;
}

int GetScreenBitsPerPixel()
{
    QScreen* screen = HasGui() ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->depth() : 0;
}

LOGFONTW GetMessageFont()
{
    LOGFONTW description;
    // A negative height gives the character height in pixels, as in LOGFONT: a 16-pixel font gives
    // -16, and without a GUI the height is a fixed -12 with no face name set.
    description.lfWeight = FW_NORMAL;
    if (!HasGui()) {
        description.lfHeight = -12;
        return description;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // QFontInfo describes the font actually matched, which can differ from what systemFont
    // requested.
    QFontInfo info(font);
    description.lfHeight = -info.pixelSize();
    description.lfFaceName = ToWString(info.family());
    description.lfWeight = info.bold() ? FW_BOLD : FW_NORMAL;
    description.lfItalic = info.italic() ? 1 : 0;
    return description;
}

// Always true, so callers always take the flat-look branch.
bool IsWindows8OrGreater() { return true; }

} // namespace plat
