/*
 * Declares the view host, the IViewHost implementation that forwards to the application object; it
 * can be neither copied nor assigned, since constructing one installs it as the current view host.
 */
#pragma once
// What the document windows ask of the application, answered by the
// application object and its main window.

#include "kelvora-app/views/IViewHost.h"

class CKelvoraApp;

class AppViewHost : public IViewHost {
public:
    explicit AppViewHost(CKelvoraApp& app);
    ~AppViewHost();
    AppViewHost(const AppViewHost&) = delete;
    AppViewHost& operator=(const AppViewHost&) = delete;

    int GetInitialTabBarWidth() override;
    void SetInitialTabBarWidth(int width) override;
    bool GetValueColumn() override;
    void SetValueColumn(bool shown) override;
    int GetFlagAlignment() override;
    void SetFlagAlignment(int bits) override;
    int GetRightClickBehaviour() override;
    void UpdateMenuBar() override;
    CDocFrame* GetActiveChildFrame() override;
    const plat::Menu* GetDocumentMenu() override;
    plat::Wnd* GetMainWindow() override;
    void UpdateToolBoxes(unsigned kind, const void* sender, bool noDocument) override;
    bool HandleToolBoxHotKey(bool shiftDown, bool ctrlDown, UINT key) override;
    bool HasPropertiesToolBox() override;
    const void* GetPropertiesOwner() override;
    void SetPropertyObjects(const void* owner, const std::vector<CSignal*>& signals) override;
    void SyncSignals(bool noDocument, bool keepSelection) override;
    void ShowSignalSelection(CKelvoraDoc& document) override;
    void ShowToolBox(unsigned id) override;
    void UpdateAllDocuments(LPARAM hint) override;
    void ShowInFlagList(CFlag* flag) override;
    void PopUpMeasureToolBox(POINT screen) override;
    void EditFlagDescription(CFlag* flag, POINT screen) override;
    void ForgetFlag(const CFlag* flag) override;

private:
    // The application this host answers for; every method reaches it through this reference, so it
    // must outlive the host.
    CKelvoraApp& m_app;
};
