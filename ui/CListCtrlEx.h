#pragma once
// A list with Ctrl+A (select all) and Ctrl+I (invert the selection) when it
// allows several selected items.

#include "ui/CListCtrl.h"

class CListCtrlEx : public CListCtrl {
public:
    explicit CListCtrlEx(bool keysEnabled = true) : m_keysEnabled(keysEnabled) {}

protected:
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;

private:
    bool m_keysEnabled;
};
