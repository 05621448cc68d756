/*
 * Keeps one process-wide table, guarded by a mutex, from lower-cased library names to entry-point
 * maps; it is filled with this layer's own functions on first use. LoadSystemLibrary copies one
 * library's map into a new HMODULE, so later registrations leave already loaded modules unchanged.
 * GetSystemProcAddress searches only that copy, and FreeSystemLibrary deletes it. Register,
 * Unregister and Reset edit the shared table, which only later loads see.
 */
#include "platform/SystemLibrary.h"

#include "platform/VideoMedia.h"
#include "platform/VideoPlayback.h"
#include "platform/qt/SystemFunctions.h"

#include <mutex>

namespace plat {

struct HMODULE__ {
    std::map<std::string, void*> exports;
};

namespace {

using Offer = std::map<std::wstring, std::map<std::string, void*>>;

// Built fresh on each call, so ResetSystemLibraries drops every registration and removal.
Offer BuiltInOffer()
{
    Offer offer;
    // Keys are already lower case, matching what Lower produces for lookups.
    offer[L"msimg32.dll"] = {{"GradientFill", reinterpret_cast<void*>(&sys::GradientFill)}};
    offer[L"uxtheme.dll"] = {
        {"IsThemeActive", reinterpret_cast<void*>(&sys::IsThemeActive)},
        {"SetWindowTheme", reinterpret_cast<void*>(&sys::SetWindowTheme)},
        {"OpenThemeData", reinterpret_cast<void*>(&sys::OpenThemeData)},
        {"DrawThemeBackground", reinterpret_cast<void*>(&sys::DrawThemeBackground)},
        {"CloseThemeData", reinterpret_cast<void*>(&sys::CloseThemeData)},
        {"DrawThemeText", reinterpret_cast<void*>(&sys::DrawThemeText)},
        {"GetThemeBackgroundContentRect", reinterpret_cast<void*>(&sys::GetThemeBackgroundContentRect)},
        {"GetThemePartSize", reinterpret_cast<void*>(&sys::GetThemePartSize)},
    };
    offer[L"dwmapi.dll"] = {
        {"DwmIsCompositionEnabled", reinterpret_cast<void*>(&sys::DwmIsCompositionEnabled)},
        {"DwmGetColorizationColor", reinterpret_cast<void*>(&sys::DwmGetColorizationColor)},
    };
    offer[L"user32.dll"] = {
        {"SetLayeredWindowAttributes", reinterpret_cast<void*>(&sys::SetLayeredWindowAttributes)},
    };
    // The media service under the names of the Windows media libraries; its
    // start-up fails when the Qt backend cannot decode video.
    offer[L"mfplat.dll"] = {
        {"MFStartup", reinterpret_cast<void*>(&plat::MFStartup)},
        {"MFShutdown", reinterpret_cast<void*>(&plat::MFShutdown)},
    };
    offer[L"mfreadwrite.dll"] = {
        {"MFCreateSourceReaderFromURL", reinterpret_cast<void*>(&plat::MFCreateSourceReaderFromURL)},
    };
    offer[L"mf.dll"] = {
        {"MFCreateMediaSession", reinterpret_cast<void*>(&plat::MFCreateMediaSession)},
    };
    return offer;
}

struct Registry {
    std::mutex mutex;
    Offer offer = BuiltInOffer();
};

Registry& GetRegistry()
{
    // A function-local static is constructed once, thread-safely, on first use, so the built-in
    // table exists before any lookup.
    static Registry registry;
    return registry;
}

// Lower-casing touches ASCII only, so "UxTheme.DLL" finds "uxtheme.dll".
std::wstring Lower(std::wstring name)
{
    for (wchar_t& c : name)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return name;
}

} // namespace

HMODULE LoadSystemLibrary(const std::wstring& name)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.offer.find(Lower(name));
    if (it == registry.offer.end())
        return nullptr;
    // The module gets its own copy, taken under the lock, and can then be used without locking.
    return new HMODULE__{it->second};
}

void* GetSystemProcAddress(HMODULE module, const char* name)
{
    if (module == nullptr || name == nullptr)
        return nullptr;
    // Entry-point names are case-sensitive, unlike library names.
    auto it = module->exports.find(name);
    return it != module->exports.end() ? it->second : nullptr;
}

void FreeSystemLibrary(HMODULE module) { delete module; }

void RegisterSystemLibrary(const std::wstring& name, std::map<std::string, void*> exports)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    // This overwrites any earlier map for the name, whether built in or registered.
    registry.offer[Lower(name)] = std::move(exports);
}

void UnregisterSystemLibrary(const std::wstring& name)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    // After this, loading the name answers null until it is registered again or the table is
    // reset.
    registry.offer.erase(Lower(name));
}

void ResetSystemLibraries()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.offer = BuiltInOffer();
}

} // namespace plat
