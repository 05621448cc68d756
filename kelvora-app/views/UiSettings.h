#pragma once
// The process-wide user-interface settings of the "Settings" profile
// section: large tool-bar icons, the graph view's right-click binding and
// the shading between the cursors. Read once at start-up, changed by the
// options page.

struct UiSettings {
    // 0 small, 1 large.
    int largeIcons = 0;
    // 0: right click sets the blue cursor, Ctrl + right click shows the
    // context menu; 1: Shift + right click sets it, right click shows the menu.
    int rightClickBehaviour = 0;
    int shadeBetweenCursors = 0;
};

UiSettings& GetUiSettings();
// Reads the three values from the profile; large icons default to on for a
// screen of at least 240 dots per inch in X and Y together.
void LoadUiSettings(int dpiX, int dpiY);
// At the screen's resolution.
void LoadUiSettings();
int GetLargeIcons();
