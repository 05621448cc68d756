/*
 * Keeps the application's settings in an INI file per scope and reads and writes typed entries in
 * it through ProfileKey. The folder comes from the XDG variables, falling back to ~/.config or
 * /etc/xdg, and the file sits under the registry key folder as the profile name plus .ini. Both
 * names are process-wide and guarded by g_namesLock. Each read or write opens the user-scope
 * section anew, and an empty section means the file's root key.
 */
#include "platform/Profile.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

namespace plat {

namespace {

// Guards the two names below, since SetNames may change them while others read them.
std::mutex g_namesLock;
std::wstring g_registryKey = L"Quenterhalm";
std::wstring g_profileName = L"KelvoraViewer";

// An absolute folder from the variable, else the fallback; for a list
// variable the first absolute entry.
std::filesystem::path FolderFromEnvironment(const char* variable, bool list, const std::filesystem::path& fallback)
{
    const char* value = std::getenv(variable);
    std::string text = value ? value : "";
    while (!text.empty()) {
        // Only a list variable is split at colons: for XDG_CONFIG_DIRS "rel:/a:/b" the entries are
        // tried in order and /a is returned. A single-folder value that is not absolute falls
        // through to the fallback.
        const std::size_t colon = list ? text.find(':') : std::string::npos;
        const std::string entry = text.substr(0, colon);
        if (!entry.empty() && entry.front() == '/')
            return entry;
        text = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    }
    return fallback;
}

std::filesystem::path HomeConfig()
{
    const char* home = std::getenv("HOME");
    // An unset or empty HOME gives /.config.
    return std::filesystem::path(home && *home ? home : "/") / ".config";
}

ProfileKey Section(const std::wstring& section)
{
    ProfileKey root = Profile::GetRoot(ProfileScope::User);
    return section.empty() ? root : ProfileKey(root.GetFile(), section);
}

bool Query(const std::wstring& section, const std::wstring& entry, ProfileValue& value)
{
    return Section(section).QueryValue(entry, value) == ERROR_SUCCESS;
}

bool Write(const std::wstring& section, const std::wstring& entry, const ProfileValue& value)
{
    return Section(section).SetValue(entry, value) == ERROR_SUCCESS;
}

} // namespace

void Profile::SetNames(const std::wstring& registryKey, const std::wstring& profileName)
{
    std::lock_guard<std::mutex> lock(g_namesLock);
    g_registryKey = registryKey;
    g_profileName = profileName;
}

std::wstring Profile::GetRegistryKey()
{
    std::lock_guard<std::mutex> lock(g_namesLock);
    return g_registryKey;
}

std::wstring Profile::GetProfileName()
{
    std::lock_guard<std::mutex> lock(g_namesLock);
    return g_profileName;
}

std::filesystem::path Profile::GetFilePath(ProfileScope scope)
{
    const std::filesystem::path folder = scope == ProfileScope::User
        ? FolderFromEnvironment("XDG_CONFIG_HOME", false, HomeConfig())
        : FolderFromEnvironment("XDG_CONFIG_DIRS", true, "/etc/xdg");
    // With XDG_CONFIG_HOME unset and HOME /home/u, this is /home/u/.config, then the registry key
    // folder, then the profile name plus .ini.
    return folder / GetRegistryKey() / (GetProfileName() + L".ini");
}

ProfileKey Profile::GetRoot(ProfileScope scope)
{
    return ProfileKey(GetFilePath(scope), std::wstring());
}

std::wstring Profile::GetString(const std::wstring& section, const std::wstring& entry, const std::wstring& defaultValue)
{
    ProfileValue value;
    // Only a string-typed entry is read. Any other type gives the default, as a missing entry
    // does.
    if (!Query(section, entry, value) || value.type != ProfileValue::Type::String)
        return defaultValue;
    return value.text;
}

int Profile::GetInt(const std::wstring& section, const std::wstring& entry, int defaultValue)
{
    ProfileValue value;
    if (!Query(section, entry, value) || value.type != ProfileValue::Type::String)
        return defaultValue;
    try {
        std::size_t used = 0;
        const long long number = std::stoll(value.text, &used, 10);
        // The whole text must be a decimal number: "42" gives 42, while "42x" stops after 2 of its
        // 3 characters and gives the default.
        return used == value.text.size() ? static_cast<int>(number) : defaultValue;
    } catch (const std::logic_error&) {
        // Reached when stoll throws: invalid_argument when there are no digits, out_of_range when
        // the value does not fit a long long.
        return defaultValue;
    }
}

bool Profile::GetBinary(const std::wstring& section, const std::wstring& entry, std::vector<BYTE>& data)
{
    ProfileValue value;
    if (!Query(section, entry, value) || value.type != ProfileValue::Type::Binary)
        return false;
    data = std::move(value.data);
    return true;
}

bool Profile::WriteString(const std::wstring& section, const std::wstring& entry, const std::wstring& text)
{
    ProfileValue value;
    value.text = text;
    return Write(section, entry, value);
}

bool Profile::WriteInt(const std::wstring& section, const std::wstring& entry, int number)
{
    ProfileValue value;
    value.type = ProfileValue::Type::Dword;
    // The int is stored as its two's-complement bits, so -1 becomes 0xFFFFFFFF.
    value.number = static_cast<DWORD>(number);
    return Write(section, entry, value);
}

bool Profile::WriteBinary(const std::wstring& section, const std::wstring& entry, const std::vector<BYTE>& data)
{
    ProfileValue value;
    value.type = ProfileValue::Type::Binary;
    value.data = data;
    return Write(section, entry, value);
}

bool Profile::DeleteEntry(const std::wstring& section, const std::wstring& entry)
{
    return Section(section).DeleteValue(entry) == ERROR_SUCCESS;
}

bool Profile::DeleteSection(const std::wstring& section)
{
    // The section is deleted as a subkey of the user-scope root.
    return GetRoot(ProfileScope::User).DeleteSubKey(section) == ERROR_SUCCESS;
}

} // namespace plat
