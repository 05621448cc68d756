#pragma once
// Inside the layer only: the QFont behind a plat::Font.

#include "platform/Font.h"

#include <QFont>

#include <string>

namespace plat {

struct Font::Impl {
    QFont font;
};

// The font a context uses when none is selected: the system's UI font.
QFont DefaultQFont();
// The face whose letters stand for window glyphs (arrows, check mark, close).
bool IsSymbolFace(const std::wstring& face);

} // namespace plat
