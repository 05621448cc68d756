#pragma once
// Inside the layer only: the QPainterPath behind a plat::GraphicsPath.

#include "platform/GraphicsPath.h"

#include <QPainterPath>

namespace plat {

struct GraphicsPath::Impl {
    QPainterPath path;
    bool figureOpen = false;
    bool statusOk = true;
};

} // namespace plat
