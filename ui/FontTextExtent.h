#pragma once
// Text measurement in a font without a device context, for the text fitting
// of core/PathHelpers.h.

#include "core/ITextExtent.h"
#include "ui/ControlHelpers.h"

class FontTextExtent : public ITextExtent {
public:
    explicit FontTextExtent(const plat::Font& font) : m_font(font) {}
    SIZE GetTextExtent(const std::wstring& text) const override { return GetTextExtentIn(m_font, text); }

private:
    const plat::Font& m_font;
};
