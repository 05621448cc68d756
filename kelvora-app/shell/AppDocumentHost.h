/*
 * Declares the document host that forwards to the application object; it can be neither copied nor
 * assigned, because its lifetime is tied to the host slot it takes over and gives back.
 */
#pragma once
// What the trace documents ask of the application, answered by the
// application object and its main window.

#include "kelvora-app/document/IDocumentHost.h"

class CKelvoraApp;

class AppDocumentHost : public IDocumentHost {
public:
    explicit AppDocumentHost(CKelvoraApp& app);
    ~AppDocumentHost();
    AppDocumentHost(const AppDocumentHost&) = delete;
    AppDocumentHost& operator=(const AppDocumentHost&) = delete;

    HWND GetMainWindow() override;
    void* GetUiThread() override;
    CKelvoraDoc* GetActiveDocument() override;
    void AddToRecentFileList(const std::wstring& path) override;
    void RemoveFromRecentFileList(const std::wstring& path) override;
    void UpdateToolBoxes(int kind) override;
    void DrainThreadCommands() override;
    void OnSignalRemoved(CKelvoraDoc& document) override;
    void OnDocumentDestroyed(CKelvoraDoc& document) override;
    bool IsRepairRequested() override;
    bool RunRepairDialog(bool repairRequested, const std::wstring& path, std::wstring& target) override;
    bool IsAutoScroll() override;
    void UpdateAllDocuments(LPARAM hint) override;
    bool OpenDocumentFile(const std::wstring& path) override;

private:
    // True when an open document of the application's template names the same file.
    bool IsOpenDocument(const std::wstring& path) const;

    CKelvoraApp& m_app;
    // The host in place before this one, restored by the destructor.
    IDocumentHost* m_previous;
};
