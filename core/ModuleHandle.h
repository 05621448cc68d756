#pragma once
// A loaded module (shared object) as the loader hands it out; null names the
// program itself where an operation accepts "no module".

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
