#pragma once
// Lists the signal-type plug-ins the registry knows, as a tree: by the
// container module they come from, or by the data type they serve.

#include "ui/CGuiFontDialog.h"

class CPluginManager;
class CTreeCtrl;

class CPluginDialog : public CGuiFontDialog {
public:
    static constexpr UINT IDD = 180;
    static constexpr UINT IdTree = 1014;
    static constexpr UINT IdSortByFiles = 1015;
    static constexpr UINT IdSortByTypes = 1016;

    // The registry defaults to the process's own.
    explicit CPluginDialog(plat::Wnd* parent, const CPluginManager* registry = nullptr);

    // 0 by files, 1 by data types.
    int GetSortMode() const { return m_sortMode; }
    CTreeCtrl* GetTree() const;

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;

private:
    // The radio buttons from the sort mode or the other way round, then the
    // tree filled anew.
    void ExchangeData(bool save);
    void Refill();

    const CPluginManager& m_registry;
    int m_sortMode = 0;
};
