#pragma once
// An edit field whose Esc key cancels the dialog around it and whose Ctrl+A
// selects all its text.

#include "ui/CLineEdit.h"

class CEditEx : public CLineEdit {
protected:
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
};
