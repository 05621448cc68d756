#include "platform/Font.h"

#include "platform/DC.h"
#include "platform/qt/Convert.h"
#include "platform/qt/FontImpl.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace plat {

bool IsSymbolFace(const std::wstring& face)
{
    return QString::fromStdWString(face).compare(QStringLiteral("Marlett"), Qt::CaseInsensitive) == 0;
}

QFont DefaultQFont()
{
    if (QGuiApplication::instance() != nullptr)
        return QGuiApplication::font();
    QFont font;
    font.setPixelSize(13);
    return font;
}

Font::Font() = default;
Font::~Font() = default;

Font::Font(const Font& other) : m_log(other.m_log), m_valid(other.m_valid)
{
    if (other.m_impl)
        m_impl = std::make_unique<Impl>(*other.m_impl);
}

Font& Font::operator=(const Font& other)
{
    if (this != &other) {
        m_log = other.m_log;
        m_valid = other.m_valid;
        m_impl = other.m_impl ? std::make_unique<Impl>(*other.m_impl) : nullptr;
    }
    return *this;
}

bool Font::CreateFontIndirect(const LOGFONTW& description)
{
    QFont font = DefaultQFont();
    // The symbol font of the original platform is drawn with the UI font
    // and its glyph letters translated (see the context's text output).
    if (!description.lfFaceName.empty() && !IsSymbolFace(description.lfFaceName))
        font.setFamily(ToQString(description.lfFaceName));
    font.setWeight(description.lfWeight >= FW_BOLD ? QFont::Bold
                   : description.lfWeight > 0 && description.lfWeight < FW_NORMAL ? QFont::Light
                                                                                : QFont::Normal);
    font.setItalic(description.lfItalic != 0);
    font.setUnderline(description.lfUnderline != 0);
    font.setStrikeOut(description.lfStrikeOut != 0);
    if (description.lfHeight < 0) {
        font.setPixelSize(-description.lfHeight);
    } else if (description.lfHeight > 0) {
        // A positive height is the cell height (ascent + descent): scale the
        // em size so that the cell comes out at that height.
        font.setPixelSize(description.lfHeight);
        QFontMetricsF metrics(font);
        double cell = metrics.ascent() + metrics.descent();
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(description.lfHeight * description.lfHeight / cell))));
    }
    if (description.lfWidth > 0) {
        // The average character width asked for: the face is stretched to it.
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(std::clamp(int(std::lround(100.0 * description.lfWidth / natural)), 1, 4000));
    }
    m_impl = std::make_unique<Impl>(Impl{font});
    m_log = description;
    m_valid = true;
    return true;
}

bool Font::CreatePointFont(int pointSizeTenths, const std::wstring& faceName)
{
    LOGFONTW description;
    description.lfFaceName = faceName;
    // 96 logical pixels per inch, 72 points per inch.
    description.lfHeight = -static_cast<int>(std::lround(pointSizeTenths * 96.0 / 720.0));
    return CreateFontIndirect(description);
}

bool Font::CreatePointFont(int pointSizeTenths, const std::wstring& faceName, const DC& dc)
{
    LOGFONTW description;
    description.lfFaceName = faceName;
    description.lfHeight = -static_cast<int>(std::lround(pointSizeTenths * dc.GetDeviceCaps(LOGPIXELSY) / 720.0));
    return CreateFontIndirect(description);
}

void Font::DeleteObject()
{
    m_impl.reset();
    m_valid = false;
    m_log = LOGFONTW();
}

} // namespace plat
