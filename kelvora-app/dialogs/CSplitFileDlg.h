#pragma once
// The dialog that edits a document's file-split settings (a copy: the
// caller stores it after OK) and offers to split the running recording now.
// The date and time of the alignment are typed into two fields, the time
// unit is picked from a short list.

#include "kelvora-app/dialogs/SplitFileForm.h"
#include "ui/CGuiFontDialog.h"

#include <functional>

class CSplitFileDlg : public CGuiFontDialog {
public:
    static constexpr UINT IDD = 105;
    static constexpr UINT IdNoSplit = 1230;
    static constexpr UINT IdBySize = 1231;
    static constexpr UINT IdByTime = 1232;
    static constexpr UINT IdFileSize = 1233;
    static constexpr UINT IdSizeUnit = 1235;
    static constexpr UINT IdTimeValue = 1236;
    static constexpr UINT IdTimeUnit = 1238;
    static constexpr UINT IdAlign = 1239;
    static constexpr UINT IdAlignDate = 1240;
    static constexpr UINT IdAlignTime = 1241;
    static constexpr UINT IdRingBuffer = 1242;
    static constexpr UINT IdRingDays = 1243;
    static constexpr UINT IdSplitNow = 1229;
    static constexpr UINT IdBand = 1246;

    // canSplitNow: a recording runs in the active document and is longer
    // than two seconds; splitNow continues it in a new file.
    CSplitFileDlg(CFileSplitSettings& settings, plat::Wnd* parent, std::function<bool()> canSplitNow = {},
                  std::function<void()> splitNow = {});

    bool OnKickIdle() override;

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;
    void OnPaint(plat::DC& dc) override;

private:
    SplitFileForm ReadForm() const;
    void ShowForm(const SplitFileForm& form);
    void UpdateEnabling();
    void UpdateSplitNow();
    void OnOK();

    CFileSplitSettings& m_settings;
    std::function<bool()> m_canSplitNow;
    std::function<void()> m_splitNow;
};
