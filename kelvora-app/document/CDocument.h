#pragma once
// The document of the document/view framework: a path, a title, a modified
// flag and the views that show it. The template creates documents and owns
// them; OnCloseDocument hands the document back to the template, which
// destroys its frames and deletes it.

#include "core/WinTypes.h"

#include <string>
#include <vector>

class CDocTemplate;
class CView;

class CDocument {
public:
    CDocument();
    virtual ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Every document is made from a file in this program; the defaults are
    // what a document without its own rules does.
    virtual bool OnNewDocument() { return true; }
    virtual bool OnOpenDocument(const std::wstring&) { return true; }
    // Asks whether the document may close.
    virtual bool SaveModified() { return true; }
    virtual void OnCloseDocument();

    // Sets the path and, from its file name, the title; adds the path to the
    // recent files when asked.
    virtual void SetPathName(const std::wstring& path, bool addToRecentFiles = true);
    const std::wstring& GetPathName() const { return m_strPathName; }
    const std::wstring& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::wstring& title);

    virtual bool IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Tells every view but the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, void* hintObject = nullptr);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CDocTemplate* docTemplate) { m_pDocTemplate = docTemplate; }

    // False keeps the document alive after OnCloseDocument.
    bool m_bAutoDelete = true;

private:
    std::wstring m_strPathName;
    std::wstring m_strTitle;
    bool m_bModified = false;
    std::vector<CView*> m_views;
    CDocTemplate* m_pDocTemplate = nullptr;
};
