#pragma once
// The pictures of the line-style and marker-style choices, shared by every
// property item that shows them. A list lives as long as an item holds it;
// a request while one is alive gets that list whatever it asks for, a later
// request builds a new one.

#include "core/WinTypes.h"
#include "ui/CImageChoiceProperty.h"

#include <memory>

namespace plugins {

// 11 square pictures, one per marker kind 0 to 10.
std::shared_ptr<CImageChoiceProperty::Images> GetMarkerStyleImages(int size, COLORREF markerColour,
                                                                    COLORREF backgroundColour);
// 5 pictures, one per line style 0 to 4.
std::shared_ptr<CImageChoiceProperty::Images> GetLineStyleImages(int width, int height, COLORREF lineColour,
                                                                  COLORREF backgroundColour);

// The text line height (tmHeight + tmExternalLeading) of the shared default
// font, which the style pictures are sized by; 16 without the window system.
int GetStyleImageTextHeight();

} // namespace plugins
