/*
 * Keeps one process-wide set of header glyph bitmaps under a use count: the first Acquire loads
 * and tints them, the last Release frees them, and the accessors return raw pointers into the same
 * static store. Tinting replaces every pixel's colour with a system colour and keeps the PNG's
 * alpha, so only the glyph's colour changes.
 */
#include "kelvora-app/views/CSignalHeaderGlyphs.h"

#include "ui/gfx/CGdiPlusBitmap.h"
#include "platform/Bitmap.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr UINT kOffsetLaterId = 475;
constexpr UINT kOffsetEarlierId = 476;
constexpr UINT kLinkedId = 465;

struct Glyphs {
    int users = 0;
    std::unique_ptr<CGdiPlusBitmap> later;
    std::unique_ptr<CGdiPlusBitmap> earlier;
    std::unique_ptr<CGdiPlusBitmap> laterHighlighted;
    std::unique_ptr<CGdiPlusBitmap> earlierHighlighted;
    std::unique_ptr<CGdiPlusBitmap> linked;
};

Glyphs& GetGlyphs()
{
    static Glyphs glyphs;
    return glyphs;
}

// Every pixel takes the colour; alpha is kept, or tripled (at most 255).
void Tint(plat::Bitmap& image, COLORREF colour, bool strengthen)
{
    std::uint32_t* bits = image.Bits();
    const int count = image.Width() * image.Height();
    for (int i = 0; i < count; ++i) {
        const std::uint32_t alpha = bits[i] >> 24;
        // Strengthening thickens faint pixels: alpha 60 becomes 180, and alpha 100 is capped at
        // 255.
        const std::uint32_t a = strengthen ? std::min<std::uint32_t>(255, 3 * alpha) : alpha;
        // Premultiplied pixels.
        const std::uint32_t r = GetRValue(colour) * a / 255;
        const std::uint32_t g = GetGValue(colour) * a / 255;
        const std::uint32_t b = GetBValue(colour) * a / 255;
        // Alpha goes in the top byte, red in bits 16 to 23 and blue in the low byte; red 200 at
        // alpha 100 is stored as 200 * 100 / 255 = 78.
        bits[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

std::unique_ptr<CGdiPlusBitmap> LoadTinted(UINT id, COLORREF colour, bool strengthen)
{
    auto glyph = std::make_unique<CGdiPlusBitmap>();
    // A PNG that fails to load or has no alpha channel gives a null glyph.
    if (!glyph->LoadFromResource(id, L"PNG") || glyph->GetBitmap() == nullptr || !glyph->GetBitmap()->HasAlpha())
        return nullptr;
    Tint(*glyph->GetBitmap(), colour, strengthen);
    return glyph;
}

} // namespace

void CSignalHeaderGlyphs::Acquire()
{
    Glyphs& glyphs = GetGlyphs();
    // Only the call that lifts the count from zero loads, so the colours stay the ones read then
    // until every user has released.
    if (glyphs.users++ > 0)
        return;
    const COLORREF text = plat::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF highlight = plat::GetSysColor(COLOR_HIGHLIGHTTEXT);
    glyphs.later = LoadTinted(kOffsetLaterId, text, false);
    glyphs.earlier = LoadTinted(kOffsetEarlierId, text, false);
    glyphs.laterHighlighted = LoadTinted(kOffsetLaterId, highlight, true);
    glyphs.earlierHighlighted = LoadTinted(kOffsetEarlierId, highlight, true);
    glyphs.linked = std::make_unique<CGdiPlusBitmap>();
    if (!glyphs.linked->LoadFromResource(kLinkedId, L"PNG"))
        glyphs.linked.reset();
}

void CSignalHeaderGlyphs::Release()
{
    Glyphs& glyphs = GetGlyphs();
    // A Release without a matching Acquire leaves the count at zero; the last Release resets the
    // store, destroying every bitmap.
    if (glyphs.users == 0 || --glyphs.users > 0)
        return;
    glyphs = Glyphs();
}

const CGdiPlusBitmap* CSignalHeaderGlyphs::OffsetLater(bool highlighted)
{
    return highlighted ? GetGlyphs().laterHighlighted.get() : GetGlyphs().later.get();
}

const CGdiPlusBitmap* CSignalHeaderGlyphs::OffsetEarlier(bool highlighted)
{
    return highlighted ? GetGlyphs().earlierHighlighted.get() : GetGlyphs().earlier.get();
}

const CGdiPlusBitmap* CSignalHeaderGlyphs::Linked() { return GetGlyphs().linked.get(); }
