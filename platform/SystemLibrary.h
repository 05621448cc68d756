#pragma once
// Optional system functions looked up by library and entry-point name at run
// time. The layer offers its own implementations under the names the program
// asks for; a library or entry point it does not offer is simply absent, and
// callers treat that as the normal "not present" state.

#include "core/WinTypes.h"

#include <map>
#include <string>

namespace plat {

class DC;
class Wnd;

struct HMODULE__;
using HMODULE = HMODULE__*;
struct HTHEME__;
using HTHEME = HTHEME__*;

// Gradient vertices: 16-bit channels (8-bit value × 256).
struct TRIVERTEX {
    std::int32_t x = 0;
    std::int32_t y = 0;
    WORD Red = 0;
    WORD Green = 0;
    WORD Blue = 0;
    WORD Alpha = 0;
};

struct GRADIENT_RECT {
    UINT UpperLeft = 0;
    UINT LowerRight = 0;
};

// Part sizes asked of the theme.
constexpr int TS_MIN = 0;
constexpr int TS_TRUE = 1;
constexpr int TS_DRAW = 2;

// Signatures of the offered entry points.
using PFN_GradientFill = bool (*)(DC* dc, const TRIVERTEX* vertices, UINT vertexCount, const GRADIENT_RECT* rects,
                                  UINT rectCount, UINT mode);
using PFN_IsThemeActive = bool (*)();
using PFN_SetWindowTheme = HRESULT (*)(Wnd* wnd, const wchar_t* subAppName, const wchar_t* subIdList);
using PFN_OpenThemeData = HTHEME (*)(Wnd* wnd, const wchar_t* classList);
using PFN_DrawThemeBackground = HRESULT (*)(HTHEME theme, DC* dc, int part, int state, const RECT* rect,
                                            const RECT* clip);
using PFN_CloseThemeData = HRESULT (*)(HTHEME theme);
using PFN_DrawThemeText = HRESULT (*)(HTHEME theme, DC* dc, int part, int state, const wchar_t* text, int length,
                                      DWORD textFlags, DWORD textFlags2, const RECT* rect);
using PFN_GetThemeBackgroundContentRect = HRESULT (*)(HTHEME theme, DC* dc, int part, int state, const RECT* bounds,
                                                      RECT* content);
using PFN_GetThemePartSize = HRESULT (*)(HTHEME theme, DC* dc, int part, int state, const RECT* rect, int sizeKind,
                                         SIZE* size);
using PFN_DwmIsCompositionEnabled = HRESULT (*)(bool* enabled);
using PFN_DwmGetColorizationColor = HRESULT (*)(DWORD* colour, bool* opaqueBlend);
using PFN_SetLayeredWindowAttributes = bool (*)(Wnd* wnd, COLORREF key, BYTE alpha, DWORD flags);

constexpr DWORD LWA_COLORKEY = 0x1;
constexpr DWORD LWA_ALPHA = 0x2;

// nullptr when the library is not offered.
HMODULE LoadSystemLibrary(const std::wstring& name);
// nullptr when the library does not export the name.
void* GetSystemProcAddress(HMODULE module, const char* name);
void FreeSystemLibrary(HMODULE module);

// Replaces what a library name offers (an empty map offers the library with
// no entry points); lets a start-up or a test describe a different system.
void RegisterSystemLibrary(const std::wstring& name, std::map<std::string, void*> exports);
void UnregisterSystemLibrary(const std::wstring& name);
// Back to the layer's own offer.
void ResetSystemLibraries();

} // namespace plat
