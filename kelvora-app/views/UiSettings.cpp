/*
 * Holds one process-wide UiSettings created on first use and fills it from the profile; each key
 * falls back to the value already held, except large icons, whose default comes from the
 * resolution.
 */
#include "kelvora-app/views/UiSettings.h"

#include "platform/Profile.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kSection = L"Settings";

} // namespace

UiSettings& GetUiSettings()
{
    static UiSettings settings;
    return settings;
}

void LoadUiSettings(int dpiX, int dpiY)
{
    UiSettings& settings = GetUiSettings();
    // For example, 120 dpi in both directions adds up to 240 and makes large icons the default.
    settings.largeIcons = plat::Profile::GetInt(kSection, L"LargeIcons", dpiX + dpiY >= 240 ? 1 : 0);
    // A stored value outside 0 to 1 is clamped into that range.
    settings.rightClickBehaviour =
        std::clamp(plat::Profile::GetInt(kSection, L"RightClickBehaviour", settings.rightClickBehaviour), 0, 1);
    settings.shadeBetweenCursors = plat::Profile::GetInt(kSection, L"ShadeBetweenCursors", settings.shadeBetweenCursors);
}

void LoadUiSettings()
{
    const int dpi = plat::GetScreenDpi();
    LoadUiSettings(dpi, dpi);
}

int GetLargeIcons()
{
    return GetUiSettings().largeIcons;
}
