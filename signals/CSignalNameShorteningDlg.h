#pragma once
// The dialog in which the user edits one name-shortening rule: whether and
// where names are cut at a separator and on which side "..." goes, with a
// preview of an example name shortened to the width left of a draggable bar.
// It works on a copy; after OK the caller takes the dialog's rule.

#include "signals/SignalNameShortening.h"
#include "ui/CDivider.h"
#include "ui/CGuiFontDialog.h"

#include <string>

class CSignalNameShorteningDlg : public CGuiFontDialog {
public:
    static constexpr UINT IDD = 462;
    static constexpr UINT IdSplit = 1258;
    static constexpr UINT IdSeparator = 1259;
    static constexpr UINT IdMode = 1260;
    static constexpr UINT IdEllipsize = 1261;
    static constexpr UINT IdDividerPlace = 1262;
    static constexpr UINT IdFullName = 1263;
    static constexpr UINT IdShortenedName = 1264;
    static constexpr UINT IdSeparatorLabel = 1265;
    static constexpr UINT IdModeLabel = 1266;
    static constexpr UINT IdDivider = 3701;

    CSignalNameShorteningDlg(plat::Wnd* parent, std::wstring title, const SignalNameShortening& rule);

    const SignalNameShortening& GetRule() const { return m_rule; }
    // Reads the controls into the rule and shows the example name as the
    // rule shortens it to the width left of the bar.
    void UpdatePreview();
    // The left edge of the preview's name column, in client pixels.
    int GetNameColumnLeft() const { return m_nameColumnLeft; }
    CDivider& GetDivider() { return m_divider; }

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;

private:
    // Controls from the rule, or the rule from the controls.
    void ExchangeData(bool save);

    std::wstring m_title;
    SignalNameShortening m_rule;
    CDivider m_divider;
    int m_nameColumnLeft = 0;
    // The controls report changes while they are being filled.
    bool m_ready = false;
};
