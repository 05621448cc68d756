/*
 * Reads and writes a trace's attached files as an "Attachments" element with one "File" child per
 * entry, holding "Path" and, when set, "DeltaT" and "FormatDetails". The writer leaves out a zero
 * offset and empty details, which are the reader's defaults, so such entries come back unchanged.
 */
#include "dm/TraceAttachments.h"

#include "core/CXmlArchive.h"

namespace DM {

bool ReadTraceAttachments(std::vector<TraceAttachment>& list, CXmlArchive& archive)
{
    list.clear();
    if (!archive.FindElement("Attachments", false, true))
        return false;
    CXmlArchive attachments = archive.GetElementArchive(true);
    std::string name;
    for (bool more = attachments.NextElement(name, false); more; more = attachments.NextElement(name, true)) {
        TraceAttachment entry;
        if (name == "File") {
            CXmlArchive file = attachments.GetElementArchive(true);
            if (file.FindElement("Path", false, true))
                file.GetWString(entry.path);
            if (file.FindElement("DeltaT", false, false))
                file.GetDouble(entry.deltaT);
            if (file.FindElement("FormatDetails", false, false))
                file.GetWString(entry.formatDetails);
        } else {
            attachments.CountError();
        }
        // The check comes before push_back, so the entry whose read counted the error is dropped
        // while the entries read before it stay in the list.
        if (attachments.GetErrorCount() != 0)
            break;
        list.push_back(std::move(entry));
    }
    return archive.GetErrorCount() == 0;
}

void WriteTraceAttachments(const std::vector<TraceAttachment>& list, CXmlArchive& archive)
{
    archive.BeginElement("Attachments", true);
    for (const auto& entry : list) {
        archive.BeginElement("File", true);
        archive.AddElementWide("Path", entry.path.c_str());
        if (entry.deltaT != 0)
            archive.AddElementDouble("DeltaT", entry.deltaT);
        if (!entry.formatDetails.empty())
            archive.AddElementWide("FormatDetails", entry.formatDetails.c_str());
        archive.EndElement(true);
    }
    archive.EndElement(true);
}

} // namespace DM
