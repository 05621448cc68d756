/*
 * Owns every open document in an Entry together with its frames, found by the document's address.
 * Create and CreateNewFrame build objects through the two factories, CloseFrame and CloseDocument
 * take them apart, and NumberFrames renumbers a document's frames whenever their count changes.
 * Frames are always destroyed before their document.
 */
#include "kelvora-app/document/CDocTemplate.h"

#include <algorithm>

CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory documents, FrameFactory frames)
    : m_resourceId(resourceId), m_documents(std::move(documents)), m_frames(std::move(frames))
{
}

CDocTemplate::~CDocTemplate()
{
    // Frames go before their documents: their views point at them.
    for (auto& entry : m_entries)
        entry->frames.clear();
    m_entries.clear();
}

void CDocTemplate::SetFilter(const std::wstring& filterName, const std::wstring& filterExt)
{
    m_filterName = filterName;
    m_filterExt = filterExt;
}

CDocument* CDocTemplate::OpenDocumentFile(const std::wstring& path, bool addToRecentFiles, bool)
{
    // makeVisible is ignored; the new frame is always activated.
    return Create(&path, addToRecentFiles);
}

CDocument* CDocTemplate::OpenNewDocument()
{
    return Create(nullptr, false);
}

CDocument* CDocTemplate::Create(const std::wstring* path, bool addToRecentFiles)
{
    if (!m_documents || !m_frames)
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->document = m_documents();
    if (entry->document == nullptr)
        return nullptr;
    CDocument* document = entry->document.get();
    document->SetDocTemplate(this);
    std::unique_ptr<CDocFrame> frame = m_frames(*document);
    // On a null frame the entry goes out of scope and deletes the new document.
    if (frame == nullptr)
        return nullptr;
    CDocFrame* framePtr = frame.get();
    entry->frames.push_back(std::move(frame));
    // Listed before the document opens the file, so Find and CloseDocument reach it during the
    // open.
    m_entries.push_back(std::move(entry));
    bool ok = path != nullptr ? document->OnOpenDocument(*path) : document->OnNewDocument();
    // Frames are cleared before the erase deletes the document with its entry.
    if (!ok) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [document](const auto& e) { return e->document.get() == document; });
        if (it != m_entries.end()) {
            (*it)->frames.clear();
            m_entries.erase(it);
        }
        return nullptr;
    }
    // The path is set only after a successful open, so a failed open never enters the recent
    // files.
    if (path != nullptr)
        document->SetPathName(*path, addToRecentFiles);
    framePtr->OnUpdateFrameTitle();
    framePtr->ActivateFrame();
    // The views' first update.
    document->UpdateAllViews(nullptr, 0, nullptr);
    return document;
}

CDocFrame* CDocTemplate::CreateNewFrame(CDocument* document, CDocFrame* other)
{
    Entry* entry = Find(document);
    if (entry == nullptr || !m_frames)
        return nullptr;
    std::unique_ptr<CDocFrame> frame = m_frames(*document);
    if (frame == nullptr)
        return nullptr;
    CDocFrame* framePtr = frame.get();
    entry->frames.push_back(std::move(frame));
    // Numbering after the push gives the new frame the highest number and turns the first frame's
    // 0 into 1.
    NumberFrames(*entry);
    framePtr->InitialUpdateFrame(other);
    return framePtr;
}

void CDocTemplate::CloseFrame(CDocFrame* frame)
{
    CDocument* document = frame != nullptr ? frame->GetDocument() : nullptr;
    Entry* entry = Find(document);
    if (entry == nullptr)
        return;
    // The last frame is not removed here; OnCloseDocument goes through CloseDocument, which
    // destroys it with the document.
    if (entry->frames.size() < 2) {
        if (document->SaveModified())
            document->OnCloseDocument();
        return;
    }
    auto it = std::find_if(entry->frames.begin(), entry->frames.end(),
                           [frame](const auto& f) { return f.get() == frame; });
    if (it == entry->frames.end())
        return;
    // Out of the list before it goes, so that nothing reaches it meanwhile.
    std::unique_ptr<CDocFrame> closing = std::move(*it);
    entry->frames.erase(it);
    closing.reset();
    NumberFrames(*entry);
}

void CDocTemplate::NumberFrames(Entry& entry)
{
    // Three frames get 1, 2 and 3; when closing leaves one, it goes back to 0. Every frame's title
    // is refreshed.
    const bool several = entry.frames.size() > 1;
    int number = 0;
    for (const auto& frame : entry.frames) {
        frame->SetWindowNumber(several ? ++number : 0);
        frame->OnUpdateFrameTitle();
    }
}

void CDocTemplate::CloseDocument(CDocument* document)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [document](const auto& e) { return e->document.get() == document; });
    if (it == m_entries.end())
        return;
    // Taken out of the list first, so the document is no longer found while its frames are
    // destroyed.
    std::unique_ptr<Entry> entry = std::move(*it);
    m_entries.erase(it);
    entry->frames.clear();
    // release keeps a document with m_bAutoDelete false from being deleted with the entry.
    if (!document->m_bAutoDelete)
        (void)entry->document.release();
}

bool CDocTemplate::CloseAllDocuments()
{
    // Every document is asked before any closes, so one refusal leaves all of them open.
    for (CDocument* document : GetDocuments())
        if (!document->SaveModified())
            return false;
    // GetDocuments returns a copy, so the loop survives OnCloseDocument erasing entries.
    for (CDocument* document : GetDocuments())
        document->OnCloseDocument();
    return true;
}

std::vector<CDocument*> CDocTemplate::GetDocuments() const
{
    std::vector<CDocument*> documents;
    for (const auto& entry : m_entries)
        documents.push_back(entry->document.get());
    return documents;
}

std::vector<CDocFrame*> CDocTemplate::GetFrames(const CDocument* document) const
{
    std::vector<CDocFrame*> frames;
    if (const Entry* entry = Find(document))
        for (const auto& frame : entry->frames)
            frames.push_back(frame.get());
    return frames;
}

CDocTemplate::Entry* CDocTemplate::Find(const CDocument* document)
{
    for (auto& entry : m_entries)
        if (entry->document.get() == document)
            return entry.get();
    return nullptr;
}

const CDocTemplate::Entry* CDocTemplate::Find(const CDocument* document) const
{
    for (const auto& entry : m_entries)
        if (entry->document.get() == document)
            return entry.get();
    return nullptr;
}

void CDocTemplate::AddToRecentFileList(const std::wstring& path) const
{
    // Without a callback set, nothing is recorded.
    if (m_addToRecentFiles)
        m_addToRecentFiles(path);
}
