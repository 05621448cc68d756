#pragma once
// The late-bound entry points of the drawing layer, for its own procedures.
// Written only by GraphEx_Init and GraphEx_Exit; read without a lock between
// the two.

#include "platform/SystemLibrary.h"
#include "platform/VideoMedia.h"
#include "platform/VideoPlayback.h"

struct GraphExEntryPoints {
    plat::PFN_GradientFill GradientFill = nullptr;
    plat::PFN_IsThemeActive IsThemeActive = nullptr;
    plat::PFN_SetWindowTheme SetWindowTheme = nullptr;
    plat::PFN_OpenThemeData OpenThemeData = nullptr;
    plat::PFN_DrawThemeBackground DrawThemeBackground = nullptr;
    plat::PFN_CloseThemeData CloseThemeData = nullptr;
    plat::PFN_DrawThemeText DrawThemeText = nullptr;
    plat::PFN_GetThemeBackgroundContentRect GetThemeBackgroundContentRect = nullptr;
    plat::PFN_GetThemePartSize GetThemePartSize = nullptr;
    plat::PFN_DwmIsCompositionEnabled DwmIsCompositionEnabled = nullptr;
    plat::PFN_DwmGetColorizationColor DwmGetColorizationColor = nullptr;
    plat::PFN_SetLayeredWindowAttributes SetLayeredWindowAttributes = nullptr;
    plat::PFN_MFStartup MFStartup = nullptr;
    plat::PFN_MFShutdown MFShutdown = nullptr;
    plat::PFN_MFCreateSourceReaderFromURL MFCreateSourceReaderFromURL = nullptr;
    plat::PFN_MFCreateMediaSession MFCreateMediaSession = nullptr;
};

const GraphExEntryPoints& GraphExBindings();
