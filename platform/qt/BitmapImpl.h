#pragma once
// Inside the layer only: the QImage behind a plat::Bitmap and the one painter
// that all contexts drawing on it share (a paint device takes one painter at
// a time). A context re-applies its state when another context drew last.

#include "platform/Bitmap.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace plat {

struct Bitmap::Impl {
    QImage image;
    std::unique_ptr<QPainter> painter;
    const void* lastUser = nullptr;
    int users = 0;

    // The shared painter; *fresh is set when the caller must apply its state.
    QPainter* Painter(const void* user, bool* fresh);
    void EndPainter();
};

} // namespace plat
