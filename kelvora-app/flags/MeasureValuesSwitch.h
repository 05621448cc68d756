#pragma once
// Whether the graph draws reference lines at the focused signal's values
// under the cursors. One switch for the whole process: the Measure tool box
// owns it and follows the profile from the moment it is created; the graph
// asks it whenever it draws its overlay.

bool GetDrawMeasureValues();
void SetDrawMeasureValues(bool on);
