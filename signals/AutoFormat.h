#pragma once
// The "AutoFormat" flag byte and the default styles that automatic formatting
// hands to the curves of a document one after another.
// Bit 0 on; bit 1 vary the colour; bit 2 the line style; bit 3 the marker.

#include "core/WinTypes.h"

#include <cstdint>

class AutoFormat {
public:
    static constexpr BYTE Enabled = 0x01;
    static constexpr BYTE VaryColor = 0x02;
    static constexpr BYTE VaryLineStyle = 0x04;
    static constexpr BYTE VaryMarkerStyle = 0x08;
    static constexpr BYTE DefaultFlags = Enabled | VaryColor | VaryLineStyle;

    static bool IsEnabled(BYTE flags) { return (flags & Enabled) != 0; }
    static bool UsesColor(BYTE flags) { return Has(flags, VaryColor); }
    static bool UsesLineStyle(BYTE flags) { return Has(flags, VaryLineStyle); }
    static bool UsesMarkerStyle(BYTE flags) { return Has(flags, VaryMarkerStyle); }

    BYTE GetFlags() const { return m_flags; }
    void SetFlags(BYTE flags) { m_flags = flags; }

private:
    static bool Has(BYTE flags, BYTE bit) { return (flags & (Enabled | bit)) == (Enabled | bit); }

    BYTE m_flags = DefaultFlags;
};

// The style index is a document's running curve counter (never negative).
COLORREF GetDefaultCurveColor(BYTE flags, std::uint32_t styleIndex);
std::int32_t GetDefaultLineStyle(BYTE flags, std::uint32_t styleIndex);
std::int32_t GetDefaultMarkerStyle(BYTE flags, std::uint32_t styleIndex);
