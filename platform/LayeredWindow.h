#pragma once
// Top-level windows whose content is one image with per-pixel alpha: no
// frame, and the desktop shows through wherever the image is transparent.

namespace plat {

class Bitmap;
class Wnd;

// For a created top-level (WS_POPUP) window, before it is first shown.
void MakeLayeredWindow(Wnd& wnd);
// The window shows the image (with alpha) as its whole content from now on;
// the caller keeps it alive until it passes another one or nullptr.
void UpdateLayeredWindow(Wnd& wnd, const Bitmap* image);

} // namespace plat
