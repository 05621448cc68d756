/*
 * Looks up strings and binary resources compiled into the Qt resource system. The language code is
 * a process-wide value kept under a mutex, with "eng" as the default. LoadString tries the German
 * table only when the code is "deu", and otherwise goes to English. Binary resources are found by
 * id under ":/<folder>" with any extension, after EnsureResources has registered the compiled
 * resources once.
 */
#include "platform/Resources.h"

#include "core/StringTable.h"

#include "platform/qt/Convert.h"
#include "platform/qt/ResourceFiles.h"

#include <QDir>
#include <QFile>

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
    // call_once runs the registration once, even when several threads call this at the same time.
    static std::once_flag once;
    std::call_once(once, [] { RegisterCompiledResources(); });
}

namespace {

struct Language {
    std::mutex mutex;
    std::wstring code = L"eng";
};

Language& GetLanguage()
{
    static Language language;
    return language;
}

} // namespace

void SetResourceLanguage(const std::wstring& code)
{
    Language& language = GetLanguage();
    std::lock_guard lock(language.mutex);
    language.code = code;
}

std::wstring GetResourceLanguage()
{
    Language& language = GetLanguage();
    std::lock_guard lock(language.mutex);
    return language.code;
}

std::wstring LoadString(UINT id)
{
    if (GetResourceLanguage() == L"deu")
        if (auto it = GermanStrings().find(id); it != GermanStrings().end())
            return it->second;
    return LoadEnglishString(id);
}

bool HasString(UINT id)
{
    // Only the English table is consulted.
    return EnglishStrings().count(id) != 0;
}

QString FindResourceFile(UINT id, const std::wstring& type)
{
    EnsureResources();
    const QString folder = type == RT_BITMAP ? QStringLiteral("bitmaps") : ToQString(type).toLower();
    const QDir dir(QStringLiteral(":/") + folder);
    // A pattern such as "130.*" matches a file named by the id with any extension; the first match
    // is the one used.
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
    // An empty file counts the same as a missing one.
    return !data.empty();
}

} // namespace plat
