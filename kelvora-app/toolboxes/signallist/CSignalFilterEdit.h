#pragma once
// The Signals tool box's filter edit: a line edit that also tells its parent
// when it gains and loses the focus (EN_SETFOCUS, EN_KILLFOCUS).

#include "ui/CLineEdit.h"

class CSignalFilterEdit : public CLineEdit {
public:
    static constexpr UINT EN_SETFOCUS = 0x0100;
    static constexpr UINT EN_KILLFOCUS = 0x0200;

protected:
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
};
