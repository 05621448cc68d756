#pragma once
// "Bus Logging": whether the test-automation server runs and which test
// configuration it has active, buttons to start it or load a configuration,
// and one row per bus of the configuration, mapping its bus key to a device
// name of the MDF4 file. Checking a row gives the options dialog a page of
// that bus's signals; OK stores the rows in the bus-logging settings.

#include "ui/CImageList.h"
#include "ui/CParamDropDownList.h"
#include "ui/CParamListCtrl.h"
#include "ui/CParamListOwner.h"
#include "ui/CPropertySheetPage.h"
#include "ui/CResizer.h"
#include "ui/CStaticIcon.h"

#include <string>

class CMdfImportFilter;
class COptionDlg;
class CXmlRpcClient;
struct BusLoggingSettings;

class CBusLoggingPage : public CPropertySheetPage, public CParamListOwner {
public:
    static constexpr UINT IDD = 23045;
    static constexpr UINT IdUpdate = 23058;
    static constexpr UINT IdList = 23059;
    static constexpr UINT IdStart = 23060;
    static constexpr UINT IdLoad = 23061;
    static constexpr UINT IdServerText = 23062;
    static constexpr UINT IdConfigText = 23063;
    static constexpr UINT IdServerIcon = 23064;
    static constexpr UINT IdConfigIcon = 23065;
    static constexpr UINT StatusTimer = 123;

    CBusLoggingPage(COptionDlg& dialog, BusLoggingSettings& settings, CMdfImportFilter& filter);
    ~CBusLoggingPage() override;

    // Whether the server's program runs: its named lock is held.
    static bool IsServerRunning();
    // Reads the bus keys and the file's device names from the server and
    // rebuilds the rows, keeping checks and device names of buses still
    // there; false (rows unchanged) when the server does not run.
    bool Refresh();
    // Both status lines, icons and buttons.
    void UpdateStatus();
    // Stores the rows in the settings and drops the signal trees of buses
    // no longer checked, so that they are not converted.
    void OnOK();

    CParamListCtrl& GetList() { return m_list; }
    CParamDropDownList& GetDropDown() { return m_dropDown; }

    int GetEditorKind(int row, int column) override;
    bool ValidateValue(int row, int column, std::wstring& text, CParamDropDownList* list) override;
    void OnButton(int row, int column, plat::Wnd* button) override;

protected:
    bool LoadTemplate(CDialogTemplate& layout) const override;
    void OnInitPage() override;
    void OnPageCommand(UINT id, UINT code) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    void OnTimer(UINT id) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    void CreateList();
    void ShowConfigurationStatus();
    void SetStatus(UINT iconId, UINT textId, int image, UINT stringId);
    void OnUpdate();
    void OnStart();
    void OnLoad();

    COptionDlg& m_dialog;
    BusLoggingSettings& m_settings;
    CMdfImportFilter& m_filter;
    CXmlRpcClient* m_client;
    CParamListCtrl m_list;
    CParamDropDownList m_dropDown;
    CImageList m_checkImages{16, 16};
    CImageList m_statusIcons{16, 16};
    CStaticIcon m_serverIcon;
    CStaticIcon m_configIcon;
    CResizer m_resizer;
};
