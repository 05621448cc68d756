/*
 * Keeps a document's path, title and list of views, refreshes its frames' titles when the title
 * changes and hands closing to the template.
 */
#include "kelvora-app/document/CDocument.h"

#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CDocTemplate.h"
#include "kelvora-app/document/CView.h"

#include <algorithm>
#include <filesystem>

CDocument::CDocument() = default;

CDocument::~CDocument() = default;

void CDocument::OnCloseDocument()
{
    // CloseDocument may delete this document, so nothing may touch it after the call; without a
    // template nothing happens.
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->CloseDocument(this);
}

void CDocument::SetPathName(const std::wstring& path, bool addToRecentFiles)
{
    m_strPathName = path;
    // The title is the last path component: a path ending in run1.trc gives run1.trc.
    SetTitle(std::filesystem::path(path).filename().wstring());
    if (addToRecentFiles && m_pDocTemplate != nullptr)
        m_pDocTemplate->AddToRecentFileList(path);
}

void CDocument::SetTitle(const std::wstring& title)
{
    m_strTitle = title;
    // A frame is told once per view it holds of this document.
    for (CView* view : m_views)
        if (CDocFrame* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle();
}

void CDocument::AddView(CView* view)
{
    // A view added twice is listed once.
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CDocument::RemoveView(CView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, void* hintObject)
{
    // A view may go away while it is told (a frame closing on an update).
    std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, hintObject);
}
