#pragma once
// The glyphs of signal header cells, shared by all signal windows: the
// time-offset arrows (plain and highlighted, tinted once with the system
// colours of the moment) and the marker of a signal from a linked trace. The
// first window acquires them, the last one releases them.

#include <memory>

class CGdiPlusBitmap;

class CSignalHeaderGlyphs {
public:
    static void Acquire();
    static void Release();

    // Null while no window holds the glyphs or a resource is missing.
    static const CGdiPlusBitmap* OffsetLater(bool highlighted);
    static const CGdiPlusBitmap* OffsetEarlier(bool highlighted);
    static const CGdiPlusBitmap* Linked();
};
