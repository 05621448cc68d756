#pragma once
// The pictures of the signal-selection page, drawn here on magenta (the
// transparent colour): the tree's eleven 18 x 16 images (bitmap 23041) and
// the filter buttons' three 16 x 16 images (bitmap 23042: reset, previous,
// next).

#include "platform/Bitmap.h"

inline constexpr int NamespaceImageHiddenLine = 0;
inline constexpr int NamespaceImageRoot = 1;
inline constexpr int NamespaceImageTopFolder = 2;
inline constexpr int NamespaceImageFolder = 3;
inline constexpr int NamespaceImageStructure = 4;
inline constexpr int NamespaceImageArray = 5;
inline constexpr int NamespaceImageChannel = 6;
inline constexpr int NamespaceImageCount = 11;

plat::Bitmap MakeNamespaceTreeImages();
plat::Bitmap MakeNamespaceButtonImages();
