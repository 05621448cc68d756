#pragma once
// What a document needs of the application around it: the main window, the
// active document, the recent-file list, the tool boxes and the repair
// dialog. The application installs its host at start-up; without one (tools,
// tests) a document works on its own: no window, no active document, no
// repair.

#include "core/MessageTarget.h"

#include <string>

class CKelvoraDoc;

class IDocumentHost {
public:
    virtual HWND GetMainWindow() = 0;
    virtual void* GetUiThread() = 0;
    virtual CKelvoraDoc* GetActiveDocument() = 0;
    virtual void AddToRecentFileList(const std::wstring& path) = 0;
    virtual void RemoveFromRecentFileList(const std::wstring& path) = 0;
    // Tells the tool boxes of a change (3005: the signal set or selection).
    virtual void UpdateToolBoxes(int kind) = 0;
    // Runs (and deletes) the commands already posted to the main window.
    virtual void DrainThreadCommands() = 0;
    // The document's signal set shrank: the Properties tool box lets go of
    // what it shows.
    virtual void OnSignalRemoved(CKelvoraDoc& document) = 0;
    // The document is going away: the Signals tool box lets go of it.
    virtual void OnDocumentDestroyed(CKelvoraDoc& document) = 0;
    // Set by the Repair command: the next open goes straight to the repair dialog.
    virtual bool IsRepairRequested() = 0;
    // The repair dialog for a damaged file; true with the repaired copy's path.
    virtual bool RunRepairDialog(bool repairRequested, const std::wstring& path, std::wstring& target) = 0;
    // The "AutoScroll" setting.
    virtual bool IsAutoScroll() = 0;
    // Sends the update hint to the views of every open document.
    virtual void UpdateAllDocuments(LPARAM hint) = 0;
    // Opens the file in a window of its own, as File > Open does; false when
    // it did not open.
    virtual bool OpenDocumentFile(const std::wstring& path) = 0;

protected:
    ~IDocumentHost() = default;
};

// Answers the previous host; null removes it.
IDocumentHost* SetDocumentHost(IDocumentHost* host);
IDocumentHost* GetDocumentHost();
