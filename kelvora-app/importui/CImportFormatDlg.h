#pragma once
// Asks for the format of a file that no filter recognised: the formats not
// already tried are listed by their description; OK takes the chosen one,
// "Skip" (result 5) leaves the file out, Cancel stops the batch. The check
// box applies the choice to every later unknown file of the batch.

#include "ui/CGuiFontDialog.h"

#include <string>
#include <vector>

class CImportDllInfo;
class CImportManager;

class CImportFormatDlg : public CGuiFontDialog {
public:
    static constexpr UINT IDD = 276;
    static constexpr UINT IdPrompt = 1197;
    static constexpr UINT IdFormats = 1196;
    static constexpr UINT IdApplyToAll = 1221;
    static constexpr UINT IdSkip = 1195;
    static constexpr int ResultSkip = 5;

    CImportFormatDlg(plat::Wnd* parent, std::wstring hint, const std::wstring& fileName, bool moreFiles,
                     const CImportManager& manager);

    // The chosen descriptor (null without a choice) and the check box.
    CImportDllInfo* GetResult(bool& applyToAll) const;
    const std::wstring& GetPromptText() const { return m_prompt; }
    // The listed descriptions, sorted.
    std::vector<std::wstring> GetFormatNames() const;
    void SelectFormat(int row);

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;

private:
    struct Format {
        std::wstring name;
        CImportDllInfo* info;
    };
    void OnSelectionChanged();

    const CImportManager& m_manager;
    std::wstring m_prompt;
    std::wstring m_hint;
    CImportDllInfo* m_chosen = nullptr;
    bool m_moreFiles;
    bool m_applyToAll = false;
    std::vector<Format> m_formats;
};
