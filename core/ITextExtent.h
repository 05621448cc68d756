#pragma once
// Text measurement in pixels, as a device context with its font selected
// answers it; lets text fitting run against any metric.

#include "core/WinTypes.h"

#include <string>

class ITextExtent {
public:
    virtual ~ITextExtent() = default;
    virtual SIZE GetTextExtent(const std::wstring& text) const = 0;
};
