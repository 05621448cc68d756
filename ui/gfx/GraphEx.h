#pragma once
// The process-wide drawing support: optional system functions bound by name
// at start-up, the shared fonts made from the system's message font, DPI
// scaling and the colour arithmetic (GraphExColors.h). GraphEx_Init and
// GraphEx_Exit run on the UI thread; in between the state does not change and
// any thread may read it.

#include "core/WinTypes.h"
#include "ui/gfx/GraphExColors.h"
#include "platform/Font.h"
#include "platform/SystemLibrary.h"
#include "platform/VideoMedia.h"
#include "platform/VideoPlayback.h"

void GraphEx_Init();
void GraphEx_Exit();

bool IsUxThemeLoaded();
// The themed condition of the drawing procedures.
bool IsThemeActiveWithDwm();
bool IsHighColorDisplay();
bool CanUseLayeredWindows();
bool IsMediaFoundationAvailable();

// Shared fonts, owned by this layer (empty before GraphEx_Init).
plat::Font* GetDefaultFont();
plat::Font* GetBoldFont();
plat::Font* GetUnderlineFont();
const plat::LOGFONTW& GetDefaultLogFont();

// n scaled from 96 DPI to the screen's DPI; n itself while the DPI is unknown.
int ScaleForDpi(int n);

// Calls of the bound entry points, arguments passed unchanged. They do not
// check presence: ask IsUxThemeLoaded first.
plat::HTHEME GraphEx_OpenThemeData(plat::Wnd* wnd, const wchar_t* classList);
HRESULT GraphEx_DrawThemeBackground(plat::HTHEME theme, plat::DC* dc, int part, int state, const RECT* rect,
                                    const RECT* clip);
HRESULT GraphEx_CloseThemeData(plat::HTHEME theme);
HRESULT GraphEx_DrawThemeText(plat::HTHEME theme, plat::DC* dc, int part, int state, const wchar_t* text, int length,
                              DWORD textFlags, DWORD textFlags2, const RECT* rect);
HRESULT GraphEx_GetThemePartSize(plat::HTHEME theme, plat::DC* dc, int part, int state, const RECT* rect, int sizeKind,
                                 SIZE* size);
bool GraphEx_SetLayeredWindowAttributes(plat::Wnd* wnd, COLORREF key, BYTE alpha, DWORD flags);
// E_FAIL while video is unavailable.
HRESULT GraphEx_MFCreateSourceReaderFromURL(const wchar_t* url, std::unique_ptr<plat::IVideoFrameReader>* reader);
HRESULT GraphEx_MFCreateMediaSession(plat::Wnd* videoWindow, plat::IMediaEventCallback* callback,
                                     std::unique_ptr<plat::IVideoPlaybackEngine>* session);
