#pragma once
// The program's profile: per-user settings in an INI file in the user's XDG
// config folder ($XDG_CONFIG_HOME, else ~/.config), read-only machine-wide
// ones (the "DefaultSettings" and the default "Language") in the first
// folder of $XDG_CONFIG_DIRS (else /etc/xdg). The file is
// <folder>/<registry key>/<profile name>.ini; the names start as
// "Quenterhalm" and "KelvoraViewer". Sections are the root's subkeys.

#include "platform/ProfileKey.h"

#include <string>
#include <vector>

namespace plat {

enum class ProfileScope { User, Machine };

class Profile {
public:
    static void SetNames(const std::wstring& registryKey, const std::wstring& profileName);
    static std::wstring GetRegistryKey();
    static std::wstring GetProfileName();
    // Worked out from the environment on every call.
    static std::filesystem::path GetFilePath(ProfileScope scope);
    static ProfileKey GetRoot(ProfileScope scope);

    // The per-user values of a section.
    static std::wstring GetString(const std::wstring& section, const std::wstring& entry,
                                  const std::wstring& defaultValue = {});
    static int GetInt(const std::wstring& section, const std::wstring& entry, int defaultValue);
    static bool GetBinary(const std::wstring& section, const std::wstring& entry, std::vector<BYTE>& data);
    static bool WriteString(const std::wstring& section, const std::wstring& entry, const std::wstring& value);
    static bool WriteInt(const std::wstring& section, const std::wstring& entry, int value);
    static bool WriteBinary(const std::wstring& section, const std::wstring& entry, const std::vector<BYTE>& data);
    static bool DeleteEntry(const std::wstring& section, const std::wstring& entry);
    static bool DeleteSection(const std::wstring& section);
};

} // namespace plat
