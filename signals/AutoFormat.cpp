#include "signals/AutoFormat.h"

namespace {

constexpr COLORREF kCurveColors[20] = {
    0x008BED, 0x6A6663, 0xFF0000, 0xF4EE00, 0xA38C20, 0xFB00EE, 0x4B8103, 0x0FC7C1, 0x4B81F3, 0x00F0F0,
    0x0F817B, 0xB4845C, 0x1EC387, 0xCAD088, 0xD6ADAB, 0xCDA569, 0xC182B4, 0x6EB3F0, 0xE6CAED, 0x363636,
};
constexpr std::int32_t kLineStyles[4] = {1, 2, 3, 4};
constexpr std::int32_t kMarkerStyles[9] = {0, 1, 2, 3, 4, 5, 7, 8, 10};

} // namespace

COLORREF GetDefaultCurveColor(BYTE, std::uint32_t styleIndex)
{
    return kCurveColors[styleIndex % 20];
}

std::int32_t GetDefaultLineStyle(BYTE flags, std::uint32_t styleIndex)
{
    // With the colour varied, the line style advances after a full colour cycle.
    const std::uint32_t j = (flags & AutoFormat::VaryColor) ? styleIndex / 20 : styleIndex;
    return kLineStyles[j % 4];
}

std::int32_t GetDefaultMarkerStyle(BYTE flags, std::uint32_t styleIndex)
{
    std::uint32_t j = styleIndex;
    if (flags & AutoFormat::VaryColor)
        j /= 20;
    if (flags & AutoFormat::VaryLineStyle)
        j /= 4;
    // Only the marker varied: skip "no marker" so that every curve gets one.
    if ((flags & ~AutoFormat::Enabled & 0xFF) == AutoFormat::VaryMarkerStyle)
        return kMarkerStyles[1 + j % 8];
    return kMarkerStyles[j % 9];
}
