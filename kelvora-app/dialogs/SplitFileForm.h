#pragma once
// What the split dialog's controls hold, and the rules by which OK takes it
// over into a file-split record.

#include "core/WinTypes.h"
#include "kelvora-app/document/CFileSplitSettings.h"

#include <string>

struct SplitFileForm {
    int mode = CFileSplitSettings::DoNotSplit;  // -1: no choice
    std::wstring fileSize;
    std::wstring timeValue;
    int unit = -1;  // -1: nothing selected, the record's unit stays
    bool align = false;
    std::wstring date;  // YYYY-MM-DD, local
    std::wstring time;  // HH:MM:SS, local
    bool ringBuffer = false;
    std::wstring ringDays;

    // The record as the controls show it.
    static SplitFileForm From(const CFileSplitSettings& settings);
};

struct SplitFileCheck {
    bool ok = true;
    // The control that gets the focus, and the message shown.
    UINT focusId = 0;
    std::wstring message;
};

// Checks the fields in the dialog's order; only when everything passes is
// the record changed. Number fields are checked where their choice is
// active: size in mode 1, time value in mode 2, days with the ring buffer,
// which must also be longer than the split period.
SplitFileCheck ApplySplitFileForm(const SplitFileForm& form, CFileSplitSettings& settings);
