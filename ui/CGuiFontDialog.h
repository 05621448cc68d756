#pragma once
// Base of the program's dialogs. Layouts are designed in dialog units of the
// classic 8-point dialog font; the first DoModal rewrites the layout to the
// shared message font, so every dialog shows the font the user chose for
// message boxes, and later runs reuse the rewritten layout.

#include "ui/CDialogLayout.h"
#include "ui/CDialogTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"

class CGuiFontDialog : public plat::Wnd {
public:
    CGuiFontDialog(UINT templateId, plat::Wnd* parent);
    ~CGuiFontDialog() override;

    // Answers the value given to EndDialog, or -1 when the layout is missing.
    int DoModal();
    void EndDialog(int result);
    bool IsRunning() const { return m_running; }
    const CDialogTemplate& GetTemplate() const { return m_template; }
    // The dialog that runs modally right now (innermost), or null.
    static CGuiFontDialog* GetRunningDialog();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The layout of the dialog with this id; false when there is none.
    virtual bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const;
    // After the controls exist; answers whether the focus was left alone.
    virtual bool OnInitDialogWindow();
    // WM_COMMAND from a control: its id and notification code.
    virtual void OnDialogCommand(UINT id, UINT code);
    // After the window is gone, on OK and on Cancel alike.
    virtual void OnDialogDestroyed();
    // The modal loop's idle turn (its queue is empty); true asks for another
    // turn at once.
    virtual bool OnKickIdle();
    // The window the dialog is centred over and modal to.
    void SetParentWindow(plat::Wnd* parent) { m_parent = parent; }
    // The font the controls show, once the dialog runs.
    const plat::Font& GetDialogFont() const { return m_layout.GetFont(); }
    // A layout rectangle (dialog units) in pixels of the dialog's font.
    RECT DialogUnitsToPixels(const RECT& units) const
    {
        return m_layout.ToPixels(units.left, units.top, units.Width(), units.Height());
    }

    void OnPaint(plat::DC& dc) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_templateId;
    plat::Wnd* m_parent;
    CDialogTemplate m_template;
    CDialogLayout m_layout;
    bool m_running = false;
    int m_result = plat::IDCANCEL;
    CGuiFontDialog* m_outer = nullptr;
};
