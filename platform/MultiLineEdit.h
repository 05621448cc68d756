#pragma once
// A multi-line edit control: several lines of text with a vertical scroll
// bar, Enter breaking the line, optionally read-only. Its lines break with
// "\r\n" as the program hands them over. The parent hears of every change
// the user makes as WM_COMMAND with EN_CHANGE; text set by the program sends
// none and leaves the caret at its end. Esc sends IDCANCEL to the parent.

#include "platform/Font.h"
#include "platform/Wnd.h"

#include <memory>
#include <string>

namespace plat {

class MultiLineEdit : public Wnd {
public:
    static constexpr UINT EN_CHANGE = 0x0300;

    MultiLineEdit();
    ~MultiLineEdit() override;

    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    void SetFont(const Font& font);

    struct EditImpl;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(Wnd* oldWnd) override;

private:
    std::unique_ptr<EditImpl> m_edit;
};

} // namespace plat
