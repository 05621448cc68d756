#pragma once
// The multi-document template: makes a document and its frame for every
// file opened, and further frames on an open document, owns the open
// documents and their frames and closes them. The document class and the
// frame class are given as factories.

#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CDocument.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    // Creates the frame (with its view) for the document; null on failure.
    using FrameFactory = std::function<std::unique_ptr<CDocFrame>(CDocument&)>;

    CDocTemplate(UINT resourceId, DocumentFactory documents, FrameFactory frames);
    ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    UINT GetResourceId() const { return m_resourceId; }
    // The file type it opens, as the file dialogs show it.
    void SetFilter(const std::wstring& filterName, const std::wstring& filterExt);
    const std::wstring& GetFilterName() const { return m_filterName; }
    const std::wstring& GetFilterExt() const { return m_filterExt; }

    // Document, frame and view for the file; null, with nothing left behind,
    // when the document refuses the file.
    CDocument* OpenDocumentFile(const std::wstring& path, bool addToRecentFiles, bool makeVisible = true);
    // The framework's New: a document that is not made from a file.
    CDocument* OpenNewDocument();
    // Another frame on an open document (Window > New Window), made as the
    // first one was and shown as the other frame shows the document; null
    // when it cannot be made.
    CDocFrame* CreateNewFrame(CDocument* document, CDocFrame* other);
    // Closes one frame of a document. Its last frame closes the document,
    // and only when the document's close check lets it.
    void CloseFrame(CDocFrame* frame);
    // Destroys the document's frames and, unless it keeps itself, the document.
    void CloseDocument(CDocument* document);
    // Asks each document whether it may close, then closes them; false when one refused.
    bool CloseAllDocuments();

    std::vector<CDocument*> GetDocuments() const;
    std::vector<CDocFrame*> GetFrames(const CDocument* document) const;

    // Where a document's path goes when it asks to be remembered.
    std::function<void(const std::wstring&)> m_addToRecentFiles;
    void AddToRecentFileList(const std::wstring& path) const;

private:
    struct Entry {
        std::unique_ptr<CDocument> document;
        std::vector<std::unique_ptr<CDocFrame>> frames;
    };
    Entry* Find(const CDocument* document);
    const Entry* Find(const CDocument* document) const;
    // A document's frames are numbered in the order they were made, while
    // there are more than one, and show it in their titles.
    static void NumberFrames(Entry& entry);
    CDocument* Create(const std::wstring* path, bool addToRecentFiles);

    UINT m_resourceId;
    DocumentFactory m_documents;
    FrameFactory m_frames;
    std::wstring m_filterName;
    std::wstring m_filterExt;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
