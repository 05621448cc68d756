#pragma once
// A picture of a window as the screen shows it, its child windows included.

namespace plat {

class Bitmap;
class Wnd;

bool GrabWindow(const Wnd& wnd, Bitmap& target);

} // namespace plat
