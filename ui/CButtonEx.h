#pragma once
// A dialog button whose Esc key cancels the dialog around it.

#include "ui/CDialogButton.h"

class CButtonEx : public CDialogButton {
public:
    using CDialogButton::CDialogButton;

protected:
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
};
