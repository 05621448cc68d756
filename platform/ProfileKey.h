#pragma once
// An open key of the profile: the registry-shaped view of one settings file.
// A key holds named values and subkeys; the root of a scope is the
// program's own key. Operations answer registry-style codes.

#include "core/WinTypes.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plat {

constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_NO_MORE_ITEMS = 259;

// One value: text, number or bytes. Numbers are kept as their decimal text
// in the file, so a copied number reads back as text that parses to it.
struct ProfileValue {
    enum class Type { String, Dword, Binary };
    Type type = Type::String;
    std::wstring text;
    DWORD number = 0;
    std::vector<BYTE> data;
};

class ProfileKey {
public:
    // A closed key; every operation on it answers ERROR_INVALID_HANDLE.
    ProfileKey();
    ProfileKey(std::filesystem::path file, std::wstring path);
    ~ProfileKey();
    ProfileKey(const ProfileKey&);
    ProfileKey& operator=(const ProfileKey&);

    bool IsValid() const { return !m_file.empty(); }
    const std::filesystem::path& GetFile() const { return m_file; }
    // Names separated by "/", empty for the root.
    const std::wstring& GetPath() const { return m_path; }

    // ERROR_FILE_NOT_FOUND when the subkey holds nothing.
    long OpenSubKey(const std::wstring& name, ProfileKey& key) const;
    // Opens the subkey, creating it on the first write; ERROR_ACCESS_DENIED
    // when the file cannot be written.
    long CreateSubKey(const std::wstring& name, ProfileKey& key) const;

    // Names in a stable order; enumeration by index ends with ERROR_NO_MORE_ITEMS.
    long EnumValue(DWORD index, std::wstring& name, ProfileValue& value) const;
    long EnumKey(DWORD index, std::wstring& name) const;
    long GetValueCount(DWORD& values, DWORD& subKeys) const;

    long QueryValue(const std::wstring& name, ProfileValue& value) const;
    long SetValue(const std::wstring& name, const ProfileValue& value);
    long DeleteValue(const std::wstring& name);
    // Removes the subkey with all it holds.
    long DeleteSubKey(const std::wstring& name);

private:
    std::filesystem::path m_file;
    std::wstring m_path;
};

} // namespace plat
