/*
 * Binds optional system libraries at run time and keeps process-wide graphics state in one
 * function-local State. GraphEx_Init loads each library and fills the GraphExEntryPoints slots by
 * name. It starts media support when all three media libraries are complete, then creates the
 * default, underline and bold fonts and reads the screen DPI. GraphEx_Exit undoes this in order
 * and leaves every slot null. The wrappers that call a slot directly need GraphEx_Init first and
 * the library present.
 */
#include "ui/gfx/GraphEx.h"

#include "core/LogMessage.h"
#include "ui/gfx/GraphExBindings.h"
#include "platform/SystemColors.h"

#include <cstdint>
#include <vector>

namespace {

constexpr unsigned kLogCategory = 3;

// One library: its file name, a log format with one %s for the outcome, and the entry points to
// look up, each paired with the slot it fills.
struct Library {
    const wchar_t* name;
    const wchar_t* logText;
    std::vector<std::pair<const char*, void**>> entries;
    // Non-null while loaded; msimg32 may stay loaded while present is false.
    plat::HMODULE module = nullptr;
    bool present = false;
};

struct State {
    GraphExEntryPoints entries;
    std::vector<Library> libraries;
    bool gdiplusStarted = false;
    bool highColor = false;
    bool mediaFoundation = false;
    // -1 until GraphEx_Init sets it; until then ScaleForDpi returns its input unchanged.
    int dpi = -1;
    plat::LOGFONTW messageFont;
};

State& GetState()
{
    // A function-local static is built on first use, so GraphEx_Init works whenever it is first
    // called.
    static State state;
    return state;
}

// The fonts outlive GraphEx_Exit, as static objects of the program.
plat::Font g_defaultFont;
plat::Font g_boldFont;
plat::Font g_underlineFont;

template <typename T>
void** Slot(T& entry)
{
    // Lets one table store entry points of different function types through a common void* slot.
    return reinterpret_cast<void**>(&entry);
}

std::vector<Library> MakeLibraries(State& s)
{
    GraphExEntryPoints& e = s.entries;
    // GraphEx_Init binds indices 0 and 1 by position, so msimg32 and uxtheme must stay first.
    return {
        {L"msimg32.dll", L"GraphEx_Init() - msimg32.dll %s", {{"GradientFill", Slot(e.GradientFill)}}},
        {L"uxtheme.dll",
         L"GraphEx_Init() - uxtheme.dll %s",
         {{"IsThemeActive", Slot(e.IsThemeActive)},
          {"SetWindowTheme", Slot(e.SetWindowTheme)},
          {"OpenThemeData", Slot(e.OpenThemeData)},
          {"DrawThemeBackground", Slot(e.DrawThemeBackground)},
          {"CloseThemeData", Slot(e.CloseThemeData)},
          {"DrawThemeText", Slot(e.DrawThemeText)},
          {"GetThemeBackgroundContentRect", Slot(e.GetThemeBackgroundContentRect)},
          {"GetThemePartSize", Slot(e.GetThemePartSize)}}},
        {L"dwmapi.dll",
         L"GraphEx_Init() - dwmapi.dll %s",
         {{"DwmIsCompositionEnabled", Slot(e.DwmIsCompositionEnabled)},
          {"DwmGetColorizationColor", Slot(e.DwmGetColorizationColor)}}},
        {L"user32.dll",
         L"GraphEx_Init() - user32.dll %s",
         {{"SetLayeredWindowAttributes", Slot(e.SetLayeredWindowAttributes)}}},
        {L"mf.dll", L"GraphEx_Init() - mf.dll %s", {{"MFCreateMediaSession", Slot(e.MFCreateMediaSession)}}},
        {L"mfreadwrite.dll",
         L"GraphEx_Init() - mfreadwrite.dll %s",
         {{"MFCreateSourceReaderFromURL", Slot(e.MFCreateSourceReaderFromURL)}}},
        {L"mfplat.dll",
         L"GraphEx_Init() - mfplat.dll %s",
         {{"MFStartup", Slot(e.MFStartup)}, {"MFShutdown", Slot(e.MFShutdown)}}},
    };
}

void ClearEntries(Library& library)
{
    for (auto& [name, slot] : library.entries)
        *slot = nullptr;
}

// A library counts only with all of its entry points; msimg32 stays loaded
// without its one entry point.
void Bind(Library& library)
{
    library.module = plat::LoadSystemLibrary(library.name);
    bool complete = library.module != nullptr;
    for (auto& [name, slot] : library.entries) {
        *slot = library.module != nullptr ? plat::GetSystemProcAddress(library.module, name) : nullptr;
        complete = complete && *slot != nullptr;
    }
    const bool keepPartial = std::wstring(library.name) == L"msimg32.dll";
    // A library that lacks any entry point is freed with all its slots cleared, so no slot points
    // into an unloaded module.
    if (!complete && library.module != nullptr && !keepPartial) {
        ClearEntries(library);
        plat::FreeSystemLibrary(library.module);
        library.module = nullptr;
    }
    library.present = complete;
    LogMessage(kLogCategory, library.logText, complete ? L"geladen" : L"nicht gefunden");
}

void Unbind(Library& library)
{
    ClearEntries(library);
    if (library.module != nullptr)
        plat::FreeSystemLibrary(library.module);
    library.module = nullptr;
    library.present = false;
}

// False for a name not in the list, as before GraphEx_Init or after GraphEx_Exit.
bool Present(const State& s, const wchar_t* name)
{
    for (const Library& library : s.libraries)
        if (std::wstring(library.name) == name)
            return library.present;
    return false;
}

} // namespace

const GraphExEntryPoints& GraphExBindings() { return GetState().entries; }

void GraphEx_Init()
{
    State& s = GetState();
    // A second call first tears down the previous binding, so libraries are not loaded twice.
    if (!s.libraries.empty())
        GraphEx_Exit();
    s.libraries = MakeLibraries(s);
    Bind(s.libraries[0]);
    Bind(s.libraries[1]);
    // Drawing with anti-aliasing and alpha is always at hand here.
    s.gdiplusStarted = true;
    s.highColor = plat::GetScreenBitsPerPixel() > 8;
    for (std::size_t i = 2; i < s.libraries.size(); ++i)
        Bind(s.libraries[i]);
    // Because of the && order, MFStartup is called only when all three media libraries are bound;
    // otherwise its slot is null.
    s.mediaFoundation = Present(s, L"mf.dll") && Present(s, L"mfreadwrite.dll") && Present(s, L"mfplat.dll") &&
                        s.entries.MFStartup(0x20070, 1) >= 0;
    s.messageFont = plat::GetMessageFont();
    plat::LOGFONTW description = s.messageFont;
    g_defaultFont.CreateFontIndirect(description);
    // Underline is switched off again before the bold font is made, so the bold font is not
    // underlined.
    description.lfUnderline = 1;
    g_underlineFont.CreateFontIndirect(description);
    description.lfUnderline = 0;
    description.lfWeight = plat::FW_BOLD;
    g_boldFont.CreateFontIndirect(description);
    s.dpi = plat::GetScreenDpi();
}

void GraphEx_Exit()
{
    State& s = GetState();
    if (s.libraries.empty())
        return;
    auto unbind = [&](const wchar_t* name) {
        for (Library& library : s.libraries)
            if (std::wstring(library.name) == name)
                Unbind(library);
    };
    unbind(L"msimg32.dll");
    unbind(L"uxtheme.dll");
    s.gdiplusStarted = false;
    unbind(L"dwmapi.dll");
    unbind(L"user32.dll");
    // MFShutdown runs before mfplat is unbound, because its slot points into that library and
    // Unbind clears it.
    if (s.mediaFoundation && s.entries.MFShutdown != nullptr)
        s.entries.MFShutdown();
    s.mediaFoundation = false;
    unbind(L"mf.dll");
    unbind(L"mfreadwrite.dll");
    unbind(L"mfplat.dll");
    s.libraries.clear();
    s.highColor = false;
    s.dpi = -1;
}

bool IsUxThemeLoaded() { return Present(GetState(), L"uxtheme.dll"); }

bool IsThemeActiveWithDwm()
{
    const State& s = GetState();
    // IsThemeActive is called only once uxtheme is known to be present, because its slot is null
    // otherwise.
    return IsUxThemeLoaded() && s.entries.IsThemeActive() && Present(s, L"dwmapi.dll");
}

bool IsHighColorDisplay() { return GetState().highColor; }
// Both values are false before GraphEx_Init and after GraphEx_Exit, so layered windows are refused
// then.
bool CanUseLayeredWindows() { return GetState().gdiplusStarted && GetState().highColor; }
bool IsMediaFoundationAvailable() { return GetState().mediaFoundation; }

plat::Font* GetDefaultFont() { return &g_defaultFont; }
plat::Font* GetBoldFont() { return &g_boldFont; }
plat::Font* GetUnderlineFont() { return &g_underlineFont; }
const plat::LOGFONTW& GetDefaultLogFont() { return GetState().messageFont; }

int ScaleForDpi(int n)
{
    const int dpi = GetState().dpi;
    if (dpi <= 0)
        return n;
    // MulDiv: rounded to the nearest integer.
    const std::int64_t product = std::int64_t(n) * dpi;
    // Rounds half away from zero. At 144 dpi, 10 gives (1440+48)/96 = 15, 1 gives 192/96 = 2, and
    // -1 gives -2.
    return static_cast<int>(product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96));
}

plat::HTHEME GraphEx_OpenThemeData(plat::Wnd* wnd, const wchar_t* classList)
{
    // Calls the slot without a check, so uxtheme must be present (see IsUxThemeLoaded). The same
    // holds for the theme wrappers below.
    return GraphExBindings().OpenThemeData(wnd, classList);
}

HRESULT GraphEx_DrawThemeBackground(plat::HTHEME theme, plat::DC* dc, int part, int state, const RECT* rect,
                                    const RECT* clip)
{
    return GraphExBindings().DrawThemeBackground(theme, dc, part, state, rect, clip);
}

HRESULT GraphEx_CloseThemeData(plat::HTHEME theme) { return GraphExBindings().CloseThemeData(theme); }

HRESULT GraphEx_DrawThemeText(plat::HTHEME theme, plat::DC* dc, int part, int state, const wchar_t* text, int length,
                              DWORD textFlags, DWORD textFlags2, const RECT* rect)
{
    return GraphExBindings().DrawThemeText(theme, dc, part, state, text, length, textFlags, textFlags2, rect);
}

HRESULT GraphEx_GetThemePartSize(plat::HTHEME theme, plat::DC* dc, int part, int state, const RECT* rect, int sizeKind,
                                 SIZE* size)
{
    return GraphExBindings().GetThemePartSize(theme, dc, part, state, rect, sizeKind, size);
}

bool GraphEx_SetLayeredWindowAttributes(plat::Wnd* wnd, COLORREF key, BYTE alpha, DWORD flags)
{
    // Called without asking first (the drag rectangle does so when it is
    // created), so a library that lacks the entry point must not crash it.
    const auto& bindings = GraphExBindings();
    return bindings.SetLayeredWindowAttributes != nullptr && bindings.SetLayeredWindowAttributes(wnd, key, alpha, flags);
}

HRESULT GraphEx_MFCreateSourceReaderFromURL(const wchar_t* url, std::unique_ptr<plat::IVideoFrameReader>* reader)
{
    const auto& bindings = GraphExBindings();
    // Returns E_FAIL unless GraphEx_Init started media support and the slot is bound.
    if (!IsMediaFoundationAvailable() || bindings.MFCreateSourceReaderFromURL == nullptr)
        return E_FAIL;
    return bindings.MFCreateSourceReaderFromURL(url, reader);
}

HRESULT GraphEx_MFCreateMediaSession(plat::Wnd* videoWindow, plat::IMediaEventCallback* callback,
                                     std::unique_ptr<plat::IVideoPlaybackEngine>* session)
{
    const auto& bindings = GraphExBindings();
    if (!IsMediaFoundationAvailable() || bindings.MFCreateMediaSession == nullptr)
        return E_FAIL;
    return bindings.MFCreateMediaSession(videoWindow, callback, session);
}
