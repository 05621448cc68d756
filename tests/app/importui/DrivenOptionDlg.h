#pragma once
// The options dialog as a test runs it: the test sees every idle turn before
// the dialog's own and may press its buttons; a run that never ends is cut
// after 10000 turns with the result -2.

#include "kelvora-app/importui/COptionDlg.h"

#include <functional>
#include <utility>

class DrivenOptionDlg : public COptionDlg {
public:
    using Turn = std::function<void(DrivenOptionDlg&, int turn)>;

    DrivenOptionDlg(CMdfImportFilter& filter, DM::SourceRef* target, bool withBusLogging, Turn onTurn)
        : COptionDlg(filter, target, nullptr, withBusLogging), m_onTurn(std::move(onTurn))
    {
    }
    bool OnKickIdle() override
    {
        ++m_turns;
        if (m_onTurn)
            m_onTurn(*this, m_turns);
        if (!IsRunning())
            return false;
        if (m_turns > 10000)
            EndDialog(-2);
        return COptionDlg::OnKickIdle();
    }
    void Press(UINT id) { OnDialogCommand(id, 0); }

private:
    Turn m_onTurn;
    int m_turns = 0;
};
