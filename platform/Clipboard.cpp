#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace plat {

namespace {

QClipboard* SystemClipboard()
{
    return QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr;
}

// UTF-16 to code points; a lone surrogate carries no character and is left out.
std::wstring FromUtf16(const QString& text)
{
    std::wstring result;
    result.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result.push_back(wchar_t(QChar::surrogateToUcs4(ch, text[i + 1])));
            ++i;
        } else if (!ch.isSurrogate()) {
            result.push_back(wchar_t(ch.unicode()));
        }
    }
    return result;
}

// Code points to UTF-16 units as they stand: a surrogate code point becomes
// a lone unit, just as another program may leave one.
QString ToUtf16(const std::wstring& text)
{
    QString result;
    result.reserve(qsizetype(text.size()));
    for (wchar_t ch : text) {
        const char32_t code = char32_t(ch);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            result.append(QChar(QChar::highSurrogate(code)));
            result.append(QChar(QChar::lowSurrogate(code)));
        } else if (code < 0x10000) {
            result.append(QChar(char16_t(code)));
        }
    }
    return result;
}

} // namespace

std::optional<std::wstring> Clipboard::GetText()
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr || !data->hasText())
        return std::nullopt;
    return FromUtf16(data->text());
}

bool Clipboard::SetText(const std::wstring& text)
{
    QClipboard* clipboard = SystemClipboard();
    if (clipboard == nullptr)
        return false;
    clipboard->setText(ToUtf16(text));
    return true;
}

void Clipboard::Clear()
{
    if (QClipboard* clipboard = SystemClipboard())
        clipboard->clear();
}

} // namespace plat
