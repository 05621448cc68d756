// Text output and measurement of the drawing context.

#include "platform/DC.h"

#include "core/TextCutWatch.h"
#include "platform/qt/Convert.h"
#include "platform/qt/DCImpl.h"
#include "platform/qt/FontImpl.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace plat {

namespace {

// Translates DT_ format bits into Qt alignment and text flags. DT_RIGHT wins over DT_CENTER.
// Vertical alignment is honoured only for single-line text; multi-line text is always top-aligned.
int QtTextFlags(UINT format)
{
    int flags = 0;
    flags |= (format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_BOTTOM) ? Qt::AlignBottom : (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // "&" marks the next character as the accelerator and is not drawn.
    if (format & DT_HIDEPREFIX)
        flags |= Qt::TextHideMnemonic;
    else if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

// Each line is elided on its own to the given width. DT_PATH_ELLIPSIS cuts in the middle; every
// other ellipsis mode cuts at the right end.
QString Elide(const QString& text, const QFontMetrics& metrics, UINT format, int width)
{
    Qt::TextElideMode mode = (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = metrics.elidedText(line, mode, width);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// For a symbol face, each glyph letter is replaced with a Unicode look-alike, so the symbol draws
// in whatever font Qt actually uses. Letters outside the table stay unchanged. An empty font or
// any other face returns the text as it is.
QString DisplayText(const Font& font, const std::wstring& text)
{
    QString content = ToQString(text);
    if (font.IsEmpty() || !IsSymbolFace(font.GetLogFont().lfFaceName))
        return content;
    for (QChar& c : content) {
        switch (c.unicode()) {
        case '0': c = QChar(0x2581); break; // minimise
        case '1': c = QChar(0x25A1); break; // maximise
        case '2': c = QChar(0x2750); break; // restore
        case '3': c = QChar(0x25C0); break; // arrow left
        case '4': c = QChar(0x25B6); break; // arrow right
        case '5': c = QChar(0x25B2); break; // arrow up
        case '6': c = QChar(0x25BC); break; // arrow down
        case 'a': c = QChar(0x2713); break; // check mark
        case 'h': c = QChar('?'); break;    // help
        case 'n': c = QChar(0x25CF); break; // radio bullet
        case 'r': c = QChar(0x2715); break; // close
        default: break;
        }
    }
    return content;
}

int DC::DrawText(const std::wstring& text, RECT* rect, UINT format)
{
    if (rect == nullptr)
        return 0;
    QPainter* p = m_impl->Begin();
    QFont font = ToQFont(m_impl->state.font);
    // When painting is possible, the text is measured against the painter's device so sizes match
    // its resolution; otherwise the default device is used.
    QFontMetrics metrics = p != nullptr ? QFontMetrics(font, p->device()) : QFontMetrics(font);
    QString content = DisplayText(m_impl->state.font, text);
    const int flags = QtTextFlags(format);
    QRect box = ToQRect(*rect);
    // Ellipses are applied only to text that is not word-wrapped. Both the full and the shortened
    // text are passed to TextCutWatch.
    const bool elide = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && !(format & DT_WORDBREAK);
    if (elide) {
        const QString whole = content;
        content = Elide(content, metrics, format, std::max(0, box.width()));
        TextCutWatch::Report(whole.toStdWString(), content.toStdWString());
    }
    if (format & DT_CALCRECT) {
        // DT_CALCRECT only measures. Width is bounded only for word wrap, and the alignment bits
        // are cleared so the result starts at the rectangle's left and top. Only right and bottom
        // are changed.
        QRect limits(box.left(), box.top(), (format & DT_WORDBREAK) ? std::max(1, box.width()) : 0x3FFFFFFF, 0x3FFFFFFF);
        QRect used = metrics.boundingRect(limits, flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), content);
        // Empty text is zero wide. It is one line high when single-line and zero high otherwise.
        if (content.isEmpty())
            used.setSize(QSize(0, (format & DT_SINGLELINE) ? metrics.height() : 0));
        rect->right = rect->left + used.width();
        rect->bottom = rect->top + used.height();
        return used.height();
    }
    // Measuring works without a painter, but drawing needs one.
    if (p == nullptr)
        return 0;
    p->setFont(font);
    QRect used = metrics.boundingRect(box, flags, content);
    // An opaque background fills only the space the text uses, kept inside the rectangle.
    if (m_impl->state.bkMode == OPAQUE)
        p->fillRect(used & box, ToQColor(m_impl->state.bkColour));
    p->setBackgroundMode(Qt::TransparentMode);
    p->setPen(ToQColor(m_impl->state.textColour));
    p->save();
    // The clip is set inside save and restore, so it is removed again after drawing.
    if (!(format & DT_NOCLIP))
        p->setClipRect(box, Qt::IntersectClip);
    p->drawText(box, flags, content);
    p->restore();
    return used.height();
}

bool DC::TextOut(int x, int y, const std::wstring& text)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return false;
    QFont font = ToQFont(m_impl->state.font);
    QFontMetrics metrics(font, p->device());
    QString content = DisplayText(m_impl->state.font, text);
    const UINT align = m_impl->state.textAlign;
    const int width = metrics.horizontalAdvance(content);
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE contains the TA_BOTTOM bit, so the full
    // values are compared first. For example, with a width of 40 and TA_CENTER, dx is -20. Top
    // alignment moves the baseline down by the ascent.
    int dx = (align & TA_CENTER) == TA_CENTER ? -width / 2 : (align & TA_RIGHT) ? -width : 0;
    int baseline = (align & TA_BASELINE) == TA_BASELINE ? 0
                   : (align & TA_BOTTOM)                ? -metrics.descent()
                                                        : metrics.ascent();
    p->save();
    p->translate(x, y);
    // Escapement turns the text counter-clockwise around its reference point.
    if (const int escapement = m_impl->state.font.GetLogFont().lfEscapement; escapement != 0)
        p->rotate(-escapement / 10.0);
    p->setFont(font);
    // The background box starts at the top of the text cell, which is the ascent above the
    // baseline.
    if (m_impl->state.bkMode == OPAQUE)
        p->fillRect(QRect(dx, baseline - metrics.ascent(), width, metrics.height()), ToQColor(m_impl->state.bkColour));
    p->setBackgroundMode(Qt::TransparentMode);
    p->setPen(ToQColor(m_impl->state.textColour));
    p->drawText(QPoint(dx, baseline), content);
    p->restore();
    return true;
}

// Measured against the default device, not the painter's, so on some devices the result can differ
// from what DrawText measures.
SIZE DC::GetTextExtent(const std::wstring& text) const
{
    QFont font = ToQFont(m_impl->state.font);
    QFontMetrics metrics(font);
    QString content = DisplayText(m_impl->state.font, text);
    return SIZE{metrics.horizontalAdvance(content), metrics.height()};
}

bool DC::GetTextMetrics(TEXTMETRICW* metrics) const
{
    if (metrics == nullptr)
        return false;
    QFontMetrics m(ToQFont(m_impl->state.font));
    metrics->tmAscent = m.ascent();
    metrics->tmDescent = m.descent();
    metrics->tmHeight = m.ascent() + m.descent();
    // Internal leading is the height minus the font's pixel size, but never below zero. For
    // example, ascent 12, descent 4 and pixel size 13 give 3.
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - QFontInfo(ToQFont(m_impl->state.font)).pixelSize());
    metrics->tmExternalLeading = std::max(0, m.leading());
    metrics->tmAveCharWidth = m.averageCharWidth();
    metrics->tmMaxCharWidth = m.maxWidth();
    return true;
}

} // namespace plat
