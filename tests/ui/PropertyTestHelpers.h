#pragma once

#include "ui/CProperty.h"
#include "ui/CPropertyGroup.h"

#include <memory>

// The group that intersecting two one-property groups leaves: the property
// (named "p") is a clone whose value is valid only when a and b agree.
inline std::unique_ptr<CPropertyGroup> IntersectOne(CProperty* a, CProperty* b)
{
    CPropertyGroup first(L"g"), second(L"g");
    a->SetName(L"p");
    b->SetName(L"p");
    first.AddProperty(a);
    second.AddProperty(b);
    return first.Intersect(second);
}
