#pragma once
// Text measurement through a device context and its selected font, for the
// text fitting of core/PathHelpers.h.

#include "core/ITextExtent.h"

#include <string>

namespace plat {
class DC;
}

class DCTextExtent : public ITextExtent {
public:
    explicit DCTextExtent(const plat::DC& dc) : m_dc(dc) {}
    SIZE GetTextExtent(const std::wstring& text) const override;

private:
    const plat::DC& m_dc;
};

// CompactPathToWidth measured with the device context's font.
int CompactPathToWidth(std::wstring& text, const plat::DC& dc, int maxWidth, bool pathMode, bool keepEnd);
