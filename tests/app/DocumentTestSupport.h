#pragma once
// Stand-ins for what surrounds a document in the application: a host that
// records what the document asks of it, a view that records the update
// hints, and message boxes answered by the test.

#include "AppTestSupport.h"

#include "core/CXmlArchive.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/CView.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "kelvora-app/document/IDocumentView.h"
#include "platform/MessageBox.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"
#include "signals/CSignal.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace app_test {

// The application's surroundings of a document, with the signal-type
// plug-ins the start-up registers.
class TestHost : public IDocumentHost {
public:
    TestHost()
    {
        static std::once_flag builtins;
        std::call_once(builtins, [] {
            CPluginDllInfo* container = nullptr;
            GetBuiltinPluginDllInfo(&container);
            GetPluginManager().RegisterContainer(container);
        });
        m_previous = SetDocumentHost(this);
    }
    ~TestHost() { SetDocumentHost(m_previous); }

    HWND GetMainWindow() override { return mainWindow; }
    void* GetUiThread() override { return nullptr; }
    CKelvoraDoc* GetActiveDocument() override { return active; }
    void AddToRecentFileList(const std::wstring& path) override { recent.push_back(L"+" + path); }
    void RemoveFromRecentFileList(const std::wstring& path) override { recent.push_back(L"-" + path); }
    void UpdateToolBoxes(int kind) override { toolBoxKinds.push_back(kind); }
    void DrainThreadCommands() override { ++drains; }
    void OnSignalRemoved(CKelvoraDoc&) override {}
    void OnDocumentDestroyed(CKelvoraDoc&) override {}
    bool IsRepairRequested() override { return repairRequested; }
    bool RunRepairDialog(bool requested, const std::wstring& path, std::wstring& target) override
    {
        repairs.push_back(path);
        repairWasRequested = requested;
        target = repairTarget;
        return !repairTarget.empty();
    }
    bool IsAutoScroll() override { return autoScroll; }
    void UpdateAllDocuments(LPARAM hint) override { documentHints.push_back(static_cast<int>(hint)); }
    bool OpenDocumentFile(const std::wstring& path) override
    {
        opened.push_back(path);
        return true;
    }

    HWND mainWindow = nullptr;
    CKelvoraDoc* active = nullptr;
    std::vector<std::wstring> recent;
    std::vector<int> toolBoxKinds;
    int drains = 0;
    bool repairRequested = false;
    bool repairWasRequested = false;
    std::vector<std::wstring> repairs;
    std::wstring repairTarget;
    bool autoScroll = false;
    std::vector<int> documentHints;
    std::vector<std::wstring> opened;

private:
    IDocumentHost* m_previous;
};

// A view that keeps the hints it is sent and writes the two window elements.
class RecordingView : public CView, public IDocumentView {
public:
    void OnUpdate(CView*, LPARAM hint, void*) override { hints.push_back(static_cast<int>(hint)); }
    CDocFrame* GetParentFrame() const override { return nullptr; }
    void LoadVisSettings(CXmlArchive& archive) override
    {
        loadedGraph = archive.FindElement("VisGraph", false, false);
    }
    void SaveVisSettings(CXmlArchive& archive) override
    {
        archive.AddElementInt64("VisGraph", 1);
        archive.AddElementInt64("VisTable", 2);
    }
    void NotifyDocumentGrown(bool autoScroll, std::int64_t time) override { grown.push_back({autoScroll, time}); }
    void ScrollToTime(std::int64_t time, bool) override { scrolledTo.push_back(time); }
    bool IsGraphActive() override { return true; }
    void ZoomGraphToRange(std::int64_t from, std::int64_t to) override { zooms.push_back({from, to}); }

    std::vector<int> hints;
    bool loadedGraph = false;
    std::vector<std::pair<bool, std::int64_t>> grown;
    std::vector<std::int64_t> scrolledTo;
    std::vector<std::pair<std::int64_t, std::int64_t>> zooms;
};

// Answers every message box with `answer` and keeps the requests.
class MessageBoxes {
public:
    explicit MessageBoxes(int answer = plat::IDOK)
    {
        m_previous = plat::SetMessageBoxHandler([this, answer](const plat::MessageBoxRequest& request) {
            shown.push_back(request);
            return answer;
        });
    }
    ~MessageBoxes() { plat::SetMessageBoxHandler(m_previous); }

    std::vector<plat::MessageBoxRequest> shown;

private:
    plat::MessageBoxHandler m_previous;
};

// The names of the child elements of "Document" in settings block 0 of the file.
inline std::vector<std::string> DocumentRecordChildren(const std::filesystem::path& path)
{
    DM::CSharedTraceFile file;
    std::vector<std::string> names;
    if (file.Open(path, false, true) != 0)
        return names;
    std::string text;
    if (file.GetTrace()->ReadMetaData(0, text) != 0)
        return names;
    CXmlArchive archive = CXmlArchive::FromText(text.c_str(), true);
    if (!archive.FindElement("Document", false, true))
        return names;
    CXmlArchive document = archive.GetElementArchive(false);
    std::string name;
    for (bool found = document.NextElement(name, false); found; found = document.NextElement(name, true))
        names.push_back(name);
    return names;
}

// A document with a recording view; not deleted by its own close.
struct OpenDocument {
    OpenDocument()
    {
        document = std::make_unique<CKelvoraDoc>();
        document->m_bAutoDelete = false;
        document->AddView(&view);
    }
    ~OpenDocument()
    {
        if (document)
            document->RemoveView(&view);
    }
    CKelvoraDoc* operator->() { return document.get(); }

    RecordingView view;
    std::unique_ptr<CKelvoraDoc> document;
};

// Opens a trace of one source with five two-sample signals, the list the
// selection and drag tests work on; the view's hints start empty.
inline void OpenFiveSignalList(OpenDocument& document, const std::filesystem::path& path)
{
    WriteTrace(path, {{L"a", std::vector<std::vector<std::int64_t>>(5, {10, 20})}});
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    ASSERT_EQ(document->GetSignals().size(), 5u);
    document.view.hints.clear();
}

} // namespace app_test
