/*
 * Maps registry-style key operations onto groups of an INI file read through QSettings. A
 * ProfileKey holds only a file path and a "/"-joined group path. Each operation builds a
 * KeySettings on the stack, does one query or change, and leaves the group when that object ends.
 * KeySettings borrows the thread's batch object for the file when a batch is open, and otherwise
 * opens its own. Changes are synced at once only on an owned object. Values pass through
 * FromVariant and ToVariant on the way in and out.
 */
#include "platform/ProfileKey.h"
#include "platform/qt/Convert.h"
#include "platform/qt/ProfileBatchSettings.h"

#include <QSettings>
#include <QStringList>

#include <optional>

namespace plat {

namespace {

// A settings object positioned at the key's group: the thread's write
// batch's, whose file is written when the batch ends, or one of its own,
// written when a change is committed.
class KeySettings {
public:
    KeySettings(const std::filesystem::path& file, const std::wstring& path) : m_settings(GetBatchSettings(file))
    {
        if (m_settings == nullptr) {
            m_own.emplace(QString::fromStdString(file.string()), QSettings::IniFormat);
            m_settings = &*m_own;
        }
        // The group is entered only for a non-empty path, because the root's values sit at the top
        // level of the file; the flag tells the destructor whether there is a group to leave.
        m_grouped = !path.empty();
        if (m_grouped)
            m_settings->beginGroup(ToQString(path));
    }
    // Leaving the group matters for a batch's shared object: without it, the next key's group
    // would be entered inside this one.
    ~KeySettings()
    {
        if (m_grouped)
            m_settings->endGroup();
    }
    // Not copyable, because m_settings may point into m_own, and a copy would still point into the
    // original's storage.
    KeySettings(const KeySettings&) = delete;
    KeySettings& operator=(const KeySettings&) = delete;
    QSettings* operator->() { return m_settings; }
    // A batched object is not synced here, so the status it reports comes from its earlier work,
    // not from this change.
    long Commit()
    {
        if (m_own)
            m_settings->sync();
        return m_settings->status() == QSettings::NoError ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }

private:
    std::optional<QSettings> m_own;
    QSettings* m_settings;
    bool m_grouped = false;
};

// Example: path "Settings" and name "Window" give "Settings/Window"; at the root, where the path
// is empty, the result is just "Window".
std::wstring ChildPath(const std::wstring& path, const std::wstring& name)
{
    return path.empty() ? name : path + L"/" + name;
}

// Byte arrays come back as Binary. Everything else comes back as String text, including numbers
// that were written as Dword.
ProfileValue FromVariant(const QVariant& variant)
{
    ProfileValue value;
    if (variant.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = variant.toByteArray();
        value.type = ProfileValue::Type::Binary;
        value.data.assign(bytes.begin(), bytes.end());
    } else if (variant.typeId() == QMetaType::QStringList) {
        // An unquoted text with commas, as a person may have typed it.
        value.text = variant.toStringList().join(QStringLiteral(", ")).toStdWString();
    } else {
        value.text = variant.toString().toStdWString();
    }
    return value;
}

// A Dword is stored as an unsigned number. A String's text falls through the switch to the final
// return.
QVariant ToVariant(const ProfileValue& value)
{
    switch (value.type) {
    case ProfileValue::Type::Dword:
        return QVariant(static_cast<uint>(value.number));
    case ProfileValue::Type::Binary:
        return QVariant(QByteArray(reinterpret_cast<const char*>(value.data.data()),
                                   static_cast<qsizetype>(value.data.size())));
    case ProfileValue::Type::String:
        break;
    }
    return QVariant(ToQString(value.text));
}

} // namespace

ProfileKey::ProfileKey() = default;
ProfileKey::ProfileKey(std::filesystem::path file, std::wstring path) : m_file(std::move(file)), m_path(std::move(path)) {}
ProfileKey::~ProfileKey() = default;
ProfileKey::ProfileKey(const ProfileKey&) = default;
ProfileKey& ProfileKey::operator=(const ProfileKey&) = default;

long ProfileKey::OpenSubKey(const std::wstring& name, ProfileKey& key) const
{
    if (!IsValid())
        return ERROR_INVALID_HANDLE;
    KeySettings settings(m_file, ChildPath(m_path, name));
    // A subkey counts as present only if some value lies anywhere below it; allKeys includes
    // nested keys, so a subkey that holds only deeper subkeys still opens. An empty name is
    // refused rather than reopening the parent.
    if (name.empty() || settings->allKeys().isEmpty())
        return ERROR_FILE_NOT_FOUND;
    key = ProfileKey(m_file, ChildPath(m_path, name));
    return ERROR_SUCCESS;
}

long ProfileKey::CreateSubKey(const std::wstring& name, ProfileKey& key) const
{
    if (!IsValid())
        return ERROR_INVALID_HANDLE;
    if (name.empty())
        return ERROR_FILE_NOT_FOUND;
    // Nothing is written here: the group appears in the file with its first value. Writability is
    // checked on the parent's file.
    KeySettings settings(m_file, m_path);
    if (!settings->isWritable())
        return ERROR_ACCESS_DENIED;
    key = ProfileKey(m_file, ChildPath(m_path, name));
    return ERROR_SUCCESS;
}

long ProfileKey::EnumValue(DWORD index, std::wstring& name, ProfileValue& value) const
{
    if (!IsValid())
        return ERROR_INVALID_HANDLE;
    KeySettings settings(m_file, m_path);
    // The list is rebuilt on every call, so indexes stay consistent only while the key is not
    // changed between calls.
    const QStringList names = settings->childKeys();
    if (index >= static_cast<DWORD>(names.size()))
        return ERROR_NO_MORE_ITEMS;
    const QString& key = names[static_cast<qsizetype>(index)];
    name = key.toStdWString();
    value = FromVariant(settings->value(key));
    return ERROR_SUCCESS;
}

long ProfileKey::EnumKey(DWORD index, std::wstring& name) const
{
    if (!IsValid())
        return ERROR_INVALID_HANDLE;
    KeySettings settings(m_file, m_path);
    const QStringList names = settings->childGroups();
    if (index >= static_cast<DWORD>(names.size()))
        return ERROR_NO_MORE_ITEMS;
    name = names[static_cast<qsizetype>(index)].toStdWString();
    return ERROR_SUCCESS;
}

long ProfileKey::GetValueCount(DWORD& values, DWORD& subKeys) const
{
    if (!IsValid())
        return ERROR_INVALID_HANDLE;
    KeySettings settings(m_file, m_path);
    // Both counts are of direct children only.
    values = static_cast<DWORD>(settings->childKeys().size());
    subKeys = static_cast<DWORD>(settings->childGroups().size());
    return ERROR_SUCCESS;
}

long ProfileKey::QueryValue(const std::wstring& name, ProfileValue& value) const
{
    if (!IsValid())
        return ERROR_INVALID_HANDLE;
    KeySettings settings(m_file, m_path);
    const QVariant variant = settings->value(ToQString(name));
    // A name that is absent yields an invalid variant.
    if (!variant.isValid())
        return ERROR_FILE_NOT_FOUND;
    value = FromVariant(variant);
    return ERROR_SUCCESS;
}

long ProfileKey::SetValue(const std::wstring& name, const ProfileValue& value)
{
    if (!IsValid())
        return ERROR_INVALID_HANDLE;
    KeySettings settings(m_file, m_path);
    if (!settings->isWritable())
        return ERROR_ACCESS_DENIED;
    settings->setValue(ToQString(name), ToVariant(value));
    return settings.Commit();
}

long ProfileKey::DeleteValue(const std::wstring& name)
{
    if (!IsValid())
        return ERROR_INVALID_HANDLE;
    KeySettings settings(m_file, m_path);
    // Existence is checked before writability, so a missing value answers not found even when the
    // file is read-only.
    if (!settings->contains(ToQString(name)))
        return ERROR_FILE_NOT_FOUND;
    if (!settings->isWritable())
        return ERROR_ACCESS_DENIED;
    settings->remove(ToQString(name));
    return settings.Commit();
}

long ProfileKey::DeleteSubKey(const std::wstring& name)
{
    ProfileKey sub;
    // Opening the subkey first means an empty or absent subkey answers not found, just as
    // OpenSubKey does.
    const long result = OpenSubKey(name, sub);
    if (result != ERROR_SUCCESS)
        return result;
    KeySettings settings(m_file, m_path);
    if (!settings->isWritable())
        return ERROR_ACCESS_DENIED;
    // Removing a group's name removes every key under it.
    settings->remove(ToQString(name));
    return settings.Commit();
}

} // namespace plat
