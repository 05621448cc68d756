#pragma once
// A GDI-shaped font made from a LOGFONTW-like description. Heights follow the
// platform's convention: negative = character height in pixels, positive =
// cell height, 0 = default size.

#include "core/WinTypes.h"

#include <memory>
#include <string>

namespace plat {

class DC;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

struct LOGFONTW {
    int lfHeight = 0;
    int lfWidth = 0;
    // Tenths of a degree, counter-clockwise.
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    std::wstring lfFaceName;
    friend bool operator==(const LOGFONTW&, const LOGFONTW&) = default;
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font& other);
    Font& operator=(const Font& other);

    bool CreateFontIndirect(const LOGFONTW& description);
    // Point size in tenths of a point at the screen's DPI.
    bool CreatePointFont(int pointSizeTenths, const std::wstring& faceName);
    // The same at the context's resolution (a printer's, for instance).
    bool CreatePointFont(int pointSizeTenths, const std::wstring& faceName, const DC& dc);
    void DeleteObject();
    bool IsEmpty() const { return !m_valid; }
    const LOGFONTW& GetLogFont() const { return m_log; }

    struct Impl;
    Impl* GetImpl() const { return m_impl.get(); }

private:
    LOGFONTW m_log;
    bool m_valid = false;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
