// The document's settings inside the trace: the "Document" record in
// settings block 0 and each signal's own record.

#include "kelvora-app/document/CKelvoraDoc.h"

#include "core/CXmlArchive.h"
#include "dm/Trace.h"
#include "kelvora-app/document/CView.h"
#include "kelvora-app/document/IDocumentView.h"
#include "signals/CSignal.h"

#include <algorithm>

namespace {

constexpr std::uint32_t DocumentSettingsBlock = 0;

} // namespace

IDocumentView* CKelvoraDoc::GetFirstView() const
{
    if (GetViews().empty())
        return nullptr;
    return dynamic_cast<IDocumentView*>(GetViews().front());
}

std::vector<IDocumentView*> CKelvoraDoc::GetDocumentViews() const
{
    std::vector<IDocumentView*> views;
    for (CView* view : GetViews()) {
        if (auto* documentView = dynamic_cast<IDocumentView*>(view))
            views.push_back(documentView);
    }
    return views;
}

void CKelvoraDoc::LoadDocumentSettings(bool repaired)
{
    m_devices->LoadDevices();

    std::string text;
    // A record that cannot be read leaves the text empty: the defaults hold.
    (void)m_trace.GetTrace()->ReadMetaData(DocumentSettingsBlock, text);
    CXmlArchive archive = CXmlArchive::FromText(text.c_str(), true);
    CXmlArchive document(false);
    const bool found = archive.FindElement("Document", false, true) && archive.EnterElement(document, true);
    if (found) {
        if (document.FindElement("StartTime", false, false)) {
            document.GetInt64(m_startTime);
            if (document.FindElement("EndTime", false, true))
                document.GetInt64(m_endTime);
        }
        if (IDocumentView* view = GetFirstView())
            view->LoadVisSettings(document);
        m_scriptSettings.ReadXml(document);
        m_fileSplitSettings.ReadXml(document);
        m_enumTypes.Load(document);
        DM::ReadTraceAttachments(m_attachments, document);
        m_signalListSettings.ReadXml(document);
    }

    UpdateSignals(true);
    if (found)
        m_flags.Load(this, document);
    if (archive.GetErrorCount() != 0 || repaired)
        m_devices->NotifyDocumentLoaded();
    UpdateSignals(true);
    SendHint(HintOpened);
    SaveDocumentSettings();
    m_settingsLoaded = true;
}

void CKelvoraDoc::WriteDocumentRecord(CXmlArchive& writer)
{
    writer.BeginElement("Document", true);
    if (m_startTime < m_endTime) {
        writer.AddElementInt64("StartTime", m_startTime);
        writer.AddElementInt64("EndTime", m_endTime);
    }
    if (IDocumentView* view = GetFirstView())
        view->SaveVisSettings(writer);
    m_flags.Save(writer);
    m_scriptSettings.WriteXml(writer);
    m_fileSplitSettings.WriteXml(writer);
    m_enumTypes.Save(writer);
    DM::WriteTraceAttachments(m_attachments, writer);
    m_signalListSettings.WriteXml(writer);
    writer.EndElement(true);
}

void CKelvoraDoc::WriteSettingsRecords(bool onlyChanged)
{
    CXmlArchive writer(true);
    WriteDocumentRecord(writer);
    // Failed writes stay in the trace's error state, which the document
    // reports as a storage error.
    if ((!onlyChanged || m_writtenDocumentRecord != writer.GetOutputText()) &&
        m_trace.GetTrace()->WriteMetaData(DocumentSettingsBlock, writer) == 0)
        m_writtenDocumentRecord = writer.GetOutputText();
    for (size_t i = 0; i < m_signals.size(); ++i) {
        m_signals[i]->SetViewPosition(static_cast<std::int32_t>(i));
        m_signals[i]->SaveViewSettings(onlyChanged);
    }
}

void CKelvoraDoc::SaveDocumentSettings()
{
    if (!m_trace.IsOpen() || m_trace.IsReadOnly())
        return;
    WriteSettingsRecords(false);
    m_settingsCheckedAt = std::chrono::steady_clock::now();
    (void)m_trace.GetTrace()->Save();
    m_devices->NotifyDocumentSave();
}

void CKelvoraDoc::SaveChangedSettings()
{
    if (m_settingsLoaded && m_trace.IsOpen() && !m_trace.IsReadOnly())
        WriteSettingsRecords(true);
}

void CKelvoraDoc::SaveSettingsWhenDue()
{
    // Comparing the texts costs what writing them does, so it is done once
    // per interval, however often the user changed something meanwhile. A
    // document so large that its check takes long is checked less often,
    // so that checking never takes more than a fiftieth of the time.
    const auto start = std::chrono::steady_clock::now();
    if (start - m_settingsCheckedAt < std::max<std::chrono::steady_clock::duration>(s_settingsInterval, 50 * m_settingsCheckCost))
        return;
    // The trace's maintenance moves the written blocks to the file.
    SaveChangedSettings();
    m_settingsCheckedAt = std::chrono::steady_clock::now();
    m_settingsCheckCost = m_settingsCheckedAt - start;
}
