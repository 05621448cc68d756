#pragma once
// An edit field whose Esc key cancels the dialog around it.

#include "ui/CLineEdit.h"

class CEditEx : public CLineEdit {
protected:
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
};
