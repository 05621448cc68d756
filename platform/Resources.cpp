#include "platform/Resources.h"

#include "platform/qt/Convert.h"
#include "platform/qt/ResourceFiles.h"

#include <QDir>
#include <QFile>

#include <map>
#include <mutex>

// Resources of a static library must be registered by name from code that is
// linked in; the registration is global, not namespaced.
static void RegisterCompiledResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace plat {

void EnsureResources()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterCompiledResources(); });
}

namespace {

using Table = std::map<UINT, std::wstring>;

std::wstring Unescape(const QString& text)
{
    std::wstring out;
    const std::wstring in = ToWString(text);
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != L'\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        switch (in[++i]) {
        case L'n': out += L'\n'; break;
        case L't': out += L'\t'; break;
        case L'r': out += L'\r'; break;
        default: out += in[i]; break;
        }
    }
    return out;
}

// Lines "id<TAB>text"; '#' starts a comment line.
Table ReadTable(const QString& path)
{
    Table table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(QLatin1Char('\r'));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        const UINT id = tab > 0 ? line.left(tab).toUInt(&ok) : 0;
        if (ok)
            table[id] = Unescape(line.mid(tab + 1));
    }
    return table;
}

struct Strings {
    std::mutex mutex;
    std::wstring language = L"eng";
    Table english;
    Table german;
    bool loaded = false;
};

Strings& GetStrings()
{
    static Strings strings;
    std::lock_guard lock(strings.mutex);
    if (!strings.loaded) {
        EnsureResources();
        strings.english = ReadTable(QStringLiteral(":/strings/en.txt"));
        strings.german = ReadTable(QStringLiteral(":/strings/de.txt"));
        strings.loaded = true;
    }
    return strings;
}

} // namespace

void SetResourceLanguage(const std::wstring& code)
{
    Strings& strings = GetStrings();
    std::lock_guard lock(strings.mutex);
    strings.language = code;
}

std::wstring GetResourceLanguage()
{
    Strings& strings = GetStrings();
    std::lock_guard lock(strings.mutex);
    return strings.language;
}

std::wstring LoadString(UINT id)
{
    Strings& strings = GetStrings();
    std::lock_guard lock(strings.mutex);
    if (strings.language == L"deu")
        if (auto it = strings.german.find(id); it != strings.german.end())
            return it->second;
    auto it = strings.english.find(id);
    return it != strings.english.end() ? it->second : std::wstring();
}

bool HasString(UINT id)
{
    Strings& strings = GetStrings();
    std::lock_guard lock(strings.mutex);
    return strings.english.count(id) != 0;
}

QString FindResourceFile(UINT id, const std::wstring& type)
{
    EnsureResources();
    const QString folder = type == RT_BITMAP ? QStringLiteral("bitmaps") : ToQString(type).toLower();
    const QDir dir(QStringLiteral(":/") + folder);
    const QStringList matches = dir.entryList({QString::number(id) + QStringLiteral(".*")}, QDir::Files);
    return matches.isEmpty() ? QString() : dir.filePath(matches.first());
}

bool LoadResourceData(UINT id, const std::wstring& type, std::vector<unsigned char>& data)
{
    data.clear();
    const QString path = FindResourceFile(id, type);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    data.assign(bytes.begin(), bytes.end());
    return !data.empty();
}

} // namespace plat
