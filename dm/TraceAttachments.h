#pragma once
// Files that belong to a trace (videos, for example), kept in the document's
// metadata as the "Attachments" element.

#include <string>
#include <vector>

class CXmlArchive;

namespace DM {

struct TraceAttachment {
    std::wstring path;
    std::wstring formatDetails;
    double deltaT = 0;  // time offset of the attachment
};

// Reads the "Attachments" element of the archive's scope. A child other than
// "File", or a "File" without "Path", counts an error and ends the list
// there; answers true when the archive counted no error.
bool ReadTraceAttachments(std::vector<TraceAttachment>& list, CXmlArchive& archive);
void WriteTraceAttachments(const std::vector<TraceAttachment>& list, CXmlArchive& archive);

} // namespace DM
